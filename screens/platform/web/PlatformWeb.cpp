#include "screens/platform/Platform.h"

#include "screens/Accessibility.h"

#include "screens/platform/BuiltInFonts.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <emscripten/bind.h>
#include <emscripten/em_js.h>
#include <emscripten/html5.h>
#include <emscripten/val.h>

#include <memory>
#include <string>

// The program in a browser page (packaging/web/index.html): the page shows
// the progress until the first frame, and a line of its own once the run
// has ended.

namespace kelumo {

namespace {

QString textOf(const QWidget &widget)
{
    if (auto *label = qobject_cast<const QLabel *>(&widget))
        return label->text();
    if (auto *box = qobject_cast<const QLineEdit *>(&widget))
        return box->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(&widget))
        return button->text();
    return {};
}

QJsonObject placed(const QString &name, const QRect &place)
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("x"), place.x()}, {QStringLiteral("y"), place.y()},
                       {QStringLiteral("w"), place.width()}, {QStringLiteral("h"), place.height()}};
}

// The visible screens with their named controls, texts and places on the
// page, as JSON: what the canvas shows, for a page or a test that cannot
// read it. Nothing can be changed through it.
std::string visibleScreens()
{
    QJsonArray screens;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->objectName().isEmpty())
            continue;
        QJsonArray controls;
        for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->objectName().isEmpty())
                continue;
            QJsonObject control = placed(child->objectName(), QRect(child->mapToGlobal(QPoint()), child->size()));
            control.insert(QStringLiteral("text"), textOf(*child));
            control.insert(QStringLiteral("visible"), child->isVisible());
            controls.append(control);
        }
        QJsonObject screen = placed(window->objectName(), window->geometry());
        screen.insert(QStringLiteral("controls"), controls);
        // Whether the keyboard reaches this screen, and which control it
        // reaches there.
        screen.insert(QStringLiteral("active"), window->isActiveWindow());
        const QWidget *focused = window->focusWidget();
        screen.insert(QStringLiteral("focus"), focused ? focused->objectName() : QString());
        screens.append(screen);
    }
    return QJsonDocument(screens).toJson(QJsonDocument::Compact).toStdString();
}

// Qt draws a window's first frame at the browser's next animation frame
// after the window first paints; the frame after that one has reached the
// screen.
class FirstFrameWatch : public QObject
{
public:
    FirstFrameWatch(QWidget &window, std::function<void()> shown)
        : QObject(&window)
        , m_shown(std::move(shown))
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            watched->removeEventFilter(this);
            emscripten_request_animation_frame(&FirstFrameWatch::drawn, new QPointer<FirstFrameWatch>(this));
        }
        return false;
    }

private:
    static EM_BOOL drawn(double, void *data)
    {
        emscripten_request_animation_frame(&FirstFrameWatch::onScreen, data);
        return EM_FALSE;
    }

    static EM_BOOL onScreen(double, void *data)
    {
        const std::unique_ptr<QPointer<FirstFrameWatch>> watch(static_cast<QPointer<FirstFrameWatch> *>(data));
        if (*watch) {
            const auto shown = std::move((*watch)->m_shown);
            (*watch)->deleteLater();
            shown();
        }
        return EM_FALSE;
    }

    std::function<void()> m_shown;
    bool m_painted = false;
};

// The page's text field (PageTextField below): made once, over the canvas
// in the program's container. Keys that come to it as keys go on to the
// canvas as they came, where Qt reads them; text that comes to it as text
// (an on-screen keyboard, an input method, a paste) goes to the box, a
// composition as it grows and its end once. Tab never takes the page's
// keyboard focus from the program.
EM_JS(void, kelumo_field_make, (), {
    const container = Module.qtContainerElements[0];
    const canvas = container.querySelector("canvas");
    const field = document.createElement("input");
    field.type = "text";
    field.inputMode = "decimal";
    field.enterKeyHint = "done";
    field.autocomplete = "off";
    field.spellcheck = false;
    field.setAttribute("autocorrect", "off");
    field.setAttribute("autocapitalize", "off");
    field.tabIndex = -1;
    field.dir = "ltr";
    // Unseen, and never in the way of the pointer: presses reach the box
    // under it. 16 px, or Safari zooms the page in when it takes the focus.
    field.style.cssText = "position:fixed;left:-1000px;top:0;width:1px;height:1px;margin:0;padding:0;border:0;" +
        "opacity:0;background:transparent;color:transparent;caret-color:transparent;outline:none;" +
        "font-size:16px;pointer-events:none;";
    container.appendChild(field);

    const state = Module.kelumoField = { field: field, canvas: canvas, placed: false, composing: false };
    // WebKit names Shift+Tab's key "Unidentified", but not its code.
    const named = (e) => (e.key === "Unidentified" && e.code === "Tab" ? "Tab" : e.key);
    const send = (type, from) => canvas.dispatchEvent(new KeyboardEvent(type, {
        key: named(from), code: from.code, location: from.location || 0, repeat: !!from.repeat,
        ctrlKey: !!from.ctrlKey, shiftKey: !!from.shiftKey, altKey: !!from.altKey, metaKey: !!from.metaKey,
        bubbles: true, cancelable: true }));
    const press = (key) => { send("keydown", { key: key, code: key }); send("keyup", { key: key, code: key }); };
    // What an input method or an on-screen keyboard leaves in the field
    // while it types makes no key of its own.
    const typing = (e) => e.isComposing || state.composing || e.keyCode === 229
        || e.key === "Process" || (e.key === "Unidentified" && !e.code);
    const paste = (e) => (e.ctrlKey || e.metaKey) && !e.altKey && (e.key === "v" || e.key === "V");
    for (const type of ["keydown", "keyup"]) {
        field.addEventListener(type, (e) => {
            if (typing(e) || paste(e))
                return;
            e.preventDefault();
            send(type, e);
        });
    }
    const commit = () => {
        const text = field.value;
        field.value = "";
        if (text)
            Module.kelumoFieldText("", text);
    };
    field.addEventListener("compositionstart", () => { state.composing = true; });
    field.addEventListener("compositionend", () => { state.composing = false; commit(); });
    field.addEventListener("beforeinput", (e) => {
        if (typing(e))
            return;
        const key = { deleteContentBackward: "Backspace", deleteContentForward: "Delete",
                      insertLineBreak: "Enter", insertParagraph: "Enter" }[e.inputType];
        if (key) {
            e.preventDefault();
            press(key);
            return;
        }
        // Text as it was sent, before the field makes its line breaks
        // blanks: the box has its own way with them. Where the browser lets
        // the field take it after all, it comes with the field's value.
        const text = e.data !== null ? e.data : e.dataTransfer ? e.dataTransfer.getData("text/plain") : null;
        if (text && e.inputType.startsWith("insert")) {
            e.preventDefault();
            if (e.defaultPrevented)
                Module.kelumoFieldText("", text);
        }
    });
    field.addEventListener("input", (e) => {
        if (e.isComposing || state.composing)
            Module.kelumoFieldText(field.value, "");
        else
            commit();
    });
    // The focus comes back to the field while it lies over the box: after a
    // click on the page around the screens, or anything else that took it.
    field.addEventListener("blur", () => setTimeout(() => {
        if (state.placed && document.activeElement !== field && !container.hidden)
            field.focus({ preventScroll: true });
    }));
    // A tap on the box brings back the on-screen keyboard that the pupil
    // put away: a keyboard opens for a field focused during a tap.
    container.addEventListener("pointerup", (e) => {
        if (!state.placed || e.pointerType === "mouse")
            return;
        const box = field.getBoundingClientRect();
        if (e.clientX >= box.left && e.clientX < box.right && e.clientY >= box.top && e.clientY < box.bottom) {
            field.blur();
            field.focus({ preventScroll: true });
        }
    }, true);
    for (const type of ["keydown", "keyup"]) {
        window.addEventListener(type, (e) => {
            if (named(e) !== "Tab" || !(e.target === field || e.target === canvas || e.target === document.body))
                return;
            e.preventDefault();
            // Named, so that Qt knows it.
            if (e.target === canvas && e.key !== "Tab" && e.isTrusted) {
                e.stopImmediatePropagation();
                send(type, e);
            }
        }, true);
    }
    canvas.addEventListener("blur", () => setTimeout(() => {
        if (!state.placed && !container.hidden
            && (document.activeElement === document.body || document.activeElement === null))
            canvas.focus({ preventScroll: true });
    }));
});

EM_JS(void, kelumo_field_place, (int x, int y, int width, int height, const char *name), {
    const state = Module.kelumoField;
    state.field.setAttribute("aria-label", UTF8ToString(name));
    const style = state.field.style;
    style.left = x + "px";
    style.top = y + "px";
    style.width = width + "px";
    style.height = height + "px";
    state.placed = true;
    if (document.activeElement !== state.field)
        state.field.focus({ preventScroll: true });
});

EM_JS(void, kelumo_field_release, (), {
    const state = Module.kelumoField;
    state.placed = false;
    state.composing = false;
    state.field.value = "";
    state.field.style.left = "-1000px";
    if (document.activeElement === state.field)
        state.canvas.focus({ preventScroll: true });
});

// While a one-line box has the keyboard in the active screen, the page's
// text field lies over it and has the page's keyboard focus; otherwise the
// canvas has it. Qt's own input method for touch screens is not used: it
// took a word as its last character, typed Ctrl+A as "a" and gave the
// focus to the page's body after each answer.
class PageTextField final : public QObject
{
public:
    explicit PageTextField(QObject *parent)
        : QObject(parent)
    {
        kelumo_field_make();
        connect(qApp, &QApplication::focusChanged, this, &PageTextField::follow);
        qApp->installEventFilter(this);
    }

    static void text(const std::string &preedit, const std::string &commit)
    {
        QLineEdit *box = focusedBox();
        if (!box || box->isReadOnly())
            return;
        const QString growing = QString::fromStdString(preedit);
        QInputMethodEvent event(growing, {{QInputMethodEvent::Cursor, int(growing.size()), 1, {}}});
        event.setCommitString(QString::fromStdString(commit));
        QCoreApplication::sendEvent(box, &event);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return commandAsText(*watched, static_cast<const QKeyEvent &>(*event));
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::EnabledChange:
        case QEvent::ReadOnlyChange:
            // The box moves with its window, or by itself.
            if (watched->isWidgetType()
                && (static_cast<QWidget *>(watched)->isWindow() || qobject_cast<QLineEdit *>(watched)))
                follow();
            break;
        default:
            break;
        }
        return false;
    }

private:
    static QLineEdit *focusedBox() { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }

    // A key pressed with Ctrl or Cmd (without AltGr's Alt) is a command,
    // never text; Qt in the browser gives it the letter's text, which a box
    // takes when the command is none of its own (Ctrl+A on an iPad). The
    // box gets the key without it.
    static bool commandAsText(QObject &receiver, const QKeyEvent &key)
    {
        const Qt::KeyboardModifiers held = key.modifiers();
        if (!(held & (Qt::ControlModifier | Qt::MetaModifier)) || (held & Qt::AltModifier) || key.text().isEmpty()
            || !qobject_cast<QLineEdit *>(&receiver))
            return false;
        QKeyEvent command(key.type(), key.key(), held, key.nativeScanCode(), key.nativeVirtualKey(),
                          key.nativeModifiers(), QString(), key.isAutoRepeat(), static_cast<quint16>(key.count()));
        command.setTimestamp(key.timestamp());
        QCoreApplication::sendEvent(&receiver, &command);
        return true;
    }

    void follow()
    {
        QLineEdit *box = focusedBox();
        QRect place;
        if (box && box->isVisible() && box->isEnabled() && !box->isReadOnly() && box->isActiveWindow())
            place = QRect(box->mapToGlobal(QPoint()), box->size());
        if (place == m_place)
            return;
        m_place = place;
        if (place.isNull())
            kelumo_field_release();
        else
            kelumo_field_place(place.x(), place.y(), place.width(), place.height(),
                               box->accessibleName().toStdString().c_str());
    }

    QRect m_place;
};

} // namespace

EMSCRIPTEN_BINDINGS(kelumo_page)
{
    emscripten::function("kelumoScreens", &visibleScreens);
    emscripten::function("kelumoFieldText", &PageTextField::text);
}

void Platform::chooseWindowSystem()
{
    // The page's text field takes the text; Qt's input method for touch
    // screens stays out (none of that name exists).
    qputenv("QT_IM_MODULE", "none");
}

void Platform::windowSystemOpened()
{
    new PageTextField(qApp);
}

QString Platform::noWindowSystemLine()
{
    return QStringLiteral("Kelumo found no place in the page to draw its screens on.");
}

Qt::WindowFlags Platform::windowFlags()
{
    // Qt for WebAssembly fills the page with every other top-level window.
    return Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint;
}

void Platform::keepOutOfTaskbar(QWidget &)
{
    // A page has no taskbar.
}

void Platform::watchForLoss(QWidget &, std::function<void()>)
{
    // Nothing outside the program can destroy its windows.
}

bool Platform::repeatsHeldKey(KeyStroke, KeyStroke)
{
    // The browser marks a held key's repeats, and Qt with it.
    return false;
}

QStringList Platform::fontSubstitutes(const QString &, const QStringList &freeSubstitutes)
{
    loadBuiltInFonts();
    return freeSubstitutes;
}

void Platform::whenFirstOnScreen(QWidget &window, std::function<void()> shown)
{
    new FirstFrameWatch(window, std::move(shown));
}

void Platform::runEnded()
{
    // A page does not end: it is told, and says so in its own words.
    const emscripten::val event = emscripten::val::global("Event").new_(std::string("kelumo-ended"));
    emscripten::val::global("document").call<bool>("dispatchEvent", event);
}

void Platform::announce(QWidget &screen, const QString &text)
{
    announceAsNotification(screen, text);
}

} // namespace kelumo
