/*
 * Keeps windows out of the taskbar and pager and reports native windows destroyed by someone other
 * than Qt, both through X11; built without XCB or run on another platform, both calls do nothing.
 * Hiding sets the state twice, in the window's property and by a request to the root window.
 * Watching rests on one LossWatch per application, which sees two streams: Qt's own notice before
 * it destroys a surface removes the entry, so a destroy event from the X server that still finds
 * one means a loss.
 */
#include "screens/WindowHints.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

#if defined(KELUMO_HAVE_XCB)
#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QPointer>
#include <QtGui/QPlatformSurfaceEvent>
#include <QtGui/QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>
#endif

namespace kelumo {

Qt::WindowFlags windowFlagsForScreens()
{
    return Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint;
}

#if defined(KELUMO_HAVE_XCB)

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // The 0 lets the server create a name it does not know yet; XCB_ATOM_NONE stands for a failed
    // request.
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

void skipTaskbarOnX11(QWidget &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    // winId() makes the native window if there is none yet, so the property can be set before the
    // window is shown.
    const auto id = static_cast<xcb_window_t>(window.winId());

    // Each lookup waits for an answer from the server, so the atoms are kept for the life of the
    // process.
    static const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    static const std::array<xcb_atom_t, 2> skips = {atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                                    atom(connection, "_NET_WM_STATE_SKIP_PAGER")};

    // Before the window manager takes the window over it reads the property;
    // afterwards it only listens to requests sent to the root window. The
    // property keeps what is in it already, and each state once.
    std::vector<xcb_atom_t> missing(skips.begin(), skips.end());
    const auto cookie = xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto *present = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
            // With only the taskbar state present, the pager state is left to append; with no
            // property, both are.
            std::erase_if(missing,
                          [&](xcb_atom_t a) { return std::find(present, present + count, a) != present + count; });
        }
        std::free(reply);
    }
    if (!missing.empty())
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(missing.size()), missing.data());

    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = state;
    message.data.data32[0] = 1; // _NET_WM_STATE_ADD
    message.data.data32[1] = skips[0];
    message.data.data32[2] = skips[1];
    message.data.data32[3] = 1; // from a normal application
    // The window manager holds the redirect on the root window, so this mask is what brings the
    // message to it.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // xcb buffers requests; without the flush they could wait until something else is sent.
    xcb_flush(connection);
}

// Watches the X server's notices of destroyed windows for those of the
// watched windows that Qt has not destroyed itself.
class LossWatch final : public QObject, public QAbstractNativeEventFilter
{
public:
    static LossWatch &instance()
    {
        // The application owns the watch; when it goes, the QPointer turns null and a later
        // application gets a new one.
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
        QWindow *window = widget.windowHandle();
        window->installEventFilter(this);
        m_watched[static_cast<xcb_window_t>(widget.winId())] = {window, &widget, std::move(lost)};
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit only marks events sent by a client, so it is masked off before the type is
        // compared.
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto found = m_watched.find(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window);
        if (found == m_watched.end() || !found->second.window)
            return false;
        // The loss is told once Qt is done with the event, if the widget is
        // still there to hear it.
        QMetaObject::invokeMethod(
            this, [widget = found->second.widget, lost = std::move(found->second.lost)] {
                if (widget)
                    lost();
            },
            Qt::QueuedConnection);
        // The callback was moved out above, so the entry can go: a loss is told once, and a reused
        // window id finds nothing old.
        m_watched.erase(found);
        // False lets Qt handle the event as well.
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
                   == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
            // Matched by window rather than by id, as the filter is handed only the QWindow.
            std::erase_if(m_watched, [watched](const auto &entry) { return entry.second.window == watched; });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Watched
    {
        // Null once the object is deleted: a null window makes nativeEventFilter() pass the event
        // by, a null widget keeps the queued callback from running.
        QPointer<QWindow> window;
        QPointer<QWidget> widget;
        std::function<void()> lost;
    };
    std::unordered_map<xcb_window_t, Watched> m_watched;
};

} // namespace

void keepOutOfTaskbar(QWidget &window)
{
    skipTaskbarOnX11(window);
}

void watchForLoss(QWidget &window, std::function<void()> lost)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    LossWatch::instance().watch(window, std::move(lost));
}

#else

void keepOutOfTaskbar(QWidget &)
{
}

void watchForLoss(QWidget &, std::function<void()>)
{
}

#endif

void installPlatformFonts()
{
    // Free desktops have the fonts the program asks for (its package
    // depends on them).
}

} // namespace kelumo
