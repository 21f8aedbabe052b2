#include "screens/platform/Platform.h"

#include "screens/platform/BuiltInFonts.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <emscripten/bind.h>
#include <emscripten/em_js.h>
#include <emscripten/html5.h>
#include <emscripten/val.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// The program's first frame, of whichever screen, once it is on the screen:
// the page's picture of the splash, which lies over the canvas until then,
// gives way ("kelumo-drawn"); without a picture, the splash's time starts.
// Qt draws a window's first frame at the browser's next animation frame
// after the window first paints; the frame after that one has reached the
// screen.
class FirstFrameWatch : public QObject
{
public:
    explicit FirstFrameWatch(QObject *application)
        : QObject(application)
    {
        s_watch = this;
        application->installEventFilter(this);
    }

    ~FirstFrameWatch() override
    {
        s_watch = nullptr;
    }

    static void whenOnScreen(std::function<void()> shown)
    {
        if (!s_watch || s_watch->m_onScreen)
            shown();
        else
            s_watch->m_waiting.push_back(std::move(shown));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            parent()->removeEventFilter(this);
            emscripten_request_animation_frame(&FirstFrameWatch::drawn, nullptr);
        }
        return false;
    }

private:
    static EM_BOOL drawn(double, void *)
    {
        emscripten_request_animation_frame(&FirstFrameWatch::onScreen, nullptr);
        return EM_FALSE;
    }

    static EM_BOOL onScreen(double, void *)
    {
        if (!s_watch)
            return EM_FALSE;
        s_watch->m_onScreen = true;
        const emscripten::val event = emscripten::val::global("Event").new_(std::string("kelumo-drawn"));
        emscripten::val::global("document").call<bool>("dispatchEvent", event);
        for (auto &shown : std::exchange(s_watch->m_waiting, {}))
            shown();
        return EM_FALSE;
    }

    static inline FirstFrameWatch *s_watch = nullptr;
    std::vector<std::function<void()>> m_waiting;
    bool m_onScreen = false;
};

// How long ago the page's picture of the splash came to the screen, in
// milliseconds; below 0 when it showed none.
EM_JS(double, kelumo_splash_seen_for, (), {
    const times = window.kelumoTimes;
    return times && ("splashSeen" in times) ? performance.now() - times.splashSeen : -1;
});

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

// The page's mirror of the visible screens (PageMirror below): made once in
// the program's container, unseen (the clip that keeps an element in the
// accessibility tree and draws none of it) and never in the way of the
// pointer. Its nodes take no part in Tab, which stays the program's own; a
// press on one is a press on its control, and the focus given to one goes
// to its control, the page's focus back to where the program keeps it. Two
// polite live regions take turns, so that a line said twice in a row is
// heard twice.
EM_JS(void, kelumo_mirror_make, (), {
    const container = Module.qtContainerElements[0];
    const unseen = "position:absolute;left:0;top:0;width:1px;height:1px;margin:-1px;padding:0;border:0;" +
        "overflow:hidden;clip:rect(0 0 0 0);clip-path:inset(50%);white-space:nowrap;pointer-events:none;";
    const root = document.createElement("div");
    root.id = "kelumo-mirror";
    root.style.cssText = unseen;
    container.appendChild(root);
    const regions = [0, 1].map((n) => {
        const region = document.createElement("div");
        region.id = "kelumo-said-" + n;
        region.setAttribute("role", "status");
        region.setAttribute("aria-live", "polite");
        region.setAttribute("aria-atomic", "true");
        region.style.cssText = unseen;
        container.appendChild(region);
        return region;
    });
    const state = Module.kelumoMirror = { root: root, regions: regions, said: 1, nodes: new Map() };
    const field = Module.kelumoField.field;
    field.id = "kelumo-field";
    field.setAttribute("aria-hidden", "true");
    state.make = (role, id) => {
        const node = document.createElement(role === "button" ? "button" : "p");
        node.id = id;
        node.style.margin = "0";
        if (role === "button") {
            node.type = "button";
            node.tabIndex = -1;
            node.addEventListener("click", (e) => {
                e.preventDefault();
                Module.kelumoMirrorPress(id);
            });
            node.addEventListener("focus", () => Module.kelumoMirrorFocus(id));
        }
        return node;
    };
    // The answer box's node is the page's field, where the box's text goes.
    field.addEventListener("focus", () => {
        if (!Module.kelumoField.placed && state.box)
            Module.kelumoMirrorFocus(state.box);
    });
});

EM_JS(void, kelumo_mirror_show, (const char *json), {
    const state = Module.kelumoMirror;
    const field = Module.kelumoField.field;
    const canvas = Module.kelumoField.canvas;
    const put = (node, name, value) => {
        if (value) {
            if (node.getAttribute(name) !== value)
                node.setAttribute(name, value);
        } else if (node.hasAttribute(name)) {
            node.removeAttribute(name);
        }
    };
    const shown = JSON.parse(UTF8ToString(json));
    const kept = new Set();
    let box = null;
    let focused = null;
    let title = null;
    let at = 0;
    for (const screen of shown) {
        let group = state.nodes.get(screen.id);
        if (!group) {
            group = document.createElement("div");
            group.id = screen.id;
            group.setAttribute("role", "group");
            state.nodes.set(screen.id, group);
        }
        kept.add(screen.id);
        put(group, "aria-label", screen.name);
        if (state.root.children[at] !== group)
            state.root.insertBefore(group, state.root.children[at] || null);
        ++at;
        if (screen.active) {
            title = screen.name;
            focused = screen.focus;
        }
        let owned = null;
        let index = 0;
        for (const control of screen.controls) {
            if (control.role === "textbox") {
                box = control.id;
                owned = field.id;
                put(field, "aria-label", control.name);
                put(field, "aria-description", control.description);
                continue;
            }
            let node = state.nodes.get(control.id);
            if (node && node.kelumoRole !== control.role) {
                node.remove();
                node = null;
            }
            if (!node) {
                node = state.make(control.role, control.id);
                node.kelumoRole = control.role;
                state.nodes.set(control.id, node);
            }
            kept.add(control.id);
            if (node.textContent !== control.name)
                node.textContent = control.name;
            put(node, "aria-description", control.description);
            if (group.children[index] !== node)
                group.insertBefore(node, group.children[index] || null);
            ++index;
        }
        put(group, "aria-owns", owned);
    }
    for (const id of Array.from(state.nodes.keys())) {
        if (!kept.has(id)) {
            state.nodes.get(id).remove();
            state.nodes.delete(id);
        }
    }
    state.box = box;
    put(field, "aria-hidden", box ? null : "true");
    // The canvas holds the page's focus while the program's is on a label
    // or a button, which is its active descendant; all keys go on to Qt.
    put(canvas, "role", title !== null ? "application" : null);
    put(canvas, "aria-label", title);
    put(canvas, "aria-activedescendant", focused && focused !== box && state.nodes.has(focused) ? focused : null);
});

EM_JS(void, kelumo_mirror_say, (const char *text), {
    const state = Module.kelumoMirror;
    state.regions[state.said].textContent = "";
    state.said = 1 - state.said;
    state.regions[state.said].textContent = UTF8ToString(text);
});

// The page's focus back where the program keeps it: on the field while it
// lies over the box, on the canvas otherwise.
EM_JS(void, kelumo_mirror_focus_back, (), {
    const state = Module.kelumoField;
    const keeper = state.placed ? state.field : state.canvas;
    if (document.activeElement !== keeper)
        keeper.focus({ preventScroll: true });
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

// What assistive technology finds of the program in the page: each visible
// screen a group named by its title, its shown controls as Qt's
// accessibility presents them (Accessibility.h): texts, buttons, the answer
// box, each with its name and description. Qt for the browser has no bridge
// of its own; the mirror is its bridge, told of every change by Qt's
// accessibility events, and made again once after each burst of them.
class PageMirror final : public QObject
{
public:
    explicit PageMirror(QObject *parent)
        : QObject(parent)
    {
        s_mirror = this;
        kelumo_mirror_make();
        QAccessible::installUpdateHandler(&PageMirror::updated);
        if (QPlatformAccessibility *bridge = QGuiApplicationPrivate::platformIntegration()->accessibility())
            bridge->setActive(true);
        connect(qApp, &QApplication::focusChanged, this, &PageMirror::changed);
    }

    ~PageMirror() override
    {
        QAccessible::installUpdateHandler(nullptr);
        s_mirror = nullptr;
    }

    static void say(const QString &text) { kelumo_mirror_say(text.toStdString().c_str()); }

    static void press(const std::string &id)
    {
        QWidget *control = controlOf(id);
        QAccessibleInterface *node = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
        if (QAccessibleActionInterface *actions = node ? node->actionInterface() : nullptr)
            actions->doAction(QAccessibleActionInterface::pressAction());
    }

    static void focus(const std::string &id)
    {
        QWidget *control = controlOf(id);
        if (control && control->focusPolicy() != Qt::NoFocus && control->isVisible()) {
            control->activateWindow();
            control->setFocus(Qt::OtherFocusReason);
        }
        kelumo_mirror_focus_back();
    }

private:
    static void updated(QAccessibleEvent *event)
    {
        switch (event->type()) {
        case QAccessible::ObjectCreated:
        case QAccessible::ObjectDestroyed:
        case QAccessible::ObjectShow:
        case QAccessible::ObjectHide:
        case QAccessible::ObjectReorder:
        case QAccessible::NameChanged:
        case QAccessible::DescriptionChanged:
        case QAccessible::StateChanged:
        case QAccessible::Focus:
            if (s_mirror)
                s_mirror->changed();
            break;
        default:
            break;
        }
    }

    static QWidget *controlOf(const std::string &id)
    {
        return s_mirror ? s_mirror->m_controls.value(QString::fromStdString(id)).data() : nullptr;
    }

    void changed()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, &PageMirror::show, Qt::QueuedConnection);
    }

    static QString roleOf(QAccessible::Role role)
    {
        switch (role) {
        case QAccessible::Button: return QStringLiteral("button");
        case QAccessible::StaticText: return QStringLiteral("text");
        case QAccessible::EditableText: return QStringLiteral("textbox");
        default: return {};
        }
    }

    void show()
    {
        m_pending = false;
        QHash<QString, QPointer<QWidget>> controls;
        QJsonArray screens;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            QAccessibleInterface *screen = QAccessible::queryAccessibleInterface(window);
            if (!window->isVisible() || window->objectName().isEmpty() || !screen)
                continue;
            const QString prefix = QStringLiteral("kelumo-") + window->objectName() + QLatin1Char('-');
            QJsonArray shown;
            for (int i = 0; i < screen->childCount(); ++i) {
                QAccessibleInterface *control = screen->child(i);
                QWidget *widget = control ? qobject_cast<QWidget *>(control->object()) : nullptr;
                const QString role = control ? roleOf(control->role()) : QString();
                if (!widget || role.isEmpty() || widget->objectName().isEmpty() || control->state().invisible)
                    continue;
                const QString id = prefix + widget->objectName();
                controls.insert(id, widget);
                shown.append(QJsonObject{{QStringLiteral("id"), id},
                                         {QStringLiteral("role"), role},
                                         {QStringLiteral("name"), control->text(QAccessible::Name)},
                                         {QStringLiteral("description"), control->text(QAccessible::Description)}});
            }
            const QWidget *focused = window->focusWidget();
            screens.append(QJsonObject{{QStringLiteral("id"), prefix.chopped(1)},
                                       {QStringLiteral("name"), screen->text(QAccessible::Name)},
                                       {QStringLiteral("active"), window->isActiveWindow()},
                                       {QStringLiteral("focus"), focused ? prefix + focused->objectName() : QString()},
                                       {QStringLiteral("controls"), shown}});
        }
        m_controls = std::move(controls);
        std::string json = QJsonDocument(screens).toJson(QJsonDocument::Compact).toStdString();
        if (json == m_shown)
            return;
        m_shown = std::move(json);
        kelumo_mirror_show(m_shown.c_str());
    }

    static inline PageMirror *s_mirror = nullptr;
    QHash<QString, QPointer<QWidget>> m_controls;
    std::string m_shown;
    bool m_pending = false;
};

} // namespace

EMSCRIPTEN_BINDINGS(kelumo_page)
{
    emscripten::function("kelumoScreens", &visibleScreens);
    emscripten::function("kelumoFieldText", &PageTextField::text);
    emscripten::function("kelumoMirrorPress", &PageMirror::press);
    emscripten::function("kelumoMirrorFocus", &PageMirror::focus);
}

void Platform::chooseWindowSystem()
{
    // The page's text field takes the text; Qt's input method for touch
    // screens stays out (none of that name exists).
    qputenv("QT_IM_MODULE", "none");
}

void Platform::windowSystemOpened()
{
    new FirstFrameWatch(qApp);
    new PageTextField(qApp);
    new PageMirror(qApp);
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

void Platform::whenFirstOnScreen(QWidget &, std::function<void(std::chrono::milliseconds)> shown)
{
    if (const double seen = kelumo_splash_seen_for(); seen >= 0) {
        shown(std::chrono::milliseconds(std::llround(seen)));
        return;
    }
    FirstFrameWatch::whenOnScreen([shown = std::move(shown)] { shown(std::chrono::milliseconds(0)); });
}

void Platform::runEnded()
{
    // A page does not end: it is told, and says so in its own words.
    const emscripten::val event = emscripten::val::global("Event").new_(std::string("kelumo-ended"));
    emscripten::val::global("document").call<bool>("dispatchEvent", event);
}

void Platform::announce(QWidget &, const QString &text)
{
    PageMirror::say(text);
}

int Platform::exitStatus(int status)
{
    return status;
}

} // namespace kelumo
