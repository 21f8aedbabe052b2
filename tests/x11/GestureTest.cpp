#include "XTesting.h"
#include "drill/RandomSource.h"
#include "screens/ScreenTesting.h"

#include <QtCore/QMimeData>
#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtGui/QDrag>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QStyleHints>
#include <QtGui/QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The pupil's gestures through the X server: real clicks and keys, made
// with the server's XTest extension on a connection of their own, while the
// program runs its event loop.

namespace kelumo {
namespace {

using testing::menuEntryFor;
using testing::centreOf;
using testing::connection;
using testing::drained;
using testing::homeLabelOf;
using testing::MouseSpy;
using testing::patience;

int doubleClickInterval()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

// The pointer and the keyboard of the X server, worked as a pupil works
// them. Each event may wait a number of milliseconds on the server after the
// one before; the server holds only this connection meanwhile, not the
// program's.
class FakeInput
{
public:
    FakeInput() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const auto cookie = xcb_test_get_version(m_connection, 2, 2);
        if (xcb_test_get_version_reply_t *reply = xcb_test_get_version_reply(m_connection, cookie, nullptr)) {
            m_usable = true;
            std::free(reply);
        }
    }
    ~FakeInput() { xcb_disconnect(m_connection); }
    FakeInput(const FakeInput &) = delete;
    FakeInput &operator=(const FakeInput &) = delete;

    bool usable() const { return m_usable; }

    FakeInput &move(QPoint to, int after = 0)
    {
        return fake(XCB_MOTION_NOTIFY, 0, after, to);
    }
    FakeInput &press(int button, int after = 0) { return fake(XCB_BUTTON_PRESS, button, after); }
    FakeInput &release(int button, int after = 0) { return fake(XCB_BUTTON_RELEASE, button, after); }
    FakeInput &keyDown(xcb_keycode_t key, int after = 0) { return fake(XCB_KEY_PRESS, key, after); }
    FakeInput &keyUp(xcb_keycode_t key, int after = 0) { return fake(XCB_KEY_RELEASE, key, after); }

    // `count` clicks of a button at the pointer, `gap` milliseconds apart.
    FakeInput &click(int count = 1, int gap = 0, int button = 1)
    {
        for (int i = 0; i < count; ++i)
            press(button, i == 0 ? 0 : gap).release(button, 20);
        return *this;
    }

    // The key that makes a key symbol on this server's keyboard, or 0.
    xcb_keycode_t keycodeOf(xcb_keysym_t symbol) const
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - first + 1;
        const auto cookie = xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<std::uint8_t>(count));
        xcb_keycode_t found = 0;
        if (xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(m_connection, cookie, nullptr)) {
            const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(reply);
            const int perKey = reply->keysyms_per_keycode;
            for (int key = 0; key < count && !found; ++key) {
                for (int column = 0; column < perKey; ++column) {
                    if (symbols[key * perKey + column] == symbol) {
                        found = static_cast<xcb_keycode_t>(first + key);
                        break;
                    }
                }
            }
            std::free(reply);
        }
        return found;
    }

    // Waits until the server has made every event asked for, and the program
    // has been told of them.
    bool done() { return drained(m_connection) && testing::eventsHandled(); }

private:
    FakeInput &fake(std::uint8_t type, int detail, int after, QPoint at = {})
    {
        xcb_test_fake_input(m_connection, type, static_cast<std::uint8_t>(detail), static_cast<std::uint32_t>(after),
                            type == XCB_MOTION_NOTIFY ? m_root : xcb_window_t(XCB_NONE), static_cast<std::int16_t>(at.x()),
                            static_cast<std::int16_t>(at.y()), 0);
        xcb_flush(m_connection);
        return *this;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_NONE;
    bool m_usable = false;
};

// Whether a window has the keyboard, for the X server and for the program:
// a key made now goes to it.
bool hasKeyboard(const QWidget &window)
{
    if (QGuiApplication::focusWindow() != window.windowHandle())
        return false;
    xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr);
    const bool focused = reply && reply->focus == static_cast<xcb_window_t>(window.winId());
    std::free(reply);
    return focused;
}

// Which windows the X server has under the pointer, from the root down,
// beside the window of the control the pointer was meant to be over: for
// the message of a failed wait.
std::string underPointer(const QWidget &over)
{
    std::ostringstream out;
    xcb_window_t window = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
    out << "the X server has the pointer";
    while (window != XCB_NONE) {
        xcb_query_pointer_reply_t *reply =
            xcb_query_pointer_reply(connection(), xcb_query_pointer(connection(), window), nullptr);
        if (!reply)
            break;
        out << " in 0x" << std::hex << window << std::dec << " at " << reply->win_x << ',' << reply->win_y;
        window = reply->child;
        std::free(reply);
    }
    const QWidget *top = over.window();
    const QRect frame = top->geometry();
    out << "; the control's window is 0x" << std::hex << top->winId() << std::dec << ", " << frame.width() << 'x'
        << frame.height() << '+' << frame.x() << '+' << frame.y() << (top->isVisible() ? " shown" : " hidden")
        << ", the program has the pointer at " << QCursor::pos().x() << ',' << QCursor::pos().y();
    return out.str();
}

// Puts the pointer at a place of the desktop and waits until the program
// knows it there and, if given, over the control: the X server has told
// the program that the pointer entered the control's window.
void pointTo(FakeInput &input, QPoint at, const QWidget *over = nullptr)
{
    input.move(at);
    ASSERT_TRUE(input.done());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == at; }, patience())) << "the pointer never reached the place";
    if (!over)
        return;
    // The crossing events of a window manager's grab do not count as the
    // pointer entering, and a move within the window may not either (Qt
    // 6.8): the pointer leaves for the desktop's corner, outside every
    // screen, and comes back.
    bool within = true;
    while (!QTest::qWaitFor([&] { return over->underMouse(); }, 250) && patience() > 0) {
        if (within)
            input.move(at + QPoint(1, 0)).move(at);
        else
            input.move(QPoint(0, 0), 50).move(at, 50);
        within = !within;
        ASSERT_TRUE(input.done());
    }
    ASSERT_TRUE(over->underMouse()) << "the pointer is not over the control: " << underPointer(*over);
}

// `count` clicks of the left button at one place of the desktop, `gap`
// milliseconds apart on the server's clock; if given, once the pointer is
// over the control there.
void clickAt(QPoint at, int count = 1, int gap = 0, const QWidget *over = nullptr)
{
    FakeInput input;
    ASSERT_TRUE(input.usable()) << "the X server has no XTest";
    ASSERT_NO_FATAL_FAILURE(pointTo(input, at, over));
    input.click(count, gap);
    ASSERT_TRUE(input.done()) << "the X server did not make the clicks";
}

const char *nameOf(ScreenId id)
{
    switch (id) {
    case ScreenId::Form2: return "decimal point";
    case ScreenId::Form4: return "product choice";
    default: return "true or false";
    }
}

// Mapped, and so are all its ancestors: a window manager has shown it.
bool viewable(const QWidget &window)
{
    const auto cookie = xcb_get_window_attributes(connection(), static_cast<xcb_window_t>(window.winId()));
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(connection(), cookie, nullptr);
    const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return shown;
}

// Whether the program knows the window where the X server has it, once
// shown: a window manager that takes a window over tells the program its
// place only later, and may have the window where the program believes it
// (at the corner of the desktop, in a frame not yet placed) before it
// places and shows it.
bool placed(const QWidget &window)
{
    if (!viewable(window))
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
    const auto cookie = xcb_translate_coordinates(connection(), static_cast<xcb_window_t>(window.winId()), root, 0, 0);
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(connection(), cookie, nullptr);
    const bool same = reply && QPoint(reply->dst_x, reply->dst_y) == window.geometry().topLeft();
    std::free(reply);
    return same;
}

// The program on the X server, its menu shown.
// The X server's clock, read as a client reads it: the time of a property
// change on a window of its own.
class ServerClock
{
public:
    ServerClock() : m_connection(xcb_connect(nullptr, nullptr)), m_window(xcb_generate_id(m_connection))
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, 0, m_window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~ServerClock() { xcb_disconnect(m_connection); }
    ServerClock(const ServerClock &) = delete;
    ServerClock &operator=(const ServerClock &) = delete;

    // The server's time now; 0 if it is gone.
    xcb_timestamp_t now()
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(m_connection);
        while (xcb_generic_event_t *event = xcb_wait_for_event(m_connection)) {
            const bool changed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const xcb_timestamp_t time = changed ? reinterpret_cast<xcb_property_notify_event_t *>(event)->time : 0;
            std::free(event);
            if (changed)
                return time;
        }
        return 0;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window;
};

// The time of the last press of a button that reached a window of the
// program, on the X server's clock.
class LastPress final : public QObject
{
public:
    LastPress() { qApp->installEventFilter(this); }

    bool seen() const { return m_seen; }
    xcb_timestamp_t time() const { return m_time; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && qobject_cast<QWindow *>(watched)) {
            m_time = static_cast<xcb_timestamp_t>(static_cast<QMouseEvent *>(event)->timestamp());
            m_seen = true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    xcb_timestamp_t m_time = 0;
    bool m_seen = false;
};

class OnX11 : public ::testing::Test
{
protected:
    ClockSeededRandom random;
    ScreenManager screens{random};
    QSignalSpy finished{&screens, &ScreenManager::finished};
    ServerClock clock;
    LastPress lastPress;

    Screen *screen(ScreenId id) const { return screens.screen(id); }
    Screen *menu() const { return screen(ScreenId::Form5); }
    ExerciseScreen *exercise(ScreenId id) const { return screens.form<ExerciseScreen>(id); }

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        startToMenu();
    }

    void startToMenu()
    {
        screens.start();
        screens.form<Form1>(ScreenId::Form1)->timer1Timer();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu(), patience()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return placed(*menu()); }, patience())) << "the program never knew the place";
    }

    // Opens an exercise as its menu entry does, without the pointer.
    // The X server has taken the screen's last hiding in: a shown window
    // that was hidden a moment ago may still count as exposed until then.
    void open(ScreenId id)
    {
        if (Screen *hidden = screen(id)) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !hidden->windowHandle()->isExposed(); }, patience()));
        }
        menu()->clickableLabel(menuEntryFor(id))->activate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen(id), patience()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return placed(*screen(id)); }, patience())) << "the program never knew the place";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu()->windowHandle()->isExposed(); }, patience()));
    }

    // Opens the exercise for a held key: its pause never ends (each answer
    // stays while the key is held, and each press of a product button
    // counts), and it has the keyboard.
    void openForAHeldKey(ScreenId id)
    {
        ASSERT_NO_FATAL_FAILURE(open(id));
        ExerciseScreen *opened = exercise(id);
        opened->timer1().setInterval(24 * 3600 * 1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(*opened); }, patience()))
            << "the exercise never had the keyboard";
    }

    // Once the program has taken in a gesture (FakeInput::done()), lets the
    // double-click interval run out on the X server's clock, from the last
    // press the program was told of: the next click is a click of its own.
    void letGestureEnd()
    {
        if (!lastPress.seen())
            return;
        const auto interval = static_cast<xcb_timestamp_t>(doubleClickInterval());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return static_cast<xcb_timestamp_t>(clock.now() - lastPress.time()) >= interval; }, patience()))
            << "the X server's clock stood still";
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

// Where a window is, as the program and as the X server hold it.
std::string placeOf(const QWidget &window)
{
    const QRect known = window.geometry();
    std::ostringstream out;
    out << known.width() << 'x' << known.height() << '+' << known.x() << '+' << known.y() << " (X server: ";
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
    const auto cookie = xcb_translate_coordinates(connection(), static_cast<xcb_window_t>(window.winId()), root, 0, 0);
    if (xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(connection(), cookie, nullptr)) {
        out << '+' << reply->dst_x << '+' << reply->dst_y;
        std::free(reply);
    } else {
        out << "unknown";
    }
    out << (window.isVisible() ? ", shown)" : ", hidden)");
    return out.str();
}

using DoubleClickThatMoves = OnX11;

// The home label of each exercise lies over the menu's exit label: the
// second click of a double click on it, which lands on the menu just shown,
// must not end the program. A click there once the double-click interval
// is over is a click on the exit label.
TEST_F(DoubleClickThatMoves, HomeLabelStopsOnTheMenu)
{
    const struct
    {
        ScreenId exercise;
        int gap;
    } cases[] = {{ScreenId::Form2, 250}, {ScreenId::Form4, 250}, {ScreenId::Form3, 250}, {ScreenId::Form2, 60}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << nameOf(c.exercise) << ", clicks " << c.gap << " ms apart");
        ASSERT_LT(c.gap, doubleClickInterval());
        if (!menu()) {
            ASSERT_NO_FATAL_FAILURE(startToMenu());
        }
        ASSERT_NO_FATAL_FAILURE(open(c.exercise));
        Label *home = exercise(c.exercise)->clickableLabel(homeLabelOf(c.exercise));
        Label *exit = menu()->clickableLabel("Label7");
        // A window manager places the windows in its own time: where the
        // home label is, is read again until both are in place.
        QPoint at;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                at = centreOf(home);
                return placed(*exercise(c.exercise))
                       && menu()->childAt(menu()->mapFromGlobal(at)) == exit;
            },
            patience()));
        ASSERT_EQ(menu()->childAt(menu()->mapFromGlobal(at)), exit)
            << "the exit label lies under the home label; menu " << placeOf(*menu()) << ", exercise "
            << placeOf(*exercise(c.exercise)) << ", home label " << placeOf(*exercise(c.exercise)->clickableLabel(homeLabelOf(c.exercise)))
            << ", exit label " << placeOf(*exit) << ", pointer at +" << at.x() << '+' << at.y();

        ASSERT_NO_FATAL_FAILURE(clickAt(at, 2, c.gap, exercise(c.exercise)->clickableLabel(homeLabelOf(c.exercise))));
        letGestureEnd();
        EXPECT_EQ(finished.count(), 0);
        ASSERT_NE(menu(), nullptr);
        EXPECT_TRUE(menu()->isVisible());
        EXPECT_FALSE(exercise(c.exercise)->isVisible());

        ASSERT_NO_FATAL_FAILURE(clickAt(at, 1, 0, exit));
        // The exit label acts on the click it has taken in.
        EXPECT_EQ(finished.count(), 1) << "the click once the double-click interval was over did not end the program";
        finished.clear();
        letGestureEnd();
    }
}

// A double click on a menu entry opens the exercise with its first click;
// the second reaches none of the exercise's controls. A click after the
// double-click interval does.
TEST_F(DoubleClickThatMoves, MenuEntryReachesNothingOnTheExercise)
{
    for (ScreenId id : {ScreenId::Form2, ScreenId::Form4, ScreenId::Form3}) {
        SCOPED_TRACE(nameOf(id));
        Label *entry = menu()->clickableLabel(menuEntryFor(id));
        const QPoint at = centreOf(entry);
        ASSERT_NO_FATAL_FAILURE(clickAt(at, 2, 250, entry));
        // The exercise is made by the first click; the spy watches it from then on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return exercise(id) && exercise(id)->isVisible(); }, patience()));
        MouseSpy spy(exercise(id));
        letGestureEnd();
        EXPECT_FALSE(menu()->isVisible());
        EXPECT_EQ(exercise(id)->scoreBoard().rightAnswers() + exercise(id)->scoreBoard().wrongAnswers(), 0u);

        // The same gesture once more, now that the exercise is open: every
        // mouse event of the second click is counted.
        exercise(id)->clickableLabel(homeLabelOf(id))->activate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu(), patience()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return placed(*menu()); }, patience()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !exercise(id)->windowHandle()->isExposed(); }, patience()));
        ASSERT_NO_FATAL_FAILURE(clickAt(at, 2, 250, entry));
        letGestureEnd();
        EXPECT_TRUE(exercise(id)->isVisible());
        EXPECT_EQ(spy.count(), 0) << "the second click reached the exercise";

        ASSERT_NO_FATAL_FAILURE(clickAt(at));
        EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 2; }, patience())) << "a later click acts as usual";
        exercise(id)->clickableLabel(homeLabelOf(id))->activate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu()->isVisible(); }, patience()));
        letGestureEnd();
    }
}

// Clicks at one place with the left button, the first at once, each next
// one the given milliseconds after the one before, once the pointer is over
// the control the first click is for.
void burstAt(QPoint at, const std::vector<int> &gaps, const QWidget *over)
{
    FakeInput input;
    ASSERT_TRUE(input.usable()) << "the X server has no XTest";
    ASSERT_NO_FATAL_FAILURE(pointTo(input, at, over));
    input.click();
    for (int gap : gaps)
        input.press(1, gap - 20).release(1, 20);
    ASSERT_TRUE(input.done()) << "the X server did not make the clicks";
}

// Bursts of clicks as a child makes them: three and five quick ones, and a
// double click with one more click after it.
const struct
{
    const char *what;
    std::vector<int> gaps;
} kBursts[] = {
    {"3 clicks 80 ms apart", {80, 80}},
    {"5 clicks 150 ms apart", {150, 150, 150, 150}},
    {"3 clicks 300 ms apart", {300, 300}},
    {"a double click and a click 250 ms later", {100, 250}},
};

// However long the burst on a home label, the menu it opens takes none of
// it: the exit label under the home label does nothing until the
// double-click interval has run out.
TEST_F(DoubleClickThatMoves, BurstOnAHomeLabelStopsOnTheMenu)
{
    for (ScreenId id : {ScreenId::Form2, ScreenId::Form4, ScreenId::Form3}) {
        for (const auto &burst : kBursts) {
            SCOPED_TRACE(::testing::Message() << nameOf(id) << ", " << burst.what);
            ASSERT_LT(*std::max_element(burst.gaps.begin(), burst.gaps.end()), doubleClickInterval());
            if (!menu()) {
                ASSERT_NO_FATAL_FAILURE(startToMenu());
            }
            ASSERT_NO_FATAL_FAILURE(open(id));
            const QPoint at = centreOf(exercise(id)->clickableLabel(homeLabelOf(id)));
            ASSERT_NO_FATAL_FAILURE(burstAt(at, burst.gaps, exercise(id)->clickableLabel(homeLabelOf(id))));
            letGestureEnd();
            EXPECT_EQ(finished.count(), 0) << "the burst ended the program";
            ASSERT_NE(menu(), nullptr);
            EXPECT_TRUE(menu()->isVisible());

            ASSERT_NO_FATAL_FAILURE(clickAt(at, 1, 0, menu()->clickableLabel("Label7")));
            EXPECT_EQ(finished.count(), 1) << "the click once the double-click interval was over did not end the program";
            finished.clear();
            letGestureEnd();
        }
    }
}

// A burst on a menu entry opens the exercise with its first click; the
// rest of it reaches none of the exercise's controls.
TEST_F(DoubleClickThatMoves, BurstOnAMenuEntryReachesNothingOnTheExercise)
{
    for (ScreenId id : {ScreenId::Form2, ScreenId::Form4, ScreenId::Form3}) {
        ASSERT_NO_FATAL_FAILURE(open(id));
        for (const auto &burst : kBursts) {
            SCOPED_TRACE(::testing::Message() << nameOf(id) << ", " << burst.what);
            exercise(id)->clickableLabel(homeLabelOf(id))->activate();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu(), patience()));
            ASSERT_TRUE(QTest::qWaitFor([&] { return placed(*menu()); }, patience()));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !exercise(id)->windowHandle()->isExposed(); }, patience()));
            MouseSpy spy(exercise(id));
            const unsigned answered = exercise(id)->scoreBoard().rightAnswers() + exercise(id)->scoreBoard().wrongAnswers();
            Label *entry = menu()->clickableLabel(menuEntryFor(id));
            ASSERT_NO_FATAL_FAILURE(burstAt(centreOf(entry), burst.gaps, entry));
            letGestureEnd();
            EXPECT_TRUE(exercise(id)->isVisible());
            EXPECT_FALSE(menu()->isVisible());
            EXPECT_EQ(spy.count(), 0) << "the burst reached the exercise";
            EXPECT_EQ(exercise(id)->scoreBoard().rightAnswers() + exercise(id)->scoreBoard().wrongAnswers(), answered);
        }
        exercise(id)->clickableLabel(homeLabelOf(id))->activate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu(), patience()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return placed(*menu()); }, patience()));
    }
}

// A double click on a clickable label is one click, as on the platform the
// labels come from; on a push button each press counts. Two clicks further
// apart than the double-click interval are two answers, also during the
// answer pause.
TEST_F(OnX11, DoubleClickOnAControl)
{
    const int quick = doubleClickInterval() / 3;
    const int slow = doubleClickInterval() + 300;
    const struct
    {
        const char *what;
        ScreenId exercise;
        const char *control;
        int gap;
        unsigned answers;
    } cases[] = {
        {"double click on the true label", ScreenId::Form3, "Label7", quick, 1},
        {"double click on the false label", ScreenId::Form3, "Label8", quick, 1},
        {"two clicks on the true label", ScreenId::Form3, "Label7", slow, 2},
        {"double click on a button", ScreenId::Form4, "Command1", quick, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(open(c.exercise));
        ExerciseScreen *screen = exercise(c.exercise);
        const ScoreBoard &score = screen->scoreBoard();
        const auto answered = [&] { return score.rightAnswers() + score.wrongAnswers(); };
        const unsigned before = answered();
        auto *control = screen->findChild<QWidget *>(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickAt(centreOf(control), 2, c.gap, control));
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered() - before >= c.answers; }, patience()));
        letGestureEnd();
        EXPECT_EQ(answered() - before, c.answers);
        screen->clickableLabel(homeLabelOf(c.exercise))->activate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu()->isVisible(); }, patience()));
    }
}

xcb_atom_t atom(const char *name)
{
    const auto cookie = xcb_intern_atom(connection(), 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection(), cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// The window state property as the X server holds it.
std::vector<xcb_atom_t> windowState(const QWidget &window)
{
    const auto cookie = xcb_get_property(connection(), 0, static_cast<xcb_window_t>(window.winId()),
                                         atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 4096);
    std::vector<xcb_atom_t> atoms;
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection(), cookie, nullptr)) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        atoms.assign(data, data + xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)));
        std::free(reply);
    }
    return atoms;
}

// Enter held down on the answer box, long enough for the keyboard to repeat
// it many times, is one answer, on either Enter key and whatever the box
// holds.
// The keys that reach the program's windows while a key is held: presses
// Qt marks as repeats, other presses of Shift, releases not marked.
class HeldKeySpy : public QObject
{
public:
    HeldKeySpy() { qApp->installEventFilter(this); }
    int repeats = 0;
    int shifts = 0;
    int releases = 0;

    // Qt may hear of the focus before the server sends the window its keys
    // (a window manager still busy with the new window): a harmless key
    // goes first until one arrives.
    bool firstKeyArrives(FakeInput &input)
    {
        const xcb_keycode_t shift = input.keycodeOf(0xffe1);
        return shift != 0 && QTest::qWaitFor(
                   [&] {
                       input.keyDown(shift).keyUp(shift);
                       return input.done() && QTest::qWaitFor([&] { return shifts > 0; }, 200);
                   },
                   patience());
    }

    // The key held for 1.5 s and let go; everything it made has arrived
    // once its last release has.
    bool held(FakeInput &input, xcb_keycode_t key)
    {
        repeats = 0;
        releases = 0;
        input.keyDown(key).keyUp(key, 1500);
        return input.done() && QTest::qWaitFor([&] { return releases > 0; }, patience());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && qobject_cast<QWindow *>(watched)) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->isAutoRepeat())
                ++repeats;
            if (key->key() == Qt::Key_Shift)
                ++shifts;
        }
        if (event->type() == QEvent::KeyRelease && qobject_cast<QWindow *>(watched)
            && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            ++releases;
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(OnX11, HeldEnterIsOneAnswer)
{
    constexpr xcb_keysym_t kReturn = 0xff0d, kKeypadEnter = 0xff8d;
    const struct
    {
        const char *what;
        xcb_keysym_t key;
        bool right;
    } cases[] = {
        {"Enter on the right answer", kReturn, true},
        {"keypad Enter on the right answer", kKeypadEnter, true},
        {"Enter on an empty box", kReturn, false},
        {"keypad Enter on an empty box", kKeypadEnter, false},
    };
    ASSERT_NO_FATAL_FAILURE(openForAHeldKey(ScreenId::Form2));
    auto *form = screens.form<Form2>(ScreenId::Form2);
    FakeInput input;
    ASSERT_TRUE(input.usable()) << "the X server has no XTest";
    const ScoreBoard &score = form->scoreBoard();
    HeldKeySpy spy;
    ASSERT_TRUE(spy.firstKeyArrives(input)) << "no key reached the exercise";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const xcb_keycode_t key = input.keycodeOf(c.key);
        ASSERT_NE(key, 0);
        form->text1()->setText(c.right ? QString::fromStdString(form->question().product().toText()) : QString());
        const unsigned right = score.rightAnswers(), wrong = score.wrongAnswers();
        ASSERT_TRUE(spy.held(input, key)) << "the key was never let go";
        EXPECT_GT(spy.repeats, 5) << "the keyboard did not repeat the held key";
        EXPECT_EQ(score.rightAnswers() - right, c.right ? 1u : 0u);
        EXPECT_EQ(score.wrongAnswers() - wrong, c.right ? 0u : 1u);
    }
}

// A held Space or Enter on a product button is one answer too: a button
// takes Space itself, and a press that repeats must not set it down again.
TEST_F(OnX11, HeldKeyOnAProductButtonIsOneAnswer)
{
    constexpr xcb_keysym_t kReturn = 0xff0d, kSpace = 0x0020;
    ASSERT_NO_FATAL_FAILURE(openForAHeldKey(ScreenId::Form4));
    auto *form = screens.form<Form4>(ScreenId::Form4);
    FakeInput input;
    ASSERT_TRUE(input.usable()) << "the X server has no XTest";
    HeldKeySpy spy;
    ASSERT_TRUE(spy.firstKeyArrives(input)) << "no key reached the exercise";
    form->command(0)->setFocus(Qt::TabFocusReason);
    const ScoreBoard &score = form->scoreBoard();
    for (const xcb_keysym_t symbol : {kSpace, kReturn}) {
        SCOPED_TRACE(symbol == kSpace ? "Space" : "Enter");
        const xcb_keycode_t key = input.keycodeOf(symbol);
        ASSERT_NE(key, 0);
        const unsigned answers = score.rightAnswers() + score.wrongAnswers();
        ASSERT_TRUE(spy.held(input, key)) << "the key was never let go";
        EXPECT_GT(spy.repeats, 5) << "the keyboard did not repeat the held key";
        EXPECT_EQ(score.rightAnswers() + score.wrongAnswers() - answers, 1u);
    }
}

// The drill by the keyboard alone, through the X server as the pupil's
// hand makes the keys: from the menu to the true-or-false exercise, an
// answer, home, and the exit.
// The whole drill by XTest keys alone, as a pupil who cannot hold a mouse
// goes through it: each exercise from its menu entry, a right and a wrong
// answer in each (the pause's end through its timer's own slot), home, and
// the exit.
TEST_F(OnX11, KeyboardAloneWalksTheDrill)
{
    FakeInput input;
    ASSERT_TRUE(input.usable()) << "the X server has no XTest";
    class ReleaseSpy : public QObject
    {
    public:
        ReleaseSpy() { qApp->installEventFilter(this); }
        int releases = 0;

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::KeyRelease && qobject_cast<QWindow *>(watched))
                ++releases;
            return QObject::eventFilter(watched, event);
        }
    } spy;
    // One key, pressed and let go; it has arrived once its release has.
    const auto key = [&](xcb_keysym_t symbol) {
        const xcb_keycode_t code = input.keycodeOf(symbol);
        const int before = spy.releases;
        input.keyDown(code).keyUp(code);
        return code != 0 && input.done() && QTest::qWaitFor([&] { return spy.releases > before; }, patience());
    };
    const auto typed = [&](const std::string &text) {
        return std::all_of(text.begin(), text.end(), [&](char c) { return key(static_cast<xcb_keysym_t>(c)); });
    };
    const auto focusedName = [](const Screen *on) {
        return on->focusWidget() ? on->focusWidget()->objectName() : QString();
    };
    // Tab until the control named has the focus, as a pupil looks for it.
    const auto tabTo = [&](const Screen *on, const QString &name) {
        for (int tabs = 0; tabs < 6 && focusedName(on) != name; ++tabs) {
            if (!key(0xff09))
                return false;
        }
        return focusedName(on) == name;
    };
    constexpr xcb_keysym_t kReturn = 0xff0d, kSpace = 0x0020;
    const auto opened = [&](ScreenId id) {
        return QTest::qWaitFor([&] { return screen(id) && hasKeyboard(*screen(id)); }, patience());
    };
    // The answers counted so far, right and wrong; then the pause ends.
    const auto counted = [](ExerciseScreen *on, unsigned right, unsigned wrong) {
        EXPECT_EQ(std::pair(on->scoreBoard().rightAnswers(), on->scoreBoard().wrongAnswers()), std::pair(right, wrong));
        on->timer1Timer();
    };
    const auto home = [&](ExerciseScreen *from, const char *label) {
        ASSERT_TRUE(tabTo(from, QString::fromLatin1(label))) << "Tab never reached the home label";
        ASSERT_TRUE(key(kReturn));
        ASSERT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(*menu()); }, patience())) << "home never came back";
        EXPECT_FALSE(from->isVisible());
    };

    ASSERT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(*menu()); }, patience())) << "the menu never had the keyboard";
    ASSERT_EQ(focusedName(menu()), QStringLiteral("Label2")) << "the menu opens on its first entry";

    // The typed answer: the product and Enter, then a wrong one.
    ASSERT_TRUE(key(kReturn));
    ASSERT_TRUE(opened(ScreenId::Form2)) << "Enter on the first entry opened no exercise with the keyboard";
    ExerciseScreen *typedAnswer = exercise(ScreenId::Form2);
    ASSERT_EQ(focusedName(typedAnswer), QStringLiteral("Text1"));
    ASSERT_TRUE(typed(typedAnswer->question().product().toText()));
    ASSERT_TRUE(key(kReturn));
    counted(typedAnswer, 1, 0);
    ASSERT_TRUE(typed(typedAnswer->question().product().toText() + "1"));
    ASSERT_TRUE(key(kReturn));
    counted(typedAnswer, 1, 1);
    ASSERT_NO_FATAL_FAILURE(home(typedAnswer, "Label7"));

    // The product choice: the arrows to the button of the product, Space;
    // then Tab to another, Enter.
    ASSERT_TRUE(tabTo(menu(), QStringLiteral("Label3"))) << "Tab never reached the product-choice entry";
    ASSERT_TRUE(key(kReturn));
    ASSERT_TRUE(opened(ScreenId::Form4));
    auto *choice = screens.form<Form4>(ScreenId::Form4);
    const auto offering = [&](bool product) {
        for (int i = 0; i < 3; ++i) {
            if ((choice->command(i)->text() == QString::fromStdString(choice->question().product().toText())) == product)
                return choice->command(i)->objectName();
        }
        return QString();
    };
    ASSERT_EQ(focusedName(choice), QStringLiteral("Command1"));
    for (int arrows = 0; arrows < 3 && focusedName(choice) != offering(true); ++arrows)
        ASSERT_TRUE(key(0xff51)); // Left
    ASSERT_EQ(focusedName(choice), offering(true)) << "the arrows never reached the product's button";
    ASSERT_TRUE(key(kSpace));
    counted(choice, 1, 0);
    ASSERT_TRUE(tabTo(choice, offering(false)));
    ASSERT_TRUE(key(kReturn));
    counted(choice, 1, 1);
    ASSERT_NO_FATAL_FAILURE(home(choice, "Label7"));

    // True or false: the label that judges the statement right, then the other.
    ASSERT_TRUE(tabTo(menu(), QStringLiteral("Label4"))) << "Tab never reached the true-or-false entry";
    ASSERT_TRUE(key(kReturn));
    ASSERT_TRUE(opened(ScreenId::Form3));
    auto *trueOrFalse = screens.form<Form3>(ScreenId::Form3);
    const auto judging = [&](bool right) {
        return QString::fromLatin1((trueOrFalse->truthMarker() == 't') == right ? "Label7" : "Label8");
    };
    ASSERT_TRUE(tabTo(trueOrFalse, judging(true)));
    ASSERT_TRUE(key(kSpace));
    EXPECT_TRUE(trueOrFalse->label("Label3")->isVisible()) << "no verdict";
    counted(trueOrFalse, 1, 0);
    ASSERT_TRUE(tabTo(trueOrFalse, judging(false)));
    ASSERT_TRUE(key(kReturn));
    counted(trueOrFalse, 1, 1);
    ASSERT_NO_FATAL_FAILURE(home(trueOrFalse, "Label11"));

    ASSERT_TRUE(tabTo(menu(), QStringLiteral("Label7"))) << "Tab never reached the exit label";
    // Enter acts on its press: its release may find no window left to go to.
    const xcb_keycode_t enter = input.keycodeOf(kReturn);
    input.keyDown(enter).keyUp(enter);
    ASSERT_TRUE(input.done());
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, patience())) << "Enter on the exit did not end it";
}

// The keyboard is where the answer goes, through the X server's keys: each
// exercise opens with it on its answer control, marked at once when a key
// opened it; Up and Down leave it in the answer box, and a digit typed on
// the home label goes into the box; back at the menu it is on the entry
// just left, marked.
TEST_F(OnX11, KeyboardFindsItsPlaceOnEachScreen)
{
    FakeInput input;
    ASSERT_TRUE(input.usable()) << "the X server has no XTest";
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(*menu()); }, patience())) << "the menu never had the keyboard";
    const auto key = [&](xcb_keysym_t symbol) {
        const xcb_keycode_t code = input.keycodeOf(symbol);
        input.keyDown(code).keyUp(code);
        return code != 0 && input.done();
    };
    const auto focusedName = [](const Screen *on) {
        return on->focusWidget() ? on->focusWidget()->objectName() : QString();
    };
    // The screen as the X server shows it, and whether the control named
    // shows the focus there: a label in its colours swapped, a button or
    // the box in the ring around it.
    const auto marked = [&](Screen *on, const char *name) {
        EXPECT_TRUE(testing::settled()) << "the X server never answered";
        const QImage shown = on->screen()->grabWindow(on->winId()).toImage();
        const QWidget *control = on->findChild<QWidget *>(QLatin1String(name));
        if (!control)
            return false;
        if (qobject_cast<const ClickableLabel *>(control)) {
            const QPoint corner = control->geometry().topLeft() + QPoint(1, 1);
            return QColor(shown.pixel(corner)) == control->palette().color(QPalette::WindowText);
        }
        const QPoint beside = control->geometry().topLeft() - QPoint(3, 3);
        return QColor(shown.pixel(beside)) != on->palette().color(QPalette::Window);
    };
    constexpr xcb_keysym_t kReturn = 0xff0d, kTab = 0xff09, kUp = 0xff52, kDown = 0xff54;
    const auto arrived = [&](ScreenId id) {
        return QTest::qWaitFor([&] { return screen(id) && hasKeyboard(*screen(id)); }, patience());
    };

    ASSERT_TRUE(key(kReturn));
    ASSERT_TRUE(arrived(ScreenId::Form2));
    auto *typed = screens.form<Form2>(ScreenId::Form2);
    EXPECT_EQ(focusedName(typed), QStringLiteral("Text1"));
    EXPECT_TRUE(marked(typed, "Text1")) << "the box opened by Enter shows no focus";
    ASSERT_TRUE(key('1'));
    for (const xcb_keysym_t arrow : {kUp, kDown, kDown}) {
        ASSERT_TRUE(key(arrow));
        EXPECT_EQ(focusedName(typed), QStringLiteral("Text1")) << "an arrow took the keyboard out of the box";
    }
    ASSERT_TRUE(key(kTab));
    ASSERT_EQ(focusedName(typed), QStringLiteral("Label7"));
    ASSERT_TRUE(key('2'));
    EXPECT_EQ(focusedName(typed), QStringLiteral("Text1"));
    EXPECT_EQ(typed->text1()->text(), QStringLiteral("12")) << "the digit typed on the home label went nowhere";
    ASSERT_TRUE(key(kTab) && key(kReturn));
    ASSERT_TRUE(arrived(ScreenId::Form5));
    EXPECT_EQ(focusedName(menu()), QStringLiteral("Label2"));
    EXPECT_TRUE(marked(menu(), "Label2")) << "the entry just left shows no focus";

    ASSERT_TRUE(key(kTab) && key(kReturn));
    ASSERT_TRUE(arrived(ScreenId::Form4));
    Screen *choice = screen(ScreenId::Form4);
    EXPECT_EQ(focusedName(choice), QStringLiteral("Command1"));
    EXPECT_TRUE(marked(choice, "Command1")) << "the first product opened by Enter shows no focus";
    for (int tabs = 0; tabs < 3; ++tabs)
        ASSERT_TRUE(key(kTab));
    ASSERT_EQ(focusedName(choice), QStringLiteral("Label7"));
    ASSERT_TRUE(key(kReturn));
    ASSERT_TRUE(arrived(ScreenId::Form5));
    EXPECT_EQ(focusedName(menu()), QStringLiteral("Label3")) << "back at the menu, not on the entry just left";
    EXPECT_TRUE(marked(menu(), "Label3"));
    ASSERT_TRUE(key(kReturn));
    ASSERT_TRUE(arrived(ScreenId::Form4));
    EXPECT_EQ(focusedName(choice), QStringLiteral("Command1")) << "back in the exercise, not on its answer";
}

// The focus shows on the screen as the X server has it after a key, and
// not after a click: the menu looks as it first did once clicked beside
// its entries.
TEST_F(OnX11, FocusShowsAfterAKeyAndNotAfterAClick)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(*menu()); }, patience())) << "the menu never had the keyboard";
    FakeInput input;
    ASSERT_TRUE(input.usable()) << "the X server has no XTest";
    // The menu as the X server has it once the program has taken in every
    // event made so far and drawn what it made of them.
    const auto shown = [&] {
        EXPECT_TRUE(input.done());
        EXPECT_TRUE(testing::settled()) << "the X server never answered";
        return menu()->screen()->grabWindow(menu()->winId()).toImage();
    };
    const QImage first = shown();
    const xcb_keycode_t tab = input.keycodeOf(0xff09);
    input.keyDown(tab).keyUp(tab);
    const QImage afterKey = shown();
    ASSERT_NE(menu()->focusWidget(), nullptr);
    ASSERT_EQ(menu()->focusWidget()->objectName(), QStringLiteral("Label3")) << "Tab did not move the focus";
    EXPECT_NE(afterKey, first) << "the focused entry does not show after Tab";
    ASSERT_NO_FATAL_FAILURE(clickAt(menu()->mapToGlobal(QPoint(20, menu()->height() / 2)), 1, 0, menu()));
    EXPECT_EQ(shown(), first) << "the menu does not look as before after a click";
    input.keyDown(tab).keyUp(tab);
    EXPECT_NE(shown(), first) << "the focus does not show after a key";
}

// A right click on the answer box opens Qt's menu for it, in Arabic and
// right to left.
TEST_F(OnX11, RightClickMenuOfTheAnswerBoxIsArabic)
{
    ASSERT_NO_FATAL_FAILURE(open(ScreenId::Form2));
    auto *form = screens.form<Form2>(ScreenId::Form2);
    form->text1()->setText(QStringLiteral("1.035"));
    FakeInput input;
    ASSERT_TRUE(input.usable()) << "the X server has no XTest";
    ASSERT_NO_FATAL_FAILURE(pointTo(input, centreOf(form->text1()), form->text1()));
    input.click(1, 0, 3);
    ASSERT_TRUE(input.done());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, patience()))
        << "no menu opened";
    QWidget *popup = QApplication::activePopupWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup, patience()));
    EXPECT_EQ(popup->layoutDirection(), Qt::RightToLeft);
    int entries = 0;
    for (const QAction *action : popup->actions()) {
        if (action->isSeparator())
            continue;
        ++entries;
        EXPECT_TRUE(testing::readsArabic(action->text())) << action->text().toStdString();
    }
    EXPECT_GE(entries, 7);
    popup->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, patience()));
}

// A window of another program's, as the test plays it, from which a text
// is dragged.
class DragSource : public QWidget
{
public:
    explicit DragSource(QString text) : m_text(std::move(text))
    {
        setWindowFlag(Qt::FramelessWindowHint);
        setGeometry(0, 0, 120, 60);
    }
    bool dropped() const { return m_dropped; }

protected:
    void mousePressEvent(QMouseEvent *event) override { m_from = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragging || !(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_from).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setText(m_text);
        drag->setMimeData(mime);
        m_dropped = drag->exec(Qt::CopyAction) == Qt::CopyAction;
    }

private:
    QString m_text;
    QPoint m_from;
    bool m_dragging = false;
    bool m_dropped = false;
};

// A text with a line break dragged onto the answer box comes in on one
// line, as the same text pasted does, and is judged as such.
TEST_F(OnX11, DroppedTextComesInOnOneLine)
{
    ASSERT_NO_FATAL_FAILURE(open(ScreenId::Form2));
    auto *form = screens.form<Form2>(ScreenId::Form2);
    const QString product = QString::fromStdString(form->question().product().toText());
    const qsizetype point = product.indexOf(QLatin1Char('.'));
    const QString broken = point > 0 ? product.left(point + 1) + QLatin1Char('\n') + product.mid(point + 1)
                                     : product + QLatin1Char('\n');
    DragSource source(broken);
    source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source, patience()));
    source.raise();

    FakeInput input;
    ASSERT_TRUE(input.usable()) << "the X server has no XTest";
    const QPoint from = source.mapToGlobal(source.rect().center());
    const QPoint to = centreOf(form->text1());
    ASSERT_NO_FATAL_FAILURE(pointTo(input, from, &source));
    input.press(1);
    // The drag starts on the first moves and follows the pointer across.
    for (int step = 1; step <= 20; ++step)
        input.move(from + (to - from) * step / 20, 30);
    input.move(to, 100).release(1, 200);
    ASSERT_TRUE(input.done());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->text1()->text().isEmpty(); }, patience())) << "nothing was dropped";
    EXPECT_EQ(form->text1()->text(), product);
    EXPECT_TRUE(source.dropped());

    const unsigned right = form->scoreBoard().rightAnswers();
    form->timer1().setInterval(24 * 3600 * 1000);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(*form); }, patience())) << "the exercise never had the keyboard";
    const xcb_keycode_t enter = input.keycodeOf(0xff0d);
    input.keyDown(enter).keyUp(enter, 20);
    ASSERT_TRUE(input.done());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->scoreBoard().rightAnswers() == right + 1; }, patience()));
}

bool windowManagerRuns()
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
    const auto cookie = xcb_get_property(connection(), 0, root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection(), cookie, nullptr);
    const bool runs = reply && xcb_get_property_value_length(reply) > 0;
    std::free(reply);
    return runs;
}

// Without a window manager each show sets the property itself: after many
// trips between the menu and an exercise it holds each state once. A window
// manager keeps the property of the windows it shows, and takes it off a
// window that is hidden.
TEST_F(OnX11, WindowStateHoldsEachStateOnce)
{
    for (int trip = 0; trip < 30; ++trip) {
        ASSERT_NO_FATAL_FAILURE(open(ScreenId::Form2));
        exercise(ScreenId::Form2)->clickableLabel("Label7")->activate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu()->isVisible(); }, patience()));
    }
    for (const QWidget *window : {static_cast<QWidget *>(menu()), static_cast<QWidget *>(exercise(ScreenId::Form2))}) {
        SCOPED_TRACE(window->objectName().toStdString());
        if (!window->isVisible() && windowManagerRuns())
            continue;
        const auto count = [&](const char *name) {
            const std::vector<xcb_atom_t> state = windowState(*window);
            return std::count(state.begin(), state.end(), atom(name));
        };
        // A window manager rewrites the property in its own time once the
        // window is shown; without one it is as the program left it. One
        // still letting go of the window shown before may take the state off
        // until it has mapped the window again, so the state is read once the
        // window is on the screen.
        (void)QTest::qWaitFor(
            [&] {
                return (viewable(*window) || !window->isVisible()) && count("_NET_WM_STATE_SKIP_TASKBAR") == 1
                       && count("_NET_WM_STATE_SKIP_PAGER") == 1;
            },
            patience());
        for (const char *name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            EXPECT_EQ(count(name), 1) << name;
    }
}

} // namespace
} // namespace kelumo
