#include "ScreenTesting.h"
#include "support/ScreenReaderListening.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtGui/QAccessible>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <optional>

namespace kelumo::testing {
namespace {

// Qt 6.8 and later tell a screen reader announcements as events of their
// own; earlier versions have no such event.
template <typename Accessible = QAccessible>
bool isAnnouncement(QAccessible::Event type)
{
    if constexpr (requires { Accessible::Announcement; })
        return type == Accessible::Announcement;
    else
        return false;
}

struct Heard
{
    QObject *object;
    QAccessible::Event type;
    // Of a notification that appears: its text.
    QString notification = {};
};

// Points into the running fixture between SetUp and TearDown and is null otherwise.
std::vector<Heard> *recorded = nullptr;

void record(QAccessibleEvent *event)
{
    if (!recorded)
        return;
    Heard heard{event->object(), event->type()};
    if (event->type() == QAccessible::ObjectShow) {
        if (QAccessibleInterface *shown = event->accessibleInterface(); shown && shown->role() == QAccessible::Notification)
            heard.notification = shown->text(QAccessible::Name);
    }
    recorded->push_back(heard);
}

// What a screen reader is told, through Qt's accessibility interfaces.
class ScreenReader : public ShellTest
{
protected:
    std::vector<Heard> events;
    std::optional<ScreenReaderListening> listening;

    void SetUp() override
    {
        recorded = &events;
        listening.emplace(record);
        ASSERT_TRUE(QAccessible::isActive());
    }
    void TearDown() override
    {
        listening.reset();
        recorded = nullptr;
        ShellTest::TearDown();
    }

    // Qt keeps and owns the interface it returns, so callers must not delete it.
    static QAccessibleInterface *of(QObject *object) { return QAccessible::queryAccessibleInterface(object); }

    // Every visible label is read out by its text; the clickable ones are
    // buttons that can be pressed and take the focus from the keyboard.
    static void expectLabelsReadable(Screen *screen)
    {
        // Counts the labels checked: without it, a screen with no visible labels would pass with
        // nothing tested.
        int read = 0;
        for (Label *label : screen->findChildren<Label *>()) {
            if (!label->isVisible())
                continue;
            SCOPED_TRACE(label->objectName().toStdString());
            QAccessibleInterface *reader = of(label);
            // ASSERT leaves only this helper, not the calling test, which goes on with its next
            // step.
            ASSERT_NE(reader, nullptr);
            // Read as shown, but for blanks between numbers and words.
            EXPECT_EQ(reader->text(QAccessible::Name).remove(QLatin1Char(' ')), QString(label->text()).remove(QLatin1Char(' ')));
            EXPECT_FALSE(reader->state().invisible);
            if (qobject_cast<ClickableLabel *>(label)) {
                EXPECT_EQ(reader->role(), QAccessible::Button);
                ASSERT_NE(reader->actionInterface(), nullptr);
                EXPECT_EQ(reader->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
                EXPECT_TRUE(reader->state().focusable);
            } else {
                EXPECT_EQ(reader->role(), QAccessible::StaticText);
            }
            ++read;
        }
        EXPECT_GT(read, 0) << "the screen's texts were found";
    }
};

TEST_F(ScreenReader, SeesEveryScreensTexts)
{
    screens.start();
    expectLabelsReadable(screen(ScreenId::Form1));
    // Runs the timer's handler at once; Form5 is the screen examined after it.
    screens.form<Form1>(ScreenId::Form1)->timer1Timer();
    expectLabelsReadable(screen(ScreenId::Form5));
    EXPECT_EQ(of(screen(ScreenId::Form5))->text(QAccessible::Name), QStringLiteral("Kelumo"));
    EXPECT_EQ(of(screen(ScreenId::Form5))->role(), QAccessible::Window);
    for (const char *oval : {"Shape1", "Shape2", "Shape3"}) {
        SCOPED_TRACE(oval);
        QAccessibleInterface *frame = of(screen(ScreenId::Form5)->findChild<QWidget *>(QLatin1String(oval)));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->role(), QAccessible::NoRole) << "an oval is no object of its own";
    }

    openFromMenu(ScreenId::Form2, numbersFor(1, 23, 45));
    expectLabelsReadable(screen(ScreenId::Form2));
    QAccessibleInterface *box = of(screens.form<Form2>(ScreenId::Form2)->text1());
    EXPECT_EQ(box->role(), QAccessible::EditableText);
    EXPECT_FALSE(box->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(of(screen(ScreenId::Form2))->text(QAccessible::Name), qs("اكتب العلامة العشرية لناتج الضرب"));
    // On Form2 and Form4, Label7 is the home label; it is clicked before the next screen is opened
    // from the menu.
    click(clickable(ScreenId::Form2, "Label7"));

    openFromMenu(ScreenId::Form4, numbersFor(1, 23, 45));
    expectLabelsReadable(screen(ScreenId::Form4));
    QAccessibleInterface *right = of(screens.form<Form4>(ScreenId::Form4)->command(0));
    EXPECT_EQ(right->role(), QAccessible::Button);
    // 23 × 45 = 1035, here with one decimal place.
    EXPECT_EQ(right->text(QAccessible::Name), QStringLiteral("103.5"));
    click(clickable(ScreenId::Form4, "Label7"));

    // Form3 takes this value besides its numbers; the openings of Form2 and Form4 do without it.
    random.push({0.5});
    openFromMenu(ScreenId::Form3, numbersFor(1, 23, 45));
    expectLabelsReadable(screen(ScreenId::Form3));
}

// The true-or-false statement is shown with its numbers touching its words;
// it is read with them apart.
TEST_F(ScreenReader, ReadsTheStatementsNumbersApartFromItsWords)
{
    random.push({0.5});
    openFromMenu(ScreenId::Form3, numbersFor(1, 23, 45));
    const QString shown = label(ScreenId::Form3, "Label2")->text();
    // Finds a digit directly beside a letter of any script, in either order: "5x" and "x5" match,
    // "5 x" does not.
    const QRegularExpression touching(QStringLiteral("\\d\\p{L}|\\p{L}\\d"));
    // Without such a spot in the shown text, the check on the read text would prove nothing.
    ASSERT_TRUE(shown.contains(touching)) << "the statement as shown has a number touching a word";
    const QString read = of(label(ScreenId::Form3, "Label2"))->text(QAccessible::Name);
    EXPECT_FALSE(read.contains(touching)) << read.toStdString();
    // With blanks removed both must be equal, so reading may add spaces but change nothing else.
    // The copies are needed because remove() alters its string in place.
    EXPECT_EQ(QString(read).remove(QLatin1Char(' ')), QString(shown).remove(QLatin1Char(' ')));
}

// The question is said by the screen that shows it, once each time the
// screen is shown, and by nothing else: no control carries it as its
// description, which a screen reader would read with the control again.
// A pause that ends on a hidden screen draws the next question without a
// word; it is said when the screen shows again. The product choice says
// its three products with each question.
TEST_F(ScreenReader, EachShowingSaysTheQuestionOnceAndAHiddenScreenNothing)
{
    const auto question = [&](ScreenId on) {
        return of(label(on, "Label1"))->text(QAccessible::Name) + QLatin1Char(' ')
            + of(label(on, "Label2"))->text(QAccessible::Name);
    };
    openFromMenu(ScreenId::Form2, numbersFor(1, 23, 45));
    auto *typed = screens.form<Form2>(ScreenId::Form2);
    QSignalSpy said(typed, &ExerciseScreen::announced);
    ASSERT_TRUE(QTest::qWaitFor([&] { return said.count() == 1; }, 2000)) << "the question is said as the screen opens";
    EXPECT_EQ(said.at(0).at(0).toString(), question(ScreenId::Form2));
    for (QWidget *control : typed->findChildren<QWidget *>()) {
        EXPECT_TRUE(of(control)->text(QAccessible::Description).isEmpty()) << control->objectName().toStdString();
    }
    typed->text1()->setText(QStringLiteral("1"));
    press(typed, Qt::Key_Return);
    ASSERT_EQ(said.count(), 2) << "the verdict";
    click(clickable(ScreenId::Form2, "Label7"));
    const QString answered = question(ScreenId::Form2);
    random.push(numbersFor(1, 12, 34));
    typed->timer1Timer();
    ASSERT_NE(question(ScreenId::Form2), answered) << "the next question, drawn while hidden";
    QTest::qWait(50);
    EXPECT_EQ(said.count(), 2) << "a hidden screen said " << said.last().at(0).toString().toStdString();
    click(clickable(ScreenId::Form5, "Label2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return said.count() == 3; }, 2000)) << "the question is said on the return";
    EXPECT_EQ(said.at(2).at(0).toString(), question(ScreenId::Form2));
    QTest::qWait(50);
    EXPECT_EQ(said.count(), 3) << "said once on the return";
    click(clickable(ScreenId::Form2, "Label7"));

    openFromMenu(ScreenId::Form4, numbersFor(1, 23, 45));
    auto *choice = screens.form<Form4>(ScreenId::Form4);
    QSignalSpy choiceSaid(choice, &ExerciseScreen::announced);
    const auto withProducts = [&] {
        return question(ScreenId::Form4) + QLatin1Char('\n') + choice->command(0)->text() + QLatin1Char('\n')
            + choice->command(1)->text() + QLatin1Char('\n') + choice->command(2)->text();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return choiceSaid.count() == 1; }, 2000));
    EXPECT_EQ(choiceSaid.at(0).at(0).toString(), withProducts());
    EXPECT_TRUE(withProducts().contains(QStringLiteral("103.5")));
    random.push(numbersFor(1, 12, 34));
    choice->timer1Timer();
    ASSERT_EQ(choiceSaid.count(), 2) << "the next question after the pause";
    EXPECT_EQ(choiceSaid.at(1).at(0).toString(), withProducts()) << "with the three new products";
    EXPECT_TRUE(withProducts().contains(QStringLiteral("12×34")));
}

// F2 says the counters and the grade, in the order a right-to-left screen
// reads them, on each exercise; held, it says them once.
TEST_F(ScreenReader, HearsTheScoreOnRequest)
{
    const struct
    {
        ScreenId exercise;
        std::vector<double> numbers;
    } cases[] = {
        {ScreenId::Form2, numbersFor(1, 23, 45)},
        {ScreenId::Form4, numbersFor(1, 23, 45)},
        {ScreenId::Form3, [] { auto n = numbersFor(1, 23, 45); n.push_back(0.5); return n; }()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.exercise));
        openFromMenu(c.exercise, c.numbers);
        auto *exercise = screens.form<ExerciseScreen>(c.exercise);
        QSignalSpy said(exercise, &ExerciseScreen::announced);
        ASSERT_TRUE(QTest::qWaitFor([&] { return said.count() == 1; }, 2000));
        QTest::keyClick(exercise->windowHandle(), Qt::Key_F2);
        QKeyEvent held(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(exercise->windowHandle(), &held);
        ASSERT_EQ(said.count(), 2);
        QStringList score;
        for (const char *name : {"Label4", "Label5", "Label6", "Label9"})
            score << label(c.exercise, name)->text();
        EXPECT_EQ(said.at(1).at(0).toString(), score.join(QLatin1Char('\n')));
        EXPECT_TRUE(score.at(2).contains(QLatin1Char('1'))) << "the question counter";
        click(clickable(c.exercise, homeLabelOf(c.exercise)));
    }
}

// A hidden screen's labels and buttons take no press, also not an
// assistive technology's, which may still hold them.
TEST_F(ScreenReader, HiddenScreensTakeNoPress)
{
    const auto pressAction = [&](QWidget *control) {
        QAccessibleInterface *reader = of(control);
        ASSERT_NE(reader->actionInterface(), nullptr);
        reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    openFromMenu(ScreenId::Form4, numbersFor(1, 23, 45));
    auto *choice = screens.form<Form4>(ScreenId::Form4);
    click(clickable(ScreenId::Form4, "Label7"));
    random.push({0.5});
    openFromMenu(ScreenId::Form3, numbersFor(1, 23, 45));
    auto *trueOrFalse = screens.form<Form3>(ScreenId::Form3);
    ASSERT_TRUE(trueOrFalse->isVisible());
    for (int i = 0; i < 3; ++i)
        pressAction(choice->command(i));
    pressAction(clickable(ScreenId::Form4, "Label7"));
    for (const char *entry : {"Label2", "Label3", "Label7"})
        pressAction(clickable(ScreenId::Form5, entry));
    // A button pressed so is down for a moment, then clicked, as by a hand.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return !choice->command(0)->isDown() && !choice->command(1)->isDown() && !choice->command(2)->isDown();
    }, 2000));
    settle();
    EXPECT_EQ(choice->scoreBoard().rightAnswers() + choice->scoreBoard().wrongAnswers(), 0u);
    EXPECT_EQ(screen(ScreenId::Form2), nullptr) << "the hidden menu opened an exercise";
    EXPECT_TRUE(trueOrFalse->isVisible());
    EXPECT_FALSE(choice->isVisible());
    EXPECT_EQ(finished.count(), 0) << "the hidden menu's exit ended the drill";
}

TEST_F(ScreenReader, PressesClickableLabelsWithoutTheMouse)
{
    toMenu();
    random.push(numbersFor(1, 23, 45));
    random.push({0.5});
    // The press takes effect within the call, so the new screen can be checked without running the
    // event loop.
    of(clickable(ScreenId::Form5, "Label4"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_NE(screen(ScreenId::Form3), nullptr);
    EXPECT_TRUE(screen(ScreenId::Form3)->isVisible());

    // The marker is "f": pressing false is right.
    of(clickable(ScreenId::Form3, "Label8"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(screens.form<Form3>(ScreenId::Form3)->scoreBoard().rightAnswers(), 1u);

    of(clickable(ScreenId::Form3, "Label11"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(screen(ScreenId::Form5)->isVisible());
    EXPECT_FALSE(screen(ScreenId::Form3)->isVisible());

    of(clickable(ScreenId::Form5, "Label7"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(finished.count(), 1);
}

// The screen says its question once it is active, then after each answer
// the verdict with the grade, once, also the same line twice; after the
// pause, the next question.
TEST_F(ScreenReader, HearsTheQuestionEachVerdictWithItsGradeAndTheNextQuestion)
{
    openFromMenu(ScreenId::Form2, numbersFor(1, 23, 45));
    auto *form = screens.form<Form2>(ScreenId::Form2);
    // The spy is attached after the screen opens, which works because the first question is
    // announced only later, from the event loop.
    QSignalSpy said(form, &ExerciseScreen::announced);
    const auto question = [&] {
        return of(form->label("Label1"))->text(QAccessible::Name) + QLatin1Char(' ')
            + of(form->label("Label2"))->text(QAccessible::Name);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return said.count() == 1; }, 2000)) << "the question is said as the screen opens";
    EXPECT_EQ(said.at(0).at(0).toString(), question());
    EXPECT_TRUE(said.at(0).at(0).toString().contains(QStringLiteral("23×45")));

    form->text1()->setText(QStringLiteral("1"));
    press(form, Qt::Key_Return);
    // Built after the press, so that Label9 already holds the grade for this answer. "1" is wrong
    // because 23 × 45 = 1035 and the expected answer is 1.035.
    const QString wrong = qs("أخطأت الاجابة الصحيحة هي  1.035") + QLatin1Char('\n') + form->label("Label9")->text();
    ASSERT_EQ(said.count(), 2);
    EXPECT_EQ(said.at(1).at(0).toString(), wrong);
    press(form, Qt::Key_Return);
    ASSERT_EQ(said.count(), 3) << "each answer is said, also during the pause";
    EXPECT_EQ(said.at(2).at(0).toString(), wrong);

    random.push(numbersFor(1, 12, 34));
    form->timer1Timer();
    ASSERT_EQ(said.count(), 4);
    EXPECT_EQ(said.at(3).at(0).toString(), question());
    EXPECT_TRUE(said.at(3).at(0).toString().contains(QStringLiteral("12×34")));
    // Delivers whatever is still queued, so that a late repeat of the opening question would raise
    // the count above 4.
    QCoreApplication::processEvents();
    EXPECT_EQ(said.count(), 4) << "the question when the screen opens is said once";
}

// Each line a screen says reaches the screen reader once, as an
// announcement or as a notification that appears with the line: also the
// same verdict after a second answer, which a screen reader hears only if
// the notification went before it appeared again.
TEST_F(ScreenReader, IsToldEachLineSaidOnceAlsoTheSameTwice)
{
    openFromMenu(ScreenId::Form2, numbersFor(1, 23, 45));
    auto *form = screens.form<Form2>(ScreenId::Form2);
    QSignalSpy said(form, &ExerciseScreen::announced);
    ASSERT_TRUE(QTest::qWaitFor([&] { return said.count() == 1; }, 2000)) << "the question is said as the screen opens";
    const auto told = [&] {
        QStringList lines;
        for (const Heard &e : events) {
            if (isAnnouncement(e.type) && e.object == form)
                lines << QStringLiteral("(an announcement)");
            else if (e.type == QAccessible::ObjectShow && !e.notification.isEmpty())
                lines << e.notification;
        }
        return lines;
    };
    form->text1()->setText(QStringLiteral("1"));
    for (int answer = 1; answer <= 2; ++answer) {
        SCOPED_TRACE(answer);
        events.clear();
        press(form, Qt::Key_Return);
        ASSERT_EQ(said.count(), 1 + answer);
        const QStringList lines = told();
        ASSERT_EQ(lines.size(), 1) << "the verdict reached the screen reader " << lines.size() << " times: "
                                   << lines.join(QLatin1String(" | ")).toStdString();
        if (lines.first() != QLatin1String("(an announcement)")) {
            EXPECT_EQ(lines.first(), said.last().at(0).toString());
        }
    }
    EXPECT_EQ(said.at(1).at(0).toString(), said.at(2).at(0).toString()) << "the same verdict twice";
}

// The feedback line is in the screen's tree only while it shows, and the
// screen reader is told when it comes and goes.
TEST_F(ScreenReader, FindsTheFeedbackLineOnlyWhileItShows)
{
    openFromMenu(ScreenId::Form2, numbersFor(1, 23, 45));
    auto *form = screens.form<Form2>(ScreenId::Form2);
    QObject *feedback = form->label("Label3");
    QAccessibleInterface *window = of(form);
    EXPECT_EQ(window->role(), QAccessible::Window);
    // Checks the tree both ways: the window must list the line as a child, and asking for that
    // child's index must give the same position back.
    const auto inTree = [&] {
        for (int i = 0; i < window->childCount(); ++i) {
            if (window->child(i)->object() == feedback)
                return window->indexOfChild(window->child(i)) == i;
        }
        return false;
    };
    // Counts from SetUp onwards, so an expected 1 means once in the whole test so far.
    const auto told = [&](QAccessible::Event type) {
        return std::count_if(events.begin(), events.end(),
                             [&](const Heard &e) { return e.object == feedback && e.type == type; });
    };
    EXPECT_FALSE(inTree());
    form->text1()->setText(QStringLiteral("1"));
    press(form, Qt::Key_Return);
    // The second answer comes while the line already shows, and must not report it as created
    // again.
    press(form, Qt::Key_Return);
    EXPECT_TRUE(inTree());
    EXPECT_EQ(told(QAccessible::ObjectCreated), 1);
    EXPECT_FALSE(of(feedback)->state().invisible);
    random.push(numbersFor(1, 12, 34));
    form->timer1Timer();
    EXPECT_FALSE(inTree());
    EXPECT_EQ(told(QAccessible::ObjectDestroyed), 1);
    // What remains in the tree must all be visible, not only the feedback line gone from it.
    for (int i = 0; i < window->childCount(); ++i)
        EXPECT_FALSE(window->child(i)->state().invisible) << window->child(i)->object()->objectName().toStdString();
}

} // namespace
} // namespace kelumo::testing
