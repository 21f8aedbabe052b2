#include "screens/WindowHints.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

#if defined(KELUMO_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
    const auto id = static_cast<xcb_window_t>(window.winId());

    static const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    static const std::array<xcb_atom_t, 2> skips = {atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                                    atom(connection, "_NET_WM_STATE_SKIP_PAGER")};

    // Before the window manager takes the window over it reads the property;
    // afterwards it only listens to requests sent to the root window.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(skips.size()), skips.data());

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
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

} // namespace

void keepOutOfTaskbar(QWidget &window)
{
    skipTaskbarOnX11(window);
}

#else

void keepOutOfTaskbar(QWidget &)
{
}

#endif

void installPlatformFonts()
{
    // Free desktops have the fonts the program asks for (its package
    // depends on them).
}

} // namespace kelumo
