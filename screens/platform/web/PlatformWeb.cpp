#include "screens/platform/Platform.h"

#include "screens/platform/BuiltInFonts.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <emscripten/bind.h>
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
        // Whether the keyboard reaches this screen.
        screen.insert(QStringLiteral("active"), window->isActiveWindow());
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

} // namespace

EMSCRIPTEN_BINDINGS(kelumo_page)
{
    emscripten::function("kelumoScreens", &visibleScreens);
}

void Platform::chooseWindowSystem()
{
}

void Platform::windowSystemOpened()
{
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

} // namespace kelumo
