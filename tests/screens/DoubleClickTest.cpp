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

QPoint centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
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

    // The same after the interval is a click in the box.
    send(form, QEvent::MouseButtonPress, at, 50'400);
    send(form, QEvent::MouseButtonRelease, at, 50'420);
    EXPECT_NE(form->text1()->cursorPosition(), 0);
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
        EXPECT_EQ(exercise->scoreBoard().rightAnswers() + exercise->scoreBoard().wrongAnswers() - before, c.answers);
        EXPECT_TRUE(exercise->timer1().isActive());
        click(clickable(c.exercise, c.exercise == ScreenId::Form3 ? "Label11" : "Label7"));
    }
}

} // namespace
} // namespace kelumo::testing
