/*
 * Drives the program's screens inside one process with synthetic clicks and keys, and checks which
 * screens exist, which are visible and how often the manager reports the end of the run. A null
 * screen pointer means the screen is not open, while a hidden screen keeps its object and state.
 * Numbers must be pushed before the click that opens an exercise, because a draw past the script's
 * end throws. Fixture tests share one manager; the closing cases each build their own, since every
 * one of them ends its run.
 */
#include "ScreenTesting.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <functional>

namespace kelumo::testing {
namespace {

using Shell = ShellTest;

// Both factors must stay below 100 to keep the fractions under 1. For 23 and 45 the result is
// 0.25, 0.235 and 0.455; multiplied by 6, 100 and 100 these are 1.5, 23.5 and 45.5, so rounding
// errors cannot push them to a neighbouring whole number.
std::vector<double> type1(unsigned a, unsigned b)
{
    return numbersFor(1, a, b);
}

TEST_F(Shell, StartsWithTheSplashAlone)
{
    screens.start();
    Screen *splash = screen(ScreenId::Form1);
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    for (ScreenId other : {ScreenId::Form2, ScreenId::Form3, ScreenId::Form4, ScreenId::Form5})
        EXPECT_EQ(screen(other), nullptr);

    QTimer &timer = screens.form<Form1>(ScreenId::Form1)->timer1();
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 3000);
    // A coarse Qt timer may be 5 percent off, here 150 ms, and so could fire before the three
    // seconds are over.
    EXPECT_EQ(timer.timerType(), Qt::PreciseTimer);
}

TEST_F(Shell, SplashTimerOpensTheMenuThenHidesItselfOnce)
{
    screens.start();
    auto *splash = screens.form<Form1>(ScreenId::Form1);
    // What the splash sees as it hides: how often, and whether the menu is
    // shown by then.
    struct HideWatch : QObject
    {
        std::function<bool()> menuShown;
        int hides = 0;
        bool menuShownFirst = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Hide) {
                ++hides;
                // Asked during the hide event itself: once the handler has returned, either order
                // of showing and hiding would look the same.
                menuShownFirst = menuShown();
            }
            // False lets the event go on to the splash, so watching does not change how it hides.
            return false;
        }
    } watch;
    watch.menuShown = [&] { return screen(ScreenId::Form5) && screen(ScreenId::Form5)->isVisible(); };
    splash->installEventFilter(&watch);
    splash->timer1Timer();
    ASSERT_NE(screen(ScreenId::Form5), nullptr);
    EXPECT_TRUE(screen(ScreenId::Form5)->isVisible());
    EXPECT_FALSE(splash->isVisible());
    EXPECT_EQ(watch.hides, 1);
    EXPECT_TRUE(watch.menuShownFirst) << "the splash hid before the menu was shown";
    // Open, but without a native window or drawing surface of its own.
    EXPECT_EQ(screen(ScreenId::Form1), splash);
    EXPECT_EQ(splash->windowHandle(), nullptr);
    EXPECT_EQ(splash->backingStore(), nullptr);
    // A timer still running would call the handler again and reopen the menu later.
    EXPECT_FALSE(splash->timer1().isActive());
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(Shell, RealSplashTimerWaitsItsThreeSeconds)
{
    QElapsedTimer clock;
    // Started before the splash, so the measured time cannot come out shorter than the timer's own
    // interval.
    clock.start();
    screens.start();
    Screen *splash = screen(ScreenId::Form1);
    // Keys and clicks on the splash do nothing and do not hasten the menu.
    press(splash, Qt::Key_Escape);
    press(splash, Qt::Key_Return);
    click(splash->label("Label2"));
    settle();
    EXPECT_EQ(screen(ScreenId::Form5), nullptr);
    EXPECT_TRUE(splash->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return screen(ScreenId::Form5) && screen(ScreenId::Form5)->isVisible(); }, 5000))
        << "the menu never came";
    EXPECT_GE(clock.elapsed(), 3000);
    EXPECT_FALSE(splash->isVisible());
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(Shell, MenuEntriesOpenTheirExercisesAndHideTheMenu)
{
    const struct
    {
        ScreenId exercise;
        const char *entry;
    } entries[] = {{ScreenId::Form2, "Label2"}, {ScreenId::Form4, "Label3"}, {ScreenId::Form3, "Label4"}};
    toMenu();
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.entry);
        // Numbers one exercise leaves unused stay queued for the next, so later questions need not
        // be 23×45. The test looks only at the windows.
        random.push(type1(23, 45));
        random.push({0.1}); // the true or false screen's extra number
        click(clickable(ScreenId::Form5, entry.entry));
        Screen *exercise = screen(entry.exercise);
        ASSERT_NE(exercise, nullptr);
        EXPECT_TRUE(exercise->isVisible());
        EXPECT_TRUE(exercise->keyPreview());
        EXPECT_FALSE(screen(ScreenId::Form5)->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(exercise));

        // The home label's name depends on the exercise: on Form3 it is Label11, because Label7 is
        // an answer there.
        click(clickable(entry.exercise, homeLabelOf(entry.exercise)));
        EXPECT_FALSE(exercise->isVisible());
        EXPECT_TRUE(screen(ScreenId::Form5)->isVisible());
    }
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(Shell, ReturningToAnExerciseShowsItUnchanged)
{
    openFromMenu(ScreenId::Form2, type1(23, 45));
    auto *form2 = screens.form<Form2>(ScreenId::Form2);
    // Typed without Enter, so the question stays unanswered and the text has to survive the trip
    // to the menu.
    type(form2, "1.0");
    click(clickable(ScreenId::Form2, "Label7"));

    // Another exercise is opened, used and left meanwhile.
    openFromMenu(ScreenId::Form4, type1(7, 8));
    // Whichever button is right, the answer starts the pause whose timer is checked at the end.
    click(screens.form<Form4>(ScreenId::Form4)->command(0));
    click(clickable(ScreenId::Form4, "Label7"));

    // Read after Form4 has drawn its question, so a difference later can only come from reopening
    // Form2.
    const std::size_t drawn = random.used();
    click(clickable(ScreenId::Form5, "Label2"));
    // The same pointer shows that the form was kept, not rebuilt with equal contents.
    EXPECT_EQ(screens.form<Form2>(ScreenId::Form2), form2);
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(random.used(), drawn) << "opening a hidden exercise draws nothing";
    EXPECT_EQ(form2->label("Label1")->text(), qs("إذا علمت ان 23×45=1035"));
    EXPECT_EQ(form2->text1()->text(), QStringLiteral("1.0"));
    EXPECT_EQ(form2->scoreBoard().questionsAsked(), 1u);
    EXPECT_TRUE(screens.form<Form4>(ScreenId::Form4)->timer1().isActive())
        << "the hidden exercise's pause goes on";
}

TEST_F(Shell, OtherKeysOnTheMenuDoNothing)
{
    toMenu();
    Screen *menu = screen(ScreenId::Form5);
    type(menu, "a5");
    press(menu, Qt::Key_F1);
    press(menu, Qt::Key_Home);
    settle();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(screen(ScreenId::Form5), menu);
    EXPECT_EQ(finished.count(), 0);
}

// Qt makes a new native window for a widget whose own was destroyed; the
// keys of the new one still reach the screen.
struct NativeWindowOf : QWidget
{
    using QWidget::destroy;
};

TEST_F(Shell, EscReachesAScreenWhoseNativeWindowWasMadeAnew)
{
    toMenu();
    // The using-declaration makes QWidget's protected destroy nameable, yet its address keeps the
    // type of a QWidget member. That is why it can be called on the menu, which is not a
    // NativeWindowOf.
    Screen *menu = screen(ScreenId::Form5);
    (menu->*&NativeWindowOf::destroy)(true, true);
    menu->present();
    ASSERT_NE(menu->windowHandle(), nullptr);
    press(menu, Qt::Key_Escape);
    settle();
    EXPECT_EQ(finished.count(), 1);
}

// Keys that still reach the menu's window after an exercise took its place
// do nothing there: Esc closes neither the hidden menu nor the run.
TEST_F(Shell, AHiddenScreenTakesNoKeys)
{
    toMenu();
    random.push(type1(23, 45));
    click(clickable(ScreenId::Form5, "Label2"));
    Screen *menu = screen(ScreenId::Form5);
    ASSERT_FALSE(menu->isVisible());
    // The hidden menu keeps its native window, unlike the splash, so a key can still be delivered
    // to it.
    QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(screen(ScreenId::Form5), menu);
    EXPECT_TRUE(screen(ScreenId::Form2)->isVisible());
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(Shell, OnlyTheMenuLabelsReactToClicks)
{
    toMenu();
    Screen *menu = screen(ScreenId::Form5);
    const QPoint ovalInterior = menu->findChild<QWidget *>(QStringLiteral("Shape1"))->geometry().topLeft()
                                + QPoint(60, 30);
    // childAt finds no widget here, so the click below goes to the menu itself and not to a label
    // that happens to cover the point.
    ASSERT_EQ(menu->childAt(ovalInterior), nullptr) << "an oval takes no clicks";
    QTest::mouseClick(menu, Qt::LeftButton, {}, ovalInterior);
    click(label(ScreenId::Form5, "Label1"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(790, 590));
    settle();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(screen(ScreenId::Form2), nullptr);
    EXPECT_EQ(screen(ScreenId::Form3), nullptr);
    EXPECT_EQ(screen(ScreenId::Form4), nullptr);
    // Opening an exercise would have drawn a question, so an untouched script confirms that none
    // was started.
    EXPECT_EQ(random.used(), 0u);
}

TEST(ShellClose, ClosesThatLeaveNoScreenEndTheProgram)
{
    using Close = void (*)(ScreenManager &, ScriptedRandom &);
    const struct
    {
        const char *name;
        // A plain function pointer suffices because the lambdas capture nothing; each gets the
        // program and its number script as arguments.
        Close close;
    } closes[] = {
        {"Esc on the menu", [](ScreenManager &s, ScriptedRandom &) { press(s.screen(ScreenId::Form5), Qt::Key_Escape); }},
        {"exit label", [](ScreenManager &s, ScriptedRandom &) { click(s.screen(ScreenId::Form5)->clickableLabel("Label7")); }},
        {"Esc on an exercise",
         [](ScreenManager &s, ScriptedRandom &r) {
             r.push(type1(23, 45));
             click(s.screen(ScreenId::Form5)->clickableLabel("Label2"));
             // Another exercise is open and hidden; it does not keep the run alive.
             click(s.screen(ScreenId::Form2)->clickableLabel("Label7"));
             r.push(type1(7, 8));
             click(s.screen(ScreenId::Form5)->clickableLabel("Label3"));
             press(s.screen(ScreenId::Form4), Qt::Key_Escape);
         }},
    };
    for (const auto &close : closes) {
        SCOPED_TRACE(close.name);
        // Declared before the manager that draws from it, so it is destroyed after it.
        ScriptedRandom random;
        ScreenManager program(random);
        QSignalSpy ended(&program, &ScreenManager::finished);
        program.start();
        program.form<Form1>(ScreenId::Form1)->timer1Timer();
        close.close(program, random);
        EXPECT_EQ(ended.count(), 1);
        // Checked before settling: the manager must forget its screens at once, including the
        // splash, which stays open but hidden until then.
        for (ScreenId id : {ScreenId::Form1, ScreenId::Form2, ScreenId::Form3, ScreenId::Form4, ScreenId::Form5})
            EXPECT_EQ(program.screen(id), nullptr);
        // Widgets waiting for deferred deletion still count as top-level, so they have to be
        // deleted before the list is read.
        settle();
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "no window of the run is left behind";
    }
}

TEST_F(Shell, SwappingWindowsNeverEndsTheProgram)
{
    openFromMenu(ScreenId::Form2, type1(23, 45));
    // No numbers are pushed for these trips, as reopening a hidden exercise draws none.
    for (int i = 0; i < 3; ++i) {
        click(clickable(ScreenId::Form2, "Label7"));
        click(clickable(ScreenId::Form5, "Label2"));
    }
    // Delivers queued signals first, so that a late end of the run would be counted too.
    settle();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(screen(ScreenId::Form2)->isVisible());
}

TEST_F(Shell, WindowsAreBorderlessFixedAndCentred)
{
    // Passes through the splash and the menu on the way, so all three windows below exist, two of
    // them hidden.
    openFromMenu(ScreenId::Form2, type1(23, 45));
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        ScreenId id;
        QSize size;
    } windows[] = {{ScreenId::Form1, {418, 458}}, {ScreenId::Form5, {800, 600}}, {ScreenId::Form2, {800, 600}}};
    for (const auto &window : windows) {
        Screen *s = screen(window.id);
        EXPECT_TRUE(s->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(s->size(), window.size);
        EXPECT_EQ(s->minimumSize(), window.size);
        EXPECT_EQ(s->maximumSize(), window.size);
        // Halving whole pixels can shift a centre by one: on a desktop 601 high, a window 600 high
        // at the top has its centre at 299, the desktop at 300.
        EXPECT_LE((s->geometry().center() - desktop.center()).manhattanLength(), 1);
    }
}

} // namespace
} // namespace kelumo::testing
