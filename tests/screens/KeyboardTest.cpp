#include "ScreenTesting.h"

#include <QtGui/QImage>
#include <QtCore/QScopeGuard>
#include <QtGui/QPalette>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>

// The whole drill by keyboard alone: Tab and the arrows move among a
// screen's controls in the order a right-to-left screen is read, Enter and
// Space act on the focused one as a click does, and the focus shows only
// while the pupil uses the keyboard.

namespace kelumo::testing {
namespace {

class Keyboard : public ShellTest
{
protected:
    // The numbers of an exercise's first question; the true-or-false one
    // draws its statement's truth first.
    void script(ScreenId exercise)
    {
        if (exercise == ScreenId::Form3)
            random.push({0.5});
        random.push(numbersFor(1, 23, 45));
    }
    void open(ScreenId exercise)
    {
        // The menu is reached once and exists from then on; later calls count on the test having
        // gone home first.
        if (!screen(ScreenId::Form5))
            toMenu();
        // Queued before the click, because the exercise draws its question as it opens.
        script(exercise);
        click(clickable(ScreenId::Form5, menuEntryFor(exercise)));
    }
};

void pressWith(QWidget *screen, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Sent to the window rather than to a widget, so the key takes Qt's usual route to whichever
    // control has the focus.
    QTest::keyClick(screen->windowHandle(), key, modifiers);
}

QString focused(const QWidget *screen)
{
    // This is the control last given the focus within this screen, which Qt remembers even while
    // another window is active.
    const QWidget *widget = screen->focusWidget();
    return widget ? widget->objectName() : QString();
}

int answers(const ExerciseScreen *exercise)
{
    // Right and wrong are added together, so a test can tell that an answer was given without
    // caring how the scripted question judges it.
    return int(exercise->scoreBoard().rightAnswers() + exercise->scoreBoard().wrongAnswers());
}

TEST_F(Keyboard, TabGoesThroughEachScreenInReadingOrder)
{
    const struct
    {
        ScreenId screen;
        QStringList order;
    } cases[] = {
        {ScreenId::Form5, {"Label2", "Label3", "Label4", "Label7"}},
        {ScreenId::Form2, {"Text1", "Label7"}},
        {ScreenId::Form4, {"Command1", "Command2", "Command3", "Label7"}},
        {ScreenId::Form3, {"Label7", "Label8", "Label11"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.screen));
        if (c.screen == ScreenId::Form5)
            toMenu();
        else
            open(c.screen);
        Screen *shown = screen(c.screen);
        ASSERT_TRUE(shown->isVisible());
        shown->findChild<QWidget *>(c.order.first())->setFocus(Qt::TabFocusReason);
        QStringList forward{focused(shown)};
        QStringList backward{focused(shown)};
        // The comma operator presses first and reads the focus afterwards. As many presses as
        // controls lead back to the start, so the menu gives five names: Label2, Label3, Label4,
        // Label7, Label2.
        for (qsizetype i = 0; i < c.order.size(); ++i)
            forward << (press(shown, Qt::Key_Tab), focused(shown));
        // Qt reports Shift+Tab as its own key, Backtab, with the Shift modifier set.
        for (qsizetype i = 0; i < c.order.size(); ++i)
            backward << (pressWith(shown, Qt::Key_Backtab, Qt::ShiftModifier), focused(shown));
        EXPECT_EQ(forward, c.order + QStringList{c.order.first()}) << "Tab, and round again";
        // The reversed list ends with the first control, so putting that control in front gives
        // the full round: Label2, Label7, Label4, Label3, Label2 on the menu.
        QStringList reversed(c.order.rbegin(), c.order.rend());
        EXPECT_EQ(backward, QStringList{c.order.first()} + reversed) << "Shift+Tab";
        // Going home makes the menu visible for the next open().
        if (c.screen != ScreenId::Form5)
            click(clickable(c.screen, homeLabelOf(c.screen)));
    }
}

TEST_F(Keyboard, ArrowsMoveAmongTheChoices)
{
    toMenu();
    Screen *menu = screen(ScreenId::Form5);
    clickable(ScreenId::Form5, "Label2")->setFocus(Qt::TabFocusReason);
    QStringList seen;
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Up})
        seen << (press(menu, key), focused(menu));
    EXPECT_EQ(seen, (QStringList{"Label3", "Label4", "Label3", "Label2", "Label7"}))
        << "Left and Down on, Right and Up back, round from the first";

    open(ScreenId::Form2);
    Screen *typed = screen(ScreenId::Form2);
    type(typed, "12");
    // Were Left taken as a move among controls, the focus would leave Text1.
    press(typed, Qt::Key_Left);
    EXPECT_EQ(focused(typed), QStringLiteral("Text1")) << "the arrows move the box's cursor";
    EXPECT_EQ(screens.form<Form2>(ScreenId::Form2)->text1()->text(), QStringLiteral("12"));
}

TEST_F(Keyboard, EnterAndSpaceActAsAClick)
{
    const struct
    {
        ScreenId on;
        const char *control;
        Qt::Key key;
        Qt::KeyboardModifiers with;
        ScreenId opens;
    } moves[] = {
        {ScreenId::Form5, "Label2", Qt::Key_Return, {}, ScreenId::Form2},
        {ScreenId::Form2, "Label7", Qt::Key_Space, {}, ScreenId::Form5},
        {ScreenId::Form5, "Label3", Qt::Key_Space, {}, ScreenId::Form4},
        {ScreenId::Form4, "Label7", Qt::Key_Enter, Qt::KeypadModifier, ScreenId::Form5},
        {ScreenId::Form5, "Label4", Qt::Key_Enter, Qt::KeypadModifier, ScreenId::Form3},
        {ScreenId::Form3, "Label11", Qt::Key_Return, {}, ScreenId::Form5},
    };
    toMenu();
    for (const auto &m : moves) {
        SCOPED_TRACE(m.control);
        // A move to the menu draws no question, so numbers are queued for the exercises alone.
        if (m.opens != ScreenId::Form5)
            script(m.opens);
        Screen *from = screen(m.on);
        clickable(m.on, m.control)->setFocus(Qt::TabFocusReason);
        pressWith(from, m.key, m.with);
        settle();
        ASSERT_NE(screen(m.opens), nullptr);
        EXPECT_TRUE(screen(m.opens)->isVisible());
        EXPECT_FALSE(from->isVisible());
    }

    // The walk ended on the menu and has already created Form3, so its pointer can be fetched
    // before the screen is shown again.
    auto *trueOrFalse = screens.form<Form3>(ScreenId::Form3);
    clickable(ScreenId::Form5, "Label4")->setFocus(Qt::TabFocusReason);
    press(screen(ScreenId::Form5), Qt::Key_Return);
    clickable(ScreenId::Form3, "Label8")->setFocus(Qt::TabFocusReason);
    press(trueOrFalse, Qt::Key_Space);
    EXPECT_EQ(answers(trueOrFalse), 1) << "Space on the false label answers";
    EXPECT_TRUE(trueOrFalse->label("Label3")->isVisible());

    clickable(ScreenId::Form3, "Label11")->setFocus(Qt::TabFocusReason);
    press(trueOrFalse, Qt::Key_Return);
    clickable(ScreenId::Form5, "Label7")->setFocus(Qt::TabFocusReason);
    press(screen(ScreenId::Form5), Qt::Key_Return);
    settle();
    EXPECT_EQ(finished.count(), 1) << "Enter on the exit label ends the drill";
}

// However long Enter or Space is held on a label or a button, and however
// the window system repeats it, it acts once: presses alone marked as
// repeats (Windows), releases and presses at one moment marked (X11), and,
// where the platform tells them, a third of those pairs left unmarked (X11
// on a busy machine).
TEST_F(Keyboard, HeldKeyOnAChoiceActsOnce)
{
    enum class Repeats { PressesAlone, MarkedPairs, PartlyUnmarkedPairs };
    const struct
    {
        ScreenId on;
        const char *control;
    } choices[] = {
        {ScreenId::Form3, "Label7"},
        {ScreenId::Form4, "Command1"},
    };
    const struct
    {
        const char *name;
        Qt::Key key;
        quint32 scanCode;
        const char *text;
    } keys[] = {
        {"Enter", Qt::Key_Return, 36, "\r"},
        {"Space", Qt::Key_Space, 65, " "},
    };
    std::vector<Repeats> patterns{Repeats::PressesAlone, Repeats::MarkedPairs};
    if (Platform::repeatsHeldKey({36, 5000}, {36, 5000}))
        patterns.push_back(Repeats::PartlyUnmarkedPairs);
    quint64 now = 1'000'000;
    for (const auto &choice : choices) {
        open(choice.on);
        auto *exercise = screens.form<ExerciseScreen>(choice.on);
        for (const auto &k : keys) {
            for (const Repeats repeats : patterns) {
                SCOPED_TRACE(::testing::Message() << k.name << " on " << choice.control << ", repeats as "
                                                  << (repeats == Repeats::PressesAlone  ? "presses alone"
                                                      : repeats == Repeats::MarkedPairs ? "marked pairs"
                                                                                        : "partly unmarked pairs"));
                exercise->findChild<QWidget *>(QLatin1String(choice.control))->setFocus(Qt::TabFocusReason);
                const auto send = [&](QEvent::Type type, bool repeat) {
                    QKeyEvent event(type, k.key, Qt::NoModifier, k.scanCode, 0, 0, QString::fromLatin1(k.text),
                                    repeat);
                    event.setTimestamp(now);
                    QCoreApplication::sendEvent(exercise->windowHandle(), &event);
                };
                const int before = answers(exercise);
                now += 10'000;
                send(QEvent::KeyPress, false);
                for (int i = 0; i < 30; ++i) {
                    now += i == 0 ? 660 : 40;
                    const bool marked = repeats != Repeats::PartlyUnmarkedPairs || i % 3 != 0;
                    if (repeats != Repeats::PressesAlone)
                        send(QEvent::KeyRelease, marked);
                    send(QEvent::KeyPress, marked);
                }
                now += 20;
                send(QEvent::KeyRelease, false);
                EXPECT_EQ(answers(exercise) - before, 1);
            }
        }
        click(clickable(choice.on, homeLabelOf(choice.on)));
        settle();
    }
}

TEST_F(Keyboard, EnterOnTheTypedAnswersHomeLabelGoesHomeWithoutAnswering)
{
    open(ScreenId::Form2);
    auto *typed = screens.form<Form2>(ScreenId::Form2);
    // A typed answer is waiting in the box, so an Enter that reached the box as well as the label
    // would be scored.
    type(typed, "5");
    press(typed, Qt::Key_Tab);
    ASSERT_EQ(focused(typed), QStringLiteral("Label7"));
    press(typed, Qt::Key_Return);
    settle();
    EXPECT_EQ(answers(typed), 0);
    EXPECT_FALSE(typed->isVisible());
    EXPECT_TRUE(screen(ScreenId::Form5)->isVisible());

    // Back by the keyboard: Enter in the box answers again.
    clickable(ScreenId::Form5, "Label2")->setFocus(Qt::TabFocusReason);
    press(screen(ScreenId::Form5), Qt::Key_Return);
    typed->text1()->setFocus(Qt::TabFocusReason);
    press(typed, Qt::Key_Return);
    EXPECT_EQ(answers(typed), 1);
}

// Showing an exercise, from the menu by a key or a click, puts the keyboard
// on the control that takes the answer, also when the pupil left by the
// home label; back at the menu it is on the entry just left.
TEST_F(Keyboard, TheKeyboardIsWhereTheAnswerGoes)
{
    const struct
    {
        ScreenId exercise;
        const char *answer;
    } cases[] = {
        {ScreenId::Form2, "Text1"},
        {ScreenId::Form4, "Command1"},
        {ScreenId::Form3, "Label7"},
    };
    toMenu();
    Screen *menu = screen(ScreenId::Form5);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        script(c.exercise);
        click(clickable(ScreenId::Form5, menuEntryFor(c.exercise)));
        Screen *exercise = screen(c.exercise);
        ASSERT_TRUE(exercise->isVisible());
        EXPECT_EQ(focused(exercise), QLatin1String(c.answer)) << "opened by a click";
        clickable(c.exercise, homeLabelOf(c.exercise))->setFocus(Qt::TabFocusReason);
        press(exercise, Qt::Key_Return);
        ASSERT_TRUE(menu->isVisible());
        EXPECT_EQ(focused(menu), QLatin1String(menuEntryFor(c.exercise))) << "the menu, back from the exercise";
        press(menu, Qt::Key_Return);
        ASSERT_TRUE(exercise->isVisible());
        EXPECT_EQ(focused(exercise), QLatin1String(c.answer)) << "shown again by a key, after home had the keyboard";
        click(clickable(c.exercise, homeLabelOf(c.exercise)));
        EXPECT_EQ(focused(menu), QLatin1String(menuEntryFor(c.exercise))) << "the menu, back by a click";
    }
}

// Whatever the pupil types on the typed answer goes into the box: a digit
// or a point while the home label has the keyboard, and Up and Down in
// the box leave the keyboard there.
TEST_F(Keyboard, TypingGoesIntoTheAnswerBox)
{
    open(ScreenId::Form2);
    auto *typed = screens.form<Form2>(ScreenId::Form2);
    type(typed, "1");
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Down}) {
        press(typed, key);
        EXPECT_EQ(focused(typed), QStringLiteral("Text1")) << "after an arrow";
    }
    press(typed, Qt::Key_Tab);
    ASSERT_EQ(focused(typed), QStringLiteral("Label7"));
    type(typed, ".");
    EXPECT_EQ(focused(typed), QStringLiteral("Text1"));
    press(typed, Qt::Key_Tab);
    type(typed, qs("٠٣"));
    EXPECT_EQ(focused(typed), QStringLiteral("Text1"));
    EXPECT_EQ(typed->text1()->text(), qs("1.٠٣")) << "every key typed reached the box, once";
    press(typed, Qt::Key_Tab);
    type(typed, "x");
    EXPECT_EQ(focused(typed), QStringLiteral("Label7")) << "a letter is no answer: the keyboard stays";
}

// The focused label shows in its colours swapped from a key on, and as the
// design draws it again from the next click: a pupil with the mouse sees
// the screens as they were.
TEST_F(Keyboard, FocusShowsAfterAKeyNotAfterAClick)
{
    open(ScreenId::Form3);
    Screen *trueOrFalse = screen(ScreenId::Form3);
    // The screen was opened by a click, so this picture shows it without the focus mark and serves
    // as the reference below.
    const QImage clicked = trueOrFalse->grab().toImage();
    ClickableLabel *falseLabel = clickable(ScreenId::Form3, "Label8");
    const QRect place = falseLabel->geometry();
    // One pixel inside the corner lies on the label's background, clear of its text; the mask
    // drops the alpha byte.
    ASSERT_EQ(clicked.pixelColor(place.topLeft() + QPoint(1, 1)).rgb() & 0xFFFFFF, 0x000000u);

    clickable(ScreenId::Form3, "Label7")->setFocus(Qt::TabFocusReason);
    // The focus set by code on Label7 only prepares the start; this real key press is what brings
    // the mark out, on Label8.
    press(trueOrFalse, Qt::Key_Tab);
    ASSERT_EQ(focused(trueOrFalse), QStringLiteral("Label8"));
    const QImage keyed = trueOrFalse->grab().toImage();
    EXPECT_EQ(keyed.pixelColor(place.topLeft() + QPoint(1, 1)).rgb() & 0xFFFFFF, 0xFFC080u)
        << "the focused label's background in its text's colour";
    EXPECT_NE(keyed, clicked);

    QTest::mouseClick(trueOrFalse->windowHandle(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(focused(trueOrFalse), QStringLiteral("Label8")) << "a click beside the controls keeps the focus";
    EXPECT_EQ(trueOrFalse->grab().toImage(), clicked) << "after the click, the screen as the mouse sees it";
}

// WCAG's contrast ratio of two colours.
double contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a) + 0.05, y = luminance(b) + 0.05;
    return std::max(x, y) / std::min(x, y);
}

// A button or the answer box that a key reached has a ring around it, in
// its own colour, at least 2 pixels wide and clear of it, 3:1 against the
// window; after the mouse, nothing marks a button, not even the style's
// dotted rectangle, and the screen looks as it did before the key.
TEST_F(Keyboard, TheBoxAndTheButtonsShowAKeysFocusClearly)
{
    const struct
    {
        ScreenId exercise;
        const char *control;
        QRgb colour;
        // The box shows its cursor and its frame where it has the keyboard,
        // to the mouse as well, as every text box does.
        bool markedForTheMouse;
    } cases[] = {
        {ScreenId::Form4, "Command1", 0xFFE0C0, false},
        {ScreenId::Form2, "Text1", 0xFF0000, true},
    };
    // The box's cursor shows all the time, not in the phases of its blink.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto restore = qScopeGuard([&] { QApplication::setCursorFlashTime(flashTime); });
    toMenu();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        open(c.exercise);
        Screen *exercise = screen(c.exercise);
        QWidget *control = exercise->findChild<QWidget *>(QLatin1String(c.control));
        ASSERT_EQ(exercise->focusWidget(), control);
        ASSERT_TRUE(QTest::qWaitForWindowActive(exercise));
        const QImage byMouse = exercise->grab().toImage();
        if (!c.markedForTheMouse) {
            control->clearFocus();
            EXPECT_EQ(exercise->grab().toImage(), byMouse) << "a click's focus shows";
        }
        click(clickable(c.exercise, homeLabelOf(c.exercise)));

        Screen *menu = screen(ScreenId::Form5);
        clickable(ScreenId::Form5, menuEntryFor(c.exercise))->setFocus(Qt::TabFocusReason);
        press(menu, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitForWindowActive(exercise));
        ASSERT_EQ(exercise->focusWidget(), control);
        const QImage byKey = exercise->grab().toImage();
        const QColor window = exercise->palette().color(QPalette::Window);
        const QRect edge = control->geometry();
        // Left of the control, at its middle: the gap, then the ring, then the window.
        const int y = edge.center().y();
        int x = edge.left() - 1;
        int gap = 0, ring = 0;
        for (; x >= 0 && QColor(byKey.pixel(x, y)) == window; --x)
            ++gap;
        for (; x >= 0 && byKey.pixel(x, y) == (0xFF000000 | c.colour); --x)
            ++ring;
        EXPECT_GE(gap, 1) << "the ring touches the control";
        EXPECT_GE(ring, 2) << "the ring is " << ring << " pixels wide";
        EXPECT_GE(contrast(QColor::fromRgb(c.colour), window), 3.0);
        for (const QPoint corner : {edge.topLeft(), edge.topRight(), edge.bottomLeft(), edge.bottomRight()}) {
            const QPoint out = corner + QPoint(corner.x() == edge.left() ? -(gap + 1) : gap + 1,
                                               corner.y() == edge.top() ? -(gap + 1) : gap + 1);
            EXPECT_EQ(byKey.pixel(out), 0xFF000000 | c.colour) << "the ring is whole around the control";
        }
        QTest::mouseClick(exercise->windowHandle(), Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_EQ(exercise->grab().toImage(), byMouse) << "after a click, the screen as the mouse sees it";
        click(clickable(c.exercise, homeLabelOf(c.exercise)));
    }
}

} // namespace
} // namespace kelumo::testing
