#include "ScreenTesting.h"

#include <QtGui/QStyleHints>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

// Double clicks as the window system hands them to a screen's window, on the
// clock of its events: the second click of one whose first click moved the
// pupil to another screen does nothing there, and on a clickable label a
// double click is one click.

namespace kelumo::testing {
namespace {

// Sends one mouse event to the screen's window at a time of the window
// system's clock, as the platform does.
void send(Screen *screen, QEvent::Type type, QPoint global, quint64 timestamp)
{
    QWindow *window = screen->windowHandle();
    const QPointF local = window->mapFromGlobal(QPointF(global));
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, QPointF(global), Qt::LeftButton, held, Qt::NoModifier);
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(window, &event);
}

void clickAt(Screen *screen, QPoint global, quint64 timestamp)
{
    send(screen, QEvent::MouseButtonPress, global, timestamp);
    send(screen, QEvent::MouseButtonRelease, global, timestamp + 20);
}

// A double-click interval of the test's own, put back afterwards.
class WithInterval
{
public:
    explicit WithInterval(int milliseconds) : m_old(QGuiApplication::styleHints()->mouseDoubleClickInterval())
    {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(milliseconds);
    }
    ~WithInterval() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_old); }

private:
    int m_old;
};

using DoubleClick = ShellTest;

// Home from the decimal point exercise, and a second click where the exit
// label of the menu now lies: within the interval it does nothing, from the
// interval on it is a click of its own and ends the program.
TEST(DoubleClickThatMoves, SecondClickCountsOnlyAfterTheInterval)
{
    const WithInterval interval(300);
    const struct
    {
        quint64 after;
        bool ends;
    } cases[] = {{20, false}, {150, false}, {299, false}, {300, true}, {900, true}};
    quint64 now = 1'000'000;
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "second press " << c.after << " ms after the first");
        ScriptedRandom random(numbersFor(1, 23, 45));
        ScreenManager screens(random);
        QSignalSpy finished(&screens, &ScreenManager::finished);
        screens.start();
        screens.form<Form1>(ScreenId::Form1)->timer1Timer();
        click(screens.screen(ScreenId::Form5)->clickableLabel("Label2"));
        Screen *exercise = screens.screen(ScreenId::Form2);
        Screen *menu = screens.screen(ScreenId::Form5);
        ASSERT_TRUE(exercise->isVisible());

        const QPoint at = centreOf(exercise->clickableLabel("Label7"));
        ASSERT_EQ(menu->childAt(menu->mapFromGlobal(at)), menu->clickableLabel("Label7"));
        now += 10'000;
        clickAt(exercise, at, now);
        ASSERT_TRUE(menu->isVisible());
        ASSERT_FALSE(exercise->isVisible());
        send(menu, QEvent::MouseButtonPress, at, now + c.after);
        if (c.after < 300)
            send(menu, QEvent::MouseButtonDblClick, at, now + c.after);
        send(menu, QEvent::MouseButtonRelease, at, now + c.after + 20);
        settle();
        EXPECT_EQ(finished.count(), c.ends ? 1 : 0);
    }
}

// Menu entry to exercise: the second click's press, its double-click event
// and its release reach none of the exercise's controls, here its text box.
TEST_F(DoubleClick, SecondClickOfAMenuEntryReachesNoControl)
{
    const WithInterval interval(400);
    toMenu();
    random.push(numbersFor(1, 23, 45));
    Screen *menu = screen(ScreenId::Form5);
    // A menu entry under which the decimal point exercise has its text box.
    Label *entry = clickable(ScreenId::Form5, "Label2");
    entry->move(entry->x(), entry->y() + twipsToPixels(1380, menu->designScale()));
    const QPoint at = centreOf(entry);
    clickAt(menu, at, 50'000);
    auto *form = screens.form<Form2>(ScreenId::Form2);
    ASSERT_TRUE(form && form->isVisible());
    ASSERT_EQ(form->childAt(form->mapFromGlobal(at)), form->text1());
    form->text1()->setText(QStringLiteral("1.035"));
    form->text1()->setCursorPosition(0);

    send(form, QEvent::MouseButtonPress, at, 50'200);
    send(form, QEvent::MouseButtonDblClick, at, 50'200);
    send(form, QEvent::MouseButtonRelease, at, 50'220);
    EXPECT_EQ(form->text1()->selectedText(), QString()) << "a double click in the box selects its word";
    EXPECT_EQ(form->text1()->cursorPosition(), 0);

    // The same once the interval has run out since the last press is a
    // click in the box.
    send(form, QEvent::MouseButtonPress, at, 50'600);
    send(form, QEvent::MouseButtonRelease, at, 50'620);
    EXPECT_NE(form->text1()->cursorPosition(), 0);
}

// A burst of quick clicks at one place, the first of which moves the pupil
// to another screen: the rest of the burst, however long, does nothing
// there, press, double click and release alike; the first press once the
// interval has run out since the last one acts.
TEST(PressBurst, ActsOnlyOnTheScreenItBeganOn)
{
    const WithInterval interval(400);
    const struct
    {
        int clicks;
        quint64 gap;
    } bursts[] = {{3, 80}, {3, 300}, {5, 150}, {5, 399}};
    quint64 now = 1'000'000;
    for (ScreenId id : {ScreenId::Form2, ScreenId::Form4, ScreenId::Form3}) {
        for (bool fromMenu : {false, true}) {
            for (const auto &burst : bursts) {
                SCOPED_TRACE(::testing::Message() << (fromMenu ? "menu entry of " : "home label of ") << int(id) << ", "
                                                  << burst.clicks << " clicks " << burst.gap << " ms apart");
                ScriptedRandom random(numbersFor(1, 23, 45));
                random.push(std::vector<double>(8, 0.5));
                ScreenManager screens(random);
                QSignalSpy finished(&screens, &ScreenManager::finished);
                screens.start();
                screens.form<Form1>(ScreenId::Form1)->timer1Timer();
                Screen *menu = screens.screen(ScreenId::Form5);
                click(menu->clickableLabel(menuEntryFor(id)));
                Screen *exercise = screens.screen(id);
                ASSERT_TRUE(exercise->isVisible());
                if (fromMenu) {
                    click(exercise->clickableLabel(homeLabelOf(id)));
                    ASSERT_TRUE(menu->isVisible());
                }
                // A burst that wrongly acts may end the run, and the screens go
                // with it: the case stops there.
                const QPointer<Screen> first = fromMenu ? menu : exercise;
                const QPointer<Screen> second = fromMenu ? exercise : menu;
                const QPoint at = centreOf(first->clickableLabel(fromMenu ? menuEntryFor(id) : homeLabelOf(id)));
                const MouseSpy spy(second);

                now += 10'000;
                clickAt(first, at, now);
                ASSERT_TRUE(second->isVisible());
                for (int i = 1; i < burst.clicks; ++i) {
                    const quint64 pressed = now + quint64(i) * burst.gap;
                    send(second, QEvent::MouseButtonPress, at, pressed);
                    if (i % 2 == 1)
                        send(second, QEvent::MouseButtonDblClick, at, pressed);
                    send(second, QEvent::MouseButtonRelease, at, pressed + 20);
                }
                settle();
                EXPECT_EQ(spy.count(), 0) << "the burst reached the screen it moved to";
                EXPECT_EQ(finished.count(), 0);
                ASSERT_TRUE(first && second) << "the burst ended the run";
                EXPECT_TRUE(second->isVisible());
                EXPECT_FALSE(first->isVisible());

                const quint64 last = now + quint64(burst.clicks - 1) * burst.gap;
                clickAt(second, at, last + 400);
                settle();
                EXPECT_EQ(spy.count(), 2) << "the press after the interval acts";
                if (!fromMenu) {
                    EXPECT_EQ(finished.count(), 1) << "a click on the exit label after the burst";
                }
            }
        }
    }
}

// Only presses near each other, of the same button, make a burst: one
// further from the press before than the double-click distance, or of
// another button, acts on the new screen at once.
TEST(PressBurst, EndsWithAnotherPlaceOrButton)
{
    const WithInterval interval(400);
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    const struct
    {
        const char *what;
        QPoint offset;
        Qt::MouseButton button;
        bool acts;
    } cases[] = {
        {"left, within the distance", {distance, -distance}, Qt::LeftButton, false},
        {"left, beyond the distance across", {distance + 1, 0}, Qt::LeftButton, true},
        {"left, beyond the distance down", {0, distance + 1}, Qt::LeftButton, true},
        {"right, at the same place", {0, 0}, Qt::RightButton, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedRandom random(numbersFor(1, 23, 45));
        ScreenManager screens(random);
        screens.start();
        screens.form<Form1>(ScreenId::Form1)->timer1Timer();
        Screen *menu = screens.screen(ScreenId::Form5);
        click(menu->clickableLabel("Label2"));
        Screen *exercise = screens.screen(ScreenId::Form2);
        const QPoint at = centreOf(exercise->clickableLabel("Label7"));
        clickAt(exercise, at, 100'000);
        ASSERT_TRUE(menu->isVisible());

        const MouseSpy spy(menu);
        const QPoint global = at + c.offset;
        const QPointF local = menu->windowHandle()->mapFromGlobal(QPointF(global));
        QMouseEvent press(QEvent::MouseButtonPress, local, local, QPointF(global), c.button, c.button, Qt::NoModifier);
        press.setTimestamp(100'100);
        QCoreApplication::sendEvent(menu->windowHandle(), &press);
        EXPECT_EQ(spy.count(), c.acts ? 1 : 0);
    }
}

// A double click on the true label is one answer; on a button of the
// product choice exercise it is two; two clicks apart are two answers,
// during the pause too.
TEST_F(DoubleClick, OnALabelIsOneClickOnAButtonTwo)
{
    const struct
    {
        const char *what;
        ScreenId exercise;
        const char *control;
        bool doubleClick;
        unsigned answers;
    } cases[] = {
        {"double click on the true label", ScreenId::Form3, "Label7", true, 1},
        {"double click on the false label", ScreenId::Form3, "Label8", true, 1},
        {"two clicks on the true label", ScreenId::Form3, "Label7", false, 2},
        {"double click on a button", ScreenId::Form4, "Command1", true, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> numbers = numbersFor(1, 23, 45);
        if (c.exercise == ScreenId::Form3)
            numbers.push_back(0.5);
        if (!screen(c.exercise)) {
            openFromMenu(c.exercise, numbers);
        } else {
            click(clickable(ScreenId::Form5, menuEntryFor(c.exercise)));
        }
        auto *exercise = screens.form<ExerciseScreen>(c.exercise);
        ASSERT_TRUE(exercise->isVisible());
        const unsigned before = exercise->scoreBoard().rightAnswers() + exercise->scoreBoard().wrongAnswers();
        auto *control = exercise->findChild<QWidget *>(QString::fromLatin1(c.control));
        QWindow *window = exercise->windowHandle();
        const QPoint at = window->mapFromGlobal(centreOf(control));
        if (c.doubleClick) {
            QTest::mouseDClick(window, Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
        }
        settle();
        ASSERT_TRUE(screen(c.exercise)) << "the clicks ended the run";
        EXPECT_EQ(exercise->scoreBoard().rightAnswers() + exercise->scoreBoard().wrongAnswers() - before, c.answers);
        EXPECT_TRUE(exercise->timer1().isActive());
        click(clickable(c.exercise, homeLabelOf(c.exercise)));
    }
}

} // namespace
} // namespace kelumo::testing
