#include "drill/RandomSource.h"
#include "screens/ScreenTesting.h"

#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtGui/QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// The pupil's gestures through the X server: real clicks made with xdotool
// on the program's screens, while the program runs its event loop.

namespace kelumo {
namespace {

using testing::menuEntryFor;

int doubleClickInterval()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

// Runs xdotool and lets the program handle its events meanwhile, as it
// does between a pupil's clicks.
bool xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForStarted(5000))
        return false;
    const bool done = QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 10000);
    return done && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QPoint centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// `count` clicks of the left button at one place of the desktop, `gap`
// milliseconds apart.
void clickAt(QPoint at, int count = 1, int gap = 0)
{
    // The X server takes the move and the clicks in this order.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                         QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count),
                         QStringLiteral("--delay"), QString::number(gap), QStringLiteral("1")}));
}

// Lets the program take in all of a gesture, and the double-click interval
// run out, so that the next click is a click of its own.
void letGestureEnd()
{
    QTest::qWait(doubleClickInterval() + 200);
}

const char *homeLabelOf(ScreenId exercise)
{
    return exercise == ScreenId::Form3 ? "Label11" : "Label7";
}

const char *nameOf(ScreenId id)
{
    switch (id) {
    case ScreenId::Form2: return "decimal point";
    case ScreenId::Form4: return "product choice";
    default: return "true or false";
    }
}

// Counts the mouse presses, double clicks and releases that reach the
// widgets of one window.
class MouseSpy : public QObject
{
public:
    explicit MouseSpy(const QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
            || type == QEvent::MouseButtonRelease) {
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->window() == m_window)
                ++m_count;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QWidget *m_window;
    int m_count = 0;
};

// The program on the X server, its menu shown.
class OnX11 : public ::testing::Test
{
protected:
    ClockSeededRandom random;
    ScreenManager screens{random};
    QSignalSpy finished{&screens, &ScreenManager::finished};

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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu()));
    }

    // Opens an exercise as its menu entry does, without the pointer.
    // The X server has taken the screen's last hiding in: a shown window
    // that was hidden a moment ago may still count as exposed until then.
    void open(ScreenId id)
    {
        if (Screen *hidden = screen(id)) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !hidden->windowHandle()->isExposed(); }));
        }
        menu()->clickableLabel(menuEntryFor(id))->activate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen(id)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu()->windowHandle()->isExposed(); }));
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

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
        const QPoint at = centreOf(exercise(c.exercise)->clickableLabel(homeLabelOf(c.exercise)));
        Label *exit = menu()->clickableLabel("Label7");
        ASSERT_EQ(menu()->childAt(menu()->mapFromGlobal(at)), exit) << "the exit label lies under the home label";

        ASSERT_NO_FATAL_FAILURE(clickAt(at, 2, c.gap));
        letGestureEnd();
        EXPECT_EQ(finished.count(), 0);
        ASSERT_NE(menu(), nullptr);
        EXPECT_TRUE(menu()->isVisible());
        EXPECT_FALSE(exercise(c.exercise)->isVisible());

        ASSERT_NO_FATAL_FAILURE(clickAt(at));
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 3000));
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
        const QPoint at = centreOf(menu()->clickableLabel(menuEntryFor(id)));
        ASSERT_NO_FATAL_FAILURE(clickAt(at, 2, 250));
        // The exercise is made by the first click; the spy watches it from then on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return exercise(id) && exercise(id)->isVisible(); }, 3000));
        MouseSpy spy(exercise(id));
        letGestureEnd();
        EXPECT_FALSE(menu()->isVisible());
        EXPECT_EQ(exercise(id)->scoreBoard().rightAnswers() + exercise(id)->scoreBoard().wrongAnswers(), 0u);

        // The same gesture once more, now that the exercise is open: every
        // mouse event of the second click is counted.
        exercise(id)->clickableLabel(homeLabelOf(id))->activate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu()->isVisible(); }));
        QTest::qWait(100);
        ASSERT_NO_FATAL_FAILURE(clickAt(at, 2, 250));
        letGestureEnd();
        EXPECT_TRUE(exercise(id)->isVisible());
        EXPECT_EQ(spy.count(), 0) << "the second click reached the exercise";

        ASSERT_NO_FATAL_FAILURE(clickAt(at));
        EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 2; }, 3000)) << "a later click acts as usual";
        exercise(id)->clickableLabel(homeLabelOf(id))->activate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu()->isVisible(); }));
        letGestureEnd();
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
        ASSERT_NO_FATAL_FAILURE(clickAt(centreOf(control), 2, c.gap));
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered() - before >= c.answers; }, 3000));
        letGestureEnd();
        EXPECT_EQ(answered() - before, c.answers);
        screen->clickableLabel(homeLabelOf(c.exercise))->activate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu()->isVisible(); }));
    }
}

xcb_connection_t *connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu()->isVisible(); }));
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
        // window is shown; without one it is as the program left it.
        (void)QTest::qWaitFor([&] { return count("_NET_WM_STATE_SKIP_TASKBAR") == 1 && count("_NET_WM_STATE_SKIP_PAGER") == 1; },
                        3000);
        for (const char *name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            EXPECT_EQ(count(name), 1) << name;
    }
}

} // namespace
} // namespace kelumo
