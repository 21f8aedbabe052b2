#include "screens/platform/Platform.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPlatformSurfaceEvent>
#include <QtGui/QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <QtWidgets/QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kelumo {

namespace {

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

struct SkipStates
{
    xcb_atom_t state;
    std::array<xcb_atom_t, 2> skips;

    static const SkipStates &of(xcb_connection_t *connection)
    {
        static const SkipStates atoms{atom(connection, "_NET_WM_STATE"),
                                      {atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                       atom(connection, "_NET_WM_STATE_SKIP_PAGER")}};
        return atoms;
    }
};

bool isMapped(xcb_connection_t *connection, xcb_window_t id)
{
    const auto cookie = xcb_get_window_attributes(connection, id);
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(connection, cookie, nullptr);
    const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return mapped;
}

bool isViewable(xcb_connection_t *connection, xcb_window_t id)
{
    const auto cookie = xcb_get_window_attributes(connection, id);
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(connection, cookie, nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

// While a window is unmapped its state is the client's to write: the window
// manager reads it when it takes the window over. The property keeps what is
// in it already, and each state once.
void writeSkipStates(xcb_connection_t *connection, xcb_window_t id)
{
    const SkipStates &atoms = SkipStates::of(connection);
    std::vector<xcb_atom_t> missing(atoms.skips.begin(), atoms.skips.end());
    const auto cookie = xcb_get_property(connection, 0, id, atoms.state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto *present = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
            std::erase_if(missing,
                          [&](xcb_atom_t a) { return std::find(present, present + count, a) != present + count; });
        }
        std::free(reply);
    }
    if (!missing.empty())
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, atoms.state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(missing.size()), missing.data());
}

bool hasSkipStates(xcb_connection_t *connection, xcb_window_t id)
{
    const SkipStates &atoms = SkipStates::of(connection);
    bool both = false;
    const auto cookie = xcb_get_property(connection, 0, id, atoms.state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto *present = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
            both = std::all_of(atoms.skips.begin(), atoms.skips.end(),
                               [&](xcb_atom_t a) { return std::find(present, present + count, a) != present + count; });
        }
        std::free(reply);
    }
    return both;
}

// Once the window is mapped the state belongs to the window manager, which
// changes it on request only.
void requestSkipStates(xcb_connection_t *connection, xcb_window_t id)
{
    const SkipStates &atoms = SkipStates::of(connection);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atoms.state;
    message.data.data32[0] = 1; // _NET_WM_STATE_ADD
    message.data.data32[1] = atoms.skips[0];
    message.data.data32[2] = atoms.skips[1];
    message.data.data32[3] = 1; // from a normal application
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

// Asks once more when a shown window is first exposed: a window manager
// that was still letting go of the window when its state was written (it
// takes the state off a window it withdraws) has taken it over by then.
class SkipRequest final : public QObject
{
public:
    static void dueOn(QWindow &window)
    {
        SkipRequest *request = nullptr;
        for (QObject *child : window.children()) {
            if ((request = dynamic_cast<SkipRequest *>(child)))
                break;
        }
        if (!request)
            request = new SkipRequest(window);
        request->m_due = true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && m_due && window->isExposed()) {
            m_due = false;
            m_checks = 0;
            check();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit SkipRequest(QWindow &window) : QObject(&window)
    {
        window.installEventFilter(this);
        m_check.setSingleShot(true);
        m_check.setInterval(250);
        connect(&m_check, &QTimer::timeout, this, &SkipRequest::check);
    }

    // Qt may take the window as exposed again before the window manager has
    // taken it back; the request is made once the manager shows the window,
    // and again while the state is missing then, for a few seconds at most.
    void check()
    {
        auto *window = static_cast<QWindow *>(parent());
        xcb_connection_t *x = connection();
        if (!x || !window->isVisible())
            return;
        const auto id = static_cast<xcb_window_t>(window->winId());
        const bool viewable = isViewable(x, id);
        if (viewable && hasSkipStates(x, id) && m_checks > 0)
            return;
        if (viewable) {
            requestSkipStates(x, id);
            xcb_flush(x);
        }
        if (++m_checks < 12)
            m_check.start();
    }

    bool m_due = false;
    int m_checks = 0;
    QTimer m_check;
};

// Watches the X server's notices of destroyed windows for the native windows
// of the watched widgets, following each to the native window Qt makes anew.
class LossWatch final : public QObject, public QAbstractNativeEventFilter
{
public:
    static LossWatch &instance()
    {
        static QPointer<LossWatch> watch;
        if (!watch) {
            watch = new LossWatch;
            watch->setParent(qApp);
            qApp->installNativeEventFilter(watch);
        }
        return *watch;
    }

    void watch(QWidget &widget, std::function<void()> lost)
    {
        widget.installEventFilter(this);
        m_watched.push_back({&widget, nullptr, XCB_WINDOW_NONE, std::move(lost)});
        follow(m_watched.back());
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const xcb_window_t id = reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
        const auto found = std::find_if(m_watched.begin(), m_watched.end(),
                                        [id](const Watched &w) { return w.widget && w.id == id; });
        if (found == m_watched.end())
            return false;
        // The loss is told once Qt is done with the event, if the widget is
        // still there to hear it.
        QMetaObject::invokeMethod(
            this, [widget = found->widget, lost = std::move(found->lost)] {
                if (widget)
                    lost();
            },
            Qt::QueuedConnection);
        m_watched.erase(found);
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::PlatformSurface) {
            std::erase_if(m_watched, [](const Watched &w) { return !w.widget; });
            for (Watched &w : m_watched) {
                if (w.widget != watched && w.window != watched)
                    continue;
                const bool going = event->type() == QEvent::PlatformSurface
                                   && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
                                          == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed;
                // Qt destroying the native window itself is no loss.
                if (going)
                    w.id = XCB_WINDOW_NONE;
                else
                    follow(w);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Watched
    {
        QPointer<QWidget> widget;
        QPointer<QWindow> window;
        xcb_window_t id;
        std::function<void()> lost;
    };

    void follow(Watched &w)
    {
        QWindow *window = w.widget->windowHandle();
        if (window != w.window) {
            if (window)
                window->installEventFilter(this);
            w.window = window;
        }
        w.id = window && window->handle() ? static_cast<xcb_window_t>(window->winId()) : xcb_window_t(XCB_WINDOW_NONE);
    }

    std::vector<Watched> m_watched;
};

} // namespace

void Platform::chooseWindowSystem()
{
    // Qt would try Wayland first on a Wayland session, with a warning for
    // each failed try when there is no Wayland display of its own.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

QString Platform::noWindowSystemLine()
{
    QString line = QStringLiteral("Kelumo needs a graphical desktop (X11, or Wayland with XWayland)");
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        line += QStringLiteral(", and no display was given (DISPLAY is not set)");
    else
        line += QStringLiteral(" and could not open the display \"%1\"").arg(display);
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != QLatin1String("xcb"))
        line += QStringLiteral(" through the window system \"%1\"").arg(platform);
    return line + u'.';
}

Qt::WindowFlags Platform::windowFlags()
{
    return Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint;
}

void Platform::keepOutOfTaskbar(QWidget &window)
{
    xcb_connection_t *x = connection();
    if (!x)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (isMapped(x, id)) {
        requestSkipStates(x, id);
    } else {
        writeSkipStates(x, id);
        SkipRequest::dueOn(*window.windowHandle());
    }
    xcb_flush(x);
}

void Platform::watchForLoss(QWidget &window, std::function<void()> lost)
{
    if (connection())
        LossWatch::instance().watch(window, std::move(lost));
}

QStringList Platform::fontSubstitutes(const QString &, const QStringList &freeSubstitutes)
{
    // Free desktops have the fonts the program asks for (its package
    // depends on them).
    return freeSubstitutes;
}

void Platform::whenFirstOnScreen(QWidget &, std::function<void()> shown)
{
    shown();
}

void Platform::runEnded()
{
    QCoreApplication::quit();
}

} // namespace kelumo
