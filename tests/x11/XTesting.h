#pragma once

#include "support/Patience.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QtTest/QTest>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>

// What the tests on an X server share: the program's own connection to it,
// and a wait until the server has dealt with what was sent.

namespace kelumo::testing {

inline xcb_connection_t *connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Waits until the X server has handled every request of a connection,
// letting the program handle its events meanwhile: on the program's own,
// every event the server made of what came before has been read.
inline bool drained(xcb_connection_t *connection, int timeout = patience())
{
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(connection);
    xcb_flush(connection);
    xcb_get_input_focus_reply_t *reply = nullptr;
    xcb_generic_error_t *error = nullptr;
    const bool answered = QTest::qWaitFor(
        [&] {
            return xcb_poll_for_reply(connection, cookie.sequence, reinterpret_cast<void **>(&reply), &error) != 0;
        },
        timeout);
    std::free(reply);
    std::free(error);
    return answered;
}

// Waits until the program has handled every event the X server made of what
// was sent to it until now, on any connection: a message the program sends
// itself comes back behind them all, and Qt hands events on in order.
inline bool eventsHandled()
{
    class Marker final : public QAbstractNativeEventFilter
    {
    public:
        explicit Marker(xcb_connection_t *x) : m_x(x), m_window(xcb_generate_id(x))
        {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
            xcb_create_window(x, 0, m_window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                              0, nullptr);
            qApp->installNativeEventFilter(this);
        }
        ~Marker() override
        {
            qApp->removeNativeEventFilter(this);
            xcb_destroy_window(m_x, m_window);
            xcb_flush(m_x);
        }
        void send()
        {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = m_window;
            message.type = XCB_ATOM_NONE;
            xcb_send_event(m_x, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
            xcb_flush(m_x);
        }
        bool back() const { return m_back; }
        bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
        {
            if (type == "xcb_generic_event_t") {
                const auto *event = static_cast<const xcb_generic_event_t *>(message);
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
                    && reinterpret_cast<const xcb_client_message_event_t *>(event)->window == m_window)
                    m_back = true;
            }
            return false;
        }

    private:
        xcb_connection_t *m_x;
        xcb_window_t m_window;
        bool m_back = false;
    } marker(connection());
    marker.send();
    if (!QTest::qWaitFor([&] { return marker.back(); }, patience()))
        return false;
    // What the handlers left for later runs now.
    QCoreApplication::processEvents();
    return true;
}

// Waits until nothing of what came before is on its way any more: the
// program has handled every event the X server made of it, and the server
// every request the program sent in answer.
inline bool settled()
{
    return eventsHandled() && drained(connection());
}

} // namespace kelumo::testing
