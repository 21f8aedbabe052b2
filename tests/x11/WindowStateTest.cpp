#include "XTesting.h"
#include "drill/RandomSource.h"
#include "screens/ScreenTesting.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <xcb/xcb.h>

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

// The window state and the native windows of the screens as another client
// of the X server sees them: through a connection of its own, the way a
// window manager, a pager or a tool does.

namespace kelumo {
namespace {

using testing::menuEntryFor;
using testing::patience;

class Observer
{
public:
    Observer() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~Observer() { xcb_disconnect(m_connection); }
    Observer(const Observer &) = delete;
    Observer &operator=(const Observer &) = delete;

    bool connected() const { return !xcb_connection_has_error(m_connection); }

    xcb_atom_t atom(const char *name) const
    {
        const auto cookie = xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root; }

    std::vector<xcb_atom_t> atoms(xcb_window_t window, const char *property) const
    {
        const auto cookie = xcb_get_property(m_connection, 0, window, atom(property), XCB_ATOM_ANY, 0, 4096);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr), &std::free);
        if (!reply || reply->format != 32)
            return {};
        const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
        return {data, data + xcb_get_property_value_length(reply.get()) / 4};
    }

    // How often the window's _NET_WM_STATE holds the state.
    long countOfState(xcb_window_t window, const char *state) const
    {
        const std::vector<xcb_atom_t> held = atoms(window, "_NET_WM_STATE");
        return std::count(held.begin(), held.end(), atom(state));
    }

    bool windowManagerRuns() const { return !atoms(root(), "_NET_SUPPORTING_WM_CHECK").empty(); }

    // The window manager lists the window among those it manages.
    bool manages(xcb_window_t window) const
    {
        const std::vector<xcb_atom_t> clients = atoms(root(), "_NET_CLIENT_LIST");
        return std::find(clients.begin(), clients.end(), window) != clients.end();
    }

    void listenTo(xcb_window_t window)
    {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
        sync();
    }

    // What a client sends to withdraw its window (ICCCM 4.1.4), sent here
    // for the program: the window manager lets the window go.
    void withdraw(xcb_window_t window)
    {
        // Events go out 32 bytes long.
        union {
            xcb_unmap_notify_event_t unmap;
            char bytes[32];
        } event {};
        event.unmap.response_type = XCB_UNMAP_NOTIFY;
        event.unmap.event = root();
        event.unmap.window = window;
        xcb_send_event(m_connection, 0, root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, event.bytes);
        sync();
    }

    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_connection, window);
        sync();
    }

    // What a listened-to window went through, in the X server's order.
    struct Event
    {
        xcb_window_t window;
        enum { Mapped, Unmapped, StateWritten } what;
    };

    std::vector<Event> events()
    {
        sync();
        const xcb_atom_t state = atom("_NET_WM_STATE");
        std::vector<Event> seen;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & 0x7f) {
            case XCB_MAP_NOTIFY:
                seen.push_back({reinterpret_cast<xcb_map_notify_event_t *>(event)->window, Event::Mapped});
                break;
            case XCB_UNMAP_NOTIFY:
                seen.push_back({reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window, Event::Unmapped});
                break;
            case XCB_PROPERTY_NOTIFY: {
                const auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
                if (property->atom == state)
                    seen.push_back({property->window, Event::StateWritten});
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
        return seen;
    }

private:
    void sync() const { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t *m_connection;
};

xcb_window_t idOf(const QWidget *window)
{
    return static_cast<xcb_window_t>(window->winId());
}

// The program on the X server, its menu shown, and another client watching.
class OnTheServer : public ::testing::Test
{
protected:
    ClockSeededRandom random;
    ScreenManager screens{random};
    QSignalSpy finished{&screens, &ScreenManager::finished};
    Observer observer;

    Screen *menu() const { return screens.screen(ScreenId::Form5); }
    Screen *exercise() const { return screens.screen(ScreenId::Form2); }

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(observer.connected());
        screens.start();
        screens.form<Form1>(ScreenId::Form1)->timer1Timer();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu(), patience()));
    }

    void openExercise()
    {
        menu()->clickableLabel(menuEntryFor(ScreenId::Form2))->activate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(exercise(), patience()));
    }

    void backToMenu()
    {
        exercise()->clickableLabel("Label7")->activate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu(), patience()));
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

// Without a window manager, what the program leaves in the property is
// what a window manager would find when it takes the window over.
using UnmanagedWindowState = OnTheServer;

// The program writes a window's state only while the window is unmapped;
// once mapped, the state is the window manager's. Each show leaves the
// skip states in the property, each once.
TEST_F(UnmanagedWindowState, WrittenWhileUnmappedOnly)
{
    ASSERT_FALSE(observer.windowManagerRuns());
    ASSERT_NO_FATAL_FAILURE(openExercise());
    ASSERT_NO_FATAL_FAILURE(backToMenu());
    observer.listenTo(idOf(menu()));
    observer.listenTo(idOf(exercise()));
    // A state the window manager has taken off, as it does when it withdraws a window.
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    xcb_delete_property(x, idOf(exercise()), observer.atom("_NET_WM_STATE"));
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    xcb_disconnect(x);

    for (int trip = 0; trip < 5; ++trip) {
        ASSERT_NO_FATAL_FAILURE(openExercise());
        ASSERT_NO_FATAL_FAILURE(backToMenu());
    }
    ASSERT_NO_FATAL_FAILURE(openExercise());
    // Whatever the program was to write has reached the X server.
    ASSERT_TRUE(testing::settled()) << "the X server never answered";

    std::map<xcb_window_t, bool> mapped{{idOf(menu()), true}, {idOf(exercise()), false}};
    int writes = 0;
    for (const Observer::Event &event : observer.events()) {
        switch (event.what) {
        case Observer::Event::Mapped: mapped[event.window] = true; break;
        case Observer::Event::Unmapped: mapped[event.window] = false; break;
        case Observer::Event::StateWritten:
            ++writes;
            EXPECT_FALSE(mapped[event.window]) << "the state of a mapped window was written";
            break;
        }
    }
    EXPECT_GT(writes, 0) << "the state taken off was never written again";
    for (const char *state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        EXPECT_EQ(observer.countOfState(idOf(exercise()), state), 1) << state;
        EXPECT_EQ(observer.countOfState(idOf(menu()), state), 1) << state;
    }
}

// Under a window manager (openbox) a shown screen is managed, mapped and
// kept with both skip states: after the window manager let it go, when it is
// shown again at once after it was hidden (the window manager takes the state
// off the window it withdraws, after the program has written it for the next
// show), and when the window manager lets go of it while it is shown, as it
// does when a hide and a show in quick succession reach it as a withdrawal
// after it mapped the window again; and when the window manager takes its
// time, as on a busy machine: it is stopped until the program has done
// all it does before the window manager answers.
using ManagedWindowState = OnTheServer;

// A process stopped for as long as this lives (none for 0).
class HeldUp
{
public:
    explicit HeldUp(pid_t pid) : m_pid(pid)
    {
        if (m_pid > 0) {
            EXPECT_EQ(kill(m_pid, SIGSTOP), 0);
        }
    }
    ~HeldUp()
    {
        if (m_pid > 0)
            kill(m_pid, SIGCONT);
    }
    HeldUp(const HeldUp &) = delete;
    HeldUp &operator=(const HeldUp &) = delete;

private:
    pid_t m_pid;
};

TEST_F(ManagedWindowState, HoldsTheSkipStates)
{
    ASSERT_TRUE(observer.windowManagerRuns());
    enum How { AfterLetGo, AtOnce, LetGoWhileShown, AtOnceWhileBusy };
    const struct
    {
        const char *what;
        How how;
    } cases[] = {{"shown after the window manager let it go", AfterLetGo},
                 {"shown again at once", AtOnce},
                 {"let go by the window manager while shown", LetGoWhileShown},
                 {"shown again at once while the window manager is busy", AtOnceWhileBusy}};
    const char *named = std::getenv("KELUMO_WINDOW_MANAGER_PID");
    const pid_t manager = named ? static_cast<pid_t>(std::atol(named)) : 0;
    ASSERT_GT(manager, 0) << "x-session.sh names the window manager";
    ASSERT_NO_FATAL_FAILURE(openExercise());
    const xcb_window_t shown = idOf(exercise());
    observer.listenTo(shown);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A few trips each; the busy window manager once.
        for (int trip = 0; trip < (c.how == AtOnceWhileBusy ? 1 : 3); ++trip) {
            observer.events();
            switch (c.how) {
            case AfterLetGo:
                ASSERT_NO_FATAL_FAILURE(backToMenu());
                ASSERT_TRUE(QTest::qWaitFor([&] { return !observer.manages(shown); }, patience()));
                ASSERT_NO_FATAL_FAILURE(openExercise());
                break;
            case AtOnce:
            case AtOnceWhileBusy:
            {
                const HeldUp busy(c.how == AtOnceWhileBusy ? manager : 0);
                // Home and back again before the window manager has seen the exercise go.
                exercise()->clickableLabel("Label7")->activate();
                menu()->clickableLabel(menuEntryFor(ScreenId::Form2))->activate();
                // Whatever the program does while the window manager is
                // stopped it has done once the X server has it all.
                if (c.how == AtOnceWhileBusy) {
                    ASSERT_TRUE(testing::settled()) << "the X server never answered";
                }
                break;
            }
            case LetGoWhileShown:
                observer.withdraw(shown);
                break;
            }
            ASSERT_EQ(idOf(exercise()), shown);
            ASSERT_TRUE(exercise()->isVisible());
            // The window manager has taken the window back: it was unmapped
            // and is mapped again.
            bool unmapped = false, mappedAgain = false;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    for (const Observer::Event &event : observer.events()) {
                        if (event.window == shown && event.what == Observer::Event::Unmapped)
                            unmapped = true;
                        else if (event.window == shown && event.what == Observer::Event::Mapped && unmapped)
                            mappedAgain = true;
                    }
                    return mappedAgain;
                },
                patience()))
                << (unmapped ? "the window manager never showed the exercise again" : "the exercise was never unmapped");
            ASSERT_TRUE(QTest::qWaitFor([&] { return observer.manages(shown); }, patience()));
            const auto count = [&](const char *state) { return observer.countOfState(shown, state); };
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return count("_NET_WM_STATE_SKIP_TASKBAR") == 1 && count("_NET_WM_STATE_SKIP_PAGER") == 1; }, patience()))
                << "taskbar " << count("_NET_WM_STATE_SKIP_TASKBAR") << ", pager " << count("_NET_WM_STATE_SKIP_PAGER");
        }
    }
}

// Qt may destroy a screen's native window and make a new one (a widget's
// destroy() and show(), a window's destroy() and show()): that is no loss,
// and the new native window is watched as the old one was.
using LossWatch = OnTheServer;

// QWidget::destroy() is for a widget's own class to call.
struct NativeWindowOf : QWidget
{
    using QWidget::destroy;
};

TEST_F(LossWatch, FollowsTheNativeWindowQtMakesAnew)
{
    using Recreate = void (*)(Screen &);
    const struct
    {
        const char *what;
        Recreate recreate;
    } cases[] = {
        {"the widget's native window", [](Screen &s) { (s.*&NativeWindowOf::destroy)(true, true); }},
        {"the QWindow's native window, while hidden", [](Screen &s) { s.hide(); s.windowHandle()->destroy(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!menu()) {
            ASSERT_NO_FATAL_FAILURE(SetUp());
        }
        const xcb_window_t before = idOf(menu());
        c.recreate(*menu());
        // The X server's notice of the window Qt destroyed comes while the
        // program waits, before it shows the screen again.
        ASSERT_TRUE(testing::settled()) << "the X server never answered";
        EXPECT_EQ(finished.count(), 0) << "Qt's own destruction ended the run";
        ASSERT_NE(menu(), nullptr);
        menu()->present();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu(), patience()));
        ASSERT_NE(idOf(menu()), before);
        ASSERT_TRUE(testing::settled()) << "the X server never answered";
        EXPECT_EQ(finished.count(), 0) << "Qt's own destruction ended the run once the screen was shown again";

        observer.destroy(idOf(menu()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, patience()))
            << "the new native window went unnoticed";
        finished.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace kelumo
