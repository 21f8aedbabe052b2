#include "screens/platform/Platform.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QAccessible>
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
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

namespace kelumo {

namespace {

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

constexpr std::array kAtomNames{"WM_STATE", "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
using AtomCookies = std::array<xcb_intern_atom_cookie_t, kAtomNames.size()>;

// The atoms the program uses. They are asked for together when the window
// system opens and their answers read when first needed: the X server
// answers while the program loads its fonts, and no screen waits for them.
struct Atoms
{
    xcb_atom_t wmState;
    xcb_atom_t state;
    std::array<xcb_atom_t, 2> skips;

    static void ask(xcb_connection_t *connection)
    {
        if (asked())
            return;
        AtomCookies cookies{};
        for (std::size_t i = 0; i < kAtomNames.size(); ++i)
            cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(kAtomNames[i])),
                                         kAtomNames[i]);
        xcb_flush(connection);
        asked() = cookies;
    }

    static const Atoms &of(xcb_connection_t *connection)
    {
        static const Atoms atoms = [connection] {
            ask(connection);
            std::array<xcb_atom_t, kAtomNames.size()> found{};
            for (std::size_t i = 0; i < kAtomNames.size(); ++i) {
                if (xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, (*asked())[i], nullptr)) {
                    found[i] = reply->atom;
                    std::free(reply);
                }
            }
            return Atoms{found[0], found[1], {found[2], found[3]}};
        }();
        return atoms;
    }

private:
    static std::optional<AtomCookies> &asked()
    {
        static std::optional<AtomCookies> cookies;
        return cookies;
    }
};

// The skip states missing from the window's _NET_WM_STATE.
std::vector<xcb_atom_t> skipStatesMissing(xcb_connection_t *connection, xcb_get_property_cookie_t cookie)
{
    const Atoms &atoms = Atoms::of(connection);
    std::vector<xcb_atom_t> missing(atoms.skips.begin(), atoms.skips.end());
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto *states = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
            std::erase_if(missing, [&](xcb_atom_t a) { return std::find(states, states + count, a) != states + count; });
        }
        std::free(reply);
    }
    return missing;
}

xcb_get_property_cookie_t askForState(xcb_connection_t *connection, xcb_window_t id)
{
    return xcb_get_property(connection, 0, id, Atoms::of(connection).state, XCB_ATOM_ATOM, 0, 1024);
}

bool isMapped(xcb_connection_t *connection, xcb_get_window_attributes_cookie_t cookie)
{
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(connection, cookie, nullptr);
    const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return mapped;
}

// While a window is unmapped its state is the client's to write: the window
// manager reads it when it takes the window over. The property keeps what is
// in it already, and each state once.
void writeSkipStates(xcb_connection_t *connection, xcb_window_t id, std::span<const xcb_atom_t> missing)
{
    if (!missing.empty())
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, Atoms::of(connection).state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(missing.size()), missing.data());
}

// Once the window is mapped the state belongs to the window manager, which
// changes it on request only.
void requestSkipStates(xcb_connection_t *connection, xcb_window_t id)
{
    const Atoms &atoms = Atoms::of(connection);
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

// The one filter of a kind, made and installed on the application's native
// events when first asked for.
template <typename Filter>
Filter &installedFilter()
{
    static QPointer<Filter> filter;
    if (!filter) {
        filter = new Filter;
        filter->setParent(qApp);
        qApp->installNativeEventFilter(filter);
    }
    return *filter;
}

// The X event a native event filter was handed, if it is of the type.
template <typename Event>
const Event *xcbEvent(const QByteArray &eventType, void *message, std::uint8_t type)
{
    if (eventType != "xcb_generic_event_t")
        return nullptr;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    return (event->response_type & 0x7f) == type ? reinterpret_cast<const Event *>(event) : nullptr;
}

// The state the window manager keeps for a window it manages (ICCCM's
// WM_STATE): normal or iconic while it has the window, none once it has
// let it go.
enum class Managed { No, Normal, Iconic };

Managed managedState(xcb_connection_t *connection, xcb_window_t id, xcb_atom_t wmState)
{
    Managed managed = Managed::No;
    const auto cookie = xcb_get_property(connection, 0, id, wmState, wmState, 0, 2);
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
            const std::uint32_t state = *static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
            managed = state == 1 ? Managed::Normal : state == 3 ? Managed::Iconic : Managed::No;
        }
        std::free(reply);
    }
    return managed;
}

// Follows what the window manager does with the screens shown, through the
// WM_STATE it writes on each window it takes over and takes off each window
// it lets go:
// - once it has taken a screen's window over, the skip states are asked for
//   again if it keeps them not: it takes them off a window it withdraws, and
//   may do so after the program wrote them for the next show;
// - when it lets go of a window that the program still shows (a hide and a
//   show in quick succession may reach it as a withdrawal after it mapped the
//   window again), the window is mapped once more, which hands it to the
//   window manager anew. Without it the pupil would be left with no screen.
// A minimized window is left to the window manager.
class WindowManagerWatch final : public QObject, public QAbstractNativeEventFilter
{
public:
    WindowManagerWatch()
    {
        if (xcb_connection_t *x = connection())
            m_wmState = Atoms::of(x).wmState;
    }

    void follow(QWindow &window)
    {
        std::erase_if(m_followed, [](const QPointer<QWindow> &w) { return !w; });
        if (std::find(m_followed.begin(), m_followed.end(), &window) == m_followed.end())
            m_followed.emplace_back(&window);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        const auto *property = xcbEvent<xcb_property_notify_event_t>(eventType, message, XCB_PROPERTY_NOTIFY);
        if (!property || property->atom != m_wmState)
            return false;
        for (const QPointer<QWindow> &window : m_followed) {
            if (window && window->handle() && static_cast<xcb_window_t>(window->winId()) == property->window) {
                // Looked at once Qt is done with the event: what the window
                // manager left by then counts, not what this notice says.
                QMetaObject::invokeMethod(this, [this, window] { check(window); }, Qt::QueuedConnection);
                break;
            }
        }
        return false;
    }

private:

    void check(QWindow *window)
    {
        xcb_connection_t *x = connection();
        if (!x || !window || !window->handle() || !window->isVisible())
            return;
        const auto id = static_cast<xcb_window_t>(window->winId());
        const auto attributes = xcb_get_window_attributes(x, id);
        const auto state = askForState(x, id);
        const Managed managed = managedState(x, id, m_wmState);
        const bool mapped = isMapped(x, attributes);
        const bool skipsMissing = !skipStatesMissing(x, state).empty();
        switch (managed) {
        case Managed::Normal:
            if (skipsMissing)
                requestSkipStates(x, id);
            break;
        case Managed::No:
            if (!mapped)
                xcb_map_window(x, id);
            break;
        case Managed::Iconic:
            break;
        }
        xcb_flush(x);
    }

    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    std::vector<QPointer<QWindow>> m_followed;
};

// Watches the X server's notices of destroyed windows for the native windows
// of the watched widgets, following each to the native window Qt makes anew.
// A native window Qt destroys itself is never taken for the widget's again:
// Qt tells the widget of its new id while the old window still exists, and
// the server's notice of the old one's end comes later.
class LossWatch final : public QObject, public QAbstractNativeEventFilter
{
public:
    void watch(QWidget &widget, std::function<void()> lost)
    {
        widget.installEventFilter(this);
        m_watched.push_back({&widget, nullptr, XCB_WINDOW_NONE, XCB_WINDOW_NONE, std::move(lost)});
        follow(m_watched.back());
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        const auto *destroyed = xcbEvent<xcb_destroy_notify_event_t>(eventType, message, XCB_DESTROY_NOTIFY);
        if (!destroyed)
            return false;
        const xcb_window_t id = destroyed->window;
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
                if (going) {
                    if (w.id != XCB_WINDOW_NONE)
                        w.destroyedByQt = w.id;
                    w.id = XCB_WINDOW_NONE;
                } else {
                    follow(w);
                }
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
        // The last native window of the widget's that Qt destroyed itself.
        xcb_window_t destroyedByQt;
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
        const xcb_window_t id =
            window && window->handle() ? static_cast<xcb_window_t>(window->winId()) : xcb_window_t(XCB_WINDOW_NONE);
        w.id = id == w.destroyedByQt ? xcb_window_t(XCB_WINDOW_NONE) : id;
    }

    std::vector<Watched> m_watched;
};

// Changes of name and description that a screen reader would take amiss
// are kept from Qt's bridge to AT-SPI:
// - on the focused control: Qt 6.4's bridge sends them with the object
//   itself where the new text belongs, and Orca fails to say it (a
//   product-choice button renamed with each question). Orca reads the
//   control anew when it comes to it, and the screens say each new
//   question themselves.
// - on a screen not yet shown: Orca takes them in after the focus has come
//   to the screen, and reads the focused control again without its
//   description (Qt 6.8).
// The rest goes on to the handler installed before, or else to Qt's bridge.
QAccessible::UpdateHandler nextAccessibilityHandler = nullptr;

void passOnAccessibilityUpdate(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::NameChanged || event->type() == QAccessible::DescriptionChanged) {
        if (QAccessibleInterface *changed = event->accessibleInterface();
            changed && (changed->state().focused || changed->state().invisible))
            return;
    }
    if (nextAccessibilityHandler) {
        nextAccessibilityHandler(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(passOnAccessibilityUpdate);
}

} // namespace

void Platform::chooseWindowSystem()
{
    environmentScale();
    // Qt would try Wayland first on a Wayland session, with a warning for
    // each failed try when there is no Wayland display of its own.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

void Platform::windowSystemOpened()
{
    if (xcb_connection_t *x = connection())
        Atoms::ask(x);
    if (QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(passOnAccessibilityUpdate);
        before != passOnAccessibilityUpdate)
        nextAccessibilityHandler = before;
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
    // A native window before its first show is unmapped and has no state:
    // Qt writes the state as it shows a window. It is written at once.
    static std::unordered_set<xcb_window_t> shown;
    if (shown.insert(id).second) {
        writeSkipStates(x, id, Atoms::of(x).skips);
    } else {
        const auto attributes = xcb_get_window_attributes(x, id);
        const auto state = askForState(x, id);
        const bool mapped = isMapped(x, attributes);
        const std::vector<xcb_atom_t> missing = skipStatesMissing(x, state);
        if (mapped)
            requestSkipStates(x, id);
        else
            writeSkipStates(x, id, missing);
    }
    installedFilter<WindowManagerWatch>().follow(*window.windowHandle());
    xcb_flush(x);
}

void Platform::watchForLoss(QWidget &window, std::function<void()> lost)
{
    if (connection())
        installedFilter<LossWatch>().watch(window, std::move(lost));
}

bool Platform::repeatsHeldKey(KeyStroke release, KeyStroke press)
{
    // X11 sends the repeats of a held key as a release and a press at the
    // same moment; Qt marks them as repeats only when the press is already
    // queued behind the release, which a busy machine may miss. A time of 0
    // is X11's "no time": keys replayed without theirs (an accessibility
    // bridge's, while a screen reader listens) are each a key.
    return release.scanCode != 0 && release.timestamp != 0 && press.scanCode == release.scanCode
           && press.timestamp == release.timestamp;
}

QStringList Platform::fontSubstitutes(const QString &, const QStringList &freeSubstitutes)
{
    // Free desktops have the fonts the program asks for (its package
    // depends on them).
    return freeSubstitutes;
}

// Qt 6.8's bridge to AT-SPI sends announcements as such; earlier bridges
// drop them.
bool Platform::announce(QWidget &screen, const QString &text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(&screen, text);
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
    return true;
#else
    Q_UNUSED(screen);
    Q_UNUSED(text);
    return false;
#endif
}

} // namespace kelumo
