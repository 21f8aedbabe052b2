/*
 * Drives one Form2 through window key events, clipboard pastes and drops, and reads the outcome
 * from its labels, score board and pause timer. The fixture scripts a single question, so every
 * answer is judged against 1.035 until a test pushes more numbers and lets the pause end. An Enter
 * judges the box and starts the pause; the end of the pause draws the next question, so its
 * numbers have to be pushed before that. Most tests end the pause by calling timer1Timer()
 * themselves, and one waits for the real timer. Tests that loop over many answers stretch the
 * interval to a day, so that the question cannot change under them.
 */
#include "ScreenTesting.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QDropEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <memory>

#include <utility>

namespace kelumo::testing {
namespace {

// The trailing space belongs to the label's text; all label texts here are compared exactly,
// spaces included.
const QString kRight = qs("أحسنت إجابة صحيحة ");
const QString kWrongFor1035 = qs("أخطأت الاجابة الصحيحة هي  1.035");

// Form2 on its own, opened on the question 2.3 × 0.45 (product 1.035).
class DecimalPoint : public ::testing::Test
{
protected:
    // Declared before the form, which is built on it: members are constructed in this order and
    // destroyed in reverse, so the numbers outlive the form.
    ScriptedRandom random{numbersFor(1, 23, 45)};
    Form2 form{random};

    // The wait for an active window comes last because focus, and with it the keys sent to the
    // window, depends on it. If it fails, the fatal assertion keeps the test body from running.
    void SetUp() override
    {
        form.load();
        form.present();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    QString text(const char *name) const { return form.label(name)->text(); }
    bool feedbackShown() const { return form.label("Label3")->isVisible(); }
    // Replaces the whole box in one call instead of one key event per character, so long or
    // untypable answers are cheap to try. Only the Enter goes through the keyboard path.
    void enter(const QString &answer)
    {
        form.text1()->setText(answer);
        press(&form, Qt::Key_Return);
    }
};

TEST_F(DecimalPoint, OpensOnItsFirstQuestion)
{
    EXPECT_EQ(text("Label1"), qs("إذا علمت ان 23×45=1035"));
    EXPECT_EQ(text("Label2"), qs("فإن  2.3×0.45="));
    EXPECT_EQ(text("Label6"), qs("عدد الأسئلة :  1"));
    // The opening text is spaced differently from the one written after an answer: it has a
    // leading space and one space before the number, where the later text has no leading space and
    // two before the number.
    EXPECT_EQ(text("Label4"), qs(" عدد الاجابات الصحيحة : 0"));
    EXPECT_EQ(text("Label5"), qs("عدد الاجابات الخاطئة :  0"));
    EXPECT_EQ(text("Label9"), qs("التقدير"));
    EXPECT_FALSE(feedbackShown());
    EXPECT_TRUE(form.keyPreview());
    EXPECT_EQ(random.reseeds(), 1);
    // Holds only while the form's window is the active one, which SetUp has waited for.
    EXPECT_EQ(QApplication::focusWidget(), form.text1());
    EXPECT_TRUE(form.text1()->text().isEmpty());
    EXPECT_FALSE(form.timer1().isActive());
    EXPECT_EQ(form.timer1().interval(), ExerciseScreen::kPauseMilliseconds);
    // Qt's default coarse timer may fire about 5% early or late; a precise one is needed for the
    // pause never to be cut short.
    EXPECT_EQ(form.timer1().timerType(), Qt::PreciseTimer);
}

// The box takes letters and spaces too. "10.x5" less two characters is "10.", and "35 " makes it
// "10.35 ", with the trailing space kept; without an Enter nothing is judged.
TEST_F(DecimalPoint, TypedKeysOnlyEditTheTextBox)
{
    type(&form, "10.x5");
    press(&form, Qt::Key_Backspace);
    press(&form, Qt::Key_Backspace);
    type(&form, "35 ");
    EXPECT_EQ(form.text1()->text(), QStringLiteral("10.35 "));
    EXPECT_FALSE(feedbackShown());
    EXPECT_EQ(form.scoreBoard().rightAnswers() + form.scoreBoard().wrongAnswers(), 0u);
    EXPECT_FALSE(form.timer1().isActive());
}

TEST_F(DecimalPoint, EnterJudgesTheTypedNumber)
{
    // Leading blanks, a plus sign, extra zeros and text after the number do no harm. A comma is
    // not a decimal point, and an empty or unreadable box is a wrong answer rather than no answer.
    const struct
    {
        const char *typed;
        bool right;
    } answers[] = {
        {"1.035", true},  {"1.0350", true}, {"01.035", true}, {"  1.035", true}, {"1.035 and more", true},
        {"\t+1.035", true}, {"1,035", false}, {"1035", false},  {"10.35", false}, {"", false},
        {"   ", false},   {"a", false},     {"-1.035", false}, {".", false},    {"0.1035", false},
    };
    // Running totals over the whole loop, as every answer adds to the same score board: 6 right
    // and 9 wrong at the end.
    std::uint32_t right = 0, wrong = 0;
    for (const auto &answer : answers) {
        SCOPED_TRACE(answer.typed);
        enter(qs(answer.typed));
        (answer.right ? right : wrong) += 1;
        EXPECT_EQ(text("Label3"), answer.right ? kRight : kWrongFor1035);
        EXPECT_TRUE(feedbackShown());
        EXPECT_EQ(form.scoreBoard().rightAnswers(), right);
        EXPECT_EQ(form.scoreBoard().wrongAnswers(), wrong);
        EXPECT_EQ(form.text1()->text(), qs(answer.typed)) << "Enter leaves the text as it was";
        EXPECT_TRUE(form.timer1().isActive());
    }
    EXPECT_EQ(form.scoreBoard().questionsAsked(), 1u) << "no answer draws a question";
}

TEST_F(DecimalPoint, WorkedExampleScoresAndMovesOn)
{
    type(&form, "1.035");
    press(&form, Qt::Key_Return);
    EXPECT_EQ(text("Label3"), kRight);
    EXPECT_EQ(text("Label4"), qs("عدد الاجابات الصحيحة :  1"));
    EXPECT_EQ(text("Label5"), qs("عدد الاجابات الخاطئة :  0"));
    EXPECT_EQ(text("Label9"), qs("ممتاز"));
    EXPECT_EQ(form.text1()->text(), QStringLiteral("1.035"));

    // Pushed before the timer's slot runs, because that slot draws the next question. These
    // numbers lead to 0.9×0.9, so the right answer changes from 1.035 to 0.81.
    random.push(numbersFor(0, 9, 9));
    form.timer1Timer();
    EXPECT_FALSE(feedbackShown());
    EXPECT_TRUE(form.text1()->text().isEmpty());
    EXPECT_EQ(text("Label1"), qs("إذا علمت ان 9×9=81"));
    EXPECT_EQ(text("Label2"), qs("فإن  0.9×0.9="));
    EXPECT_EQ(text("Label6"), qs("عدد الأسئلة :  2"));
    // Score and grade carry over to the new question; only the verdict and the box are cleared.
    EXPECT_EQ(text("Label4"), qs("عدد الاجابات الصحيحة :  1"));
    EXPECT_EQ(text("Label9"), qs("ممتاز"));
    EXPECT_FALSE(form.timer1().isActive());

    type(&form, "0.81");
    // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return, so both need
    // trying.
    press(&form, Qt::Key_Enter);
    EXPECT_EQ(text("Label3"), kRight);
    EXPECT_EQ(form.scoreBoard().rightAnswers(), 2u);
}

TEST_F(DecimalPoint, AnswersDuringThePauseCountAgain)
{
    type(&form, "10.35");
    press(&form, Qt::Key_Return);
    press(&form, Qt::Key_Return);
    EXPECT_EQ(form.scoreBoard().wrongAnswers(), 2u);
    // No right answer for one question shown. The grade is measured against questions shown, not
    // answers given, which is why one right answer below lifts it to the top despite two wrong
    // ones.
    EXPECT_EQ(text("Label9"), qs("راسب ، لماذا ؟ "));

    // Corrected during the pause: judged against the same question.
    form.text1()->selectAll();
    // Typing replaces the selected "10.35"; without the selection the box would read "10.351.035".
    type(&form, "1.035");
    press(&form, Qt::Key_Return);
    EXPECT_EQ(text("Label3"), kRight);
    EXPECT_EQ(form.scoreBoard().rightAnswers(), 1u);
    EXPECT_EQ(form.scoreBoard().wrongAnswers(), 2u);
    EXPECT_EQ(text("Label9"), qs("ممتاز")) << "one right of one question shown";
    EXPECT_EQ(random.left(), 0u) << "nothing drawn before the pause ends";
}

// A held Enter sends the keyboard's repeats after its press: the press is
// one answer, the repeats none, on either Enter key and whatever the box
// holds. A new press during the pause is an answer again.
TEST_F(DecimalPoint, HeldEnterIsOneAnswer)
{
    const struct
    {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *typed;
        bool right;
    } cases[] = {
        {"Enter on the right answer", Qt::Key_Return, Qt::NoModifier, "1.035", true},
        {"keypad Enter on the right answer", Qt::Key_Enter, Qt::KeypadModifier, "1.035", true},
        {"Enter on an empty box", Qt::Key_Return, Qt::NoModifier, "", false},
        {"keypad Enter on an empty box", Qt::Key_Enter, Qt::KeypadModifier, "", false},
    };
    // How window systems repeat a held key, as Qt marks the repeats: X11 as
    // a release and a press at the same moment, Windows as presses alone.
    // (X11's repeats that Qt leaves unmarked are the X11 tests' business.)
    enum class Repeats { ReleaseAndPress, PressesAlone };
    form.timer1().setInterval(24 * 3600 * 1000);
    // A clock of the test's own, in milliseconds. It only moves forward, so no event appears older
    // than the one before it.
    quint64 now = 10'000'000;
    for (const Repeats repeats : {Repeats::ReleaseAndPress, Repeats::PressesAlone}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what
                                              << (repeats == Repeats::PressesAlone ? ", repeated as presses alone"
                                                                                   : ", repeated as releases and presses"));
            const ScoreBoard &score = form.scoreBoard();
            // The score board is never reset between cases, so each case checks the difference
            // from these counts.
            const auto before = std::make_pair(score.rightAnswers(), score.wrongAnswers());
            form.text1()->setText(qs(c.typed));
            const QString text = QStringLiteral("\r");
            // Built by hand because the test has to set both the auto-repeat mark and the
            // timestamp of each event.
            const auto send = [&](QEvent::Type type, quint64 timestamp, bool repeat) {
                QKeyEvent event(type, c.key, c.modifiers, 36, 0xff0d, 0, text, repeat);
                event.setTimestamp(timestamp);
                QCoreApplication::sendEvent(form.windowHandle(), &event);
            };
            now += 10'000'000;
            send(QEvent::KeyPress, now, false);
            for (int i = 0; i < 30; ++i) {
                // The first repeat comes after the longer delay of a held key, the others at a
                // steady rate: the thirtieth is 660 + 29 × 40 = 1820 ms after the press.
                now += i == 0 ? 660 : 40;
                if (repeats == Repeats::PressesAlone) {
                    send(QEvent::KeyPress, now, true);
                } else {
                    send(QEvent::KeyRelease, now, true);
                    send(QEvent::KeyPress, now, true);
                }
            }
            send(QEvent::KeyRelease, now + 20, false);
            EXPECT_EQ(score.rightAnswers() - before.first, c.right ? 1u : 0u);
            EXPECT_EQ(score.wrongAnswers() - before.second, c.right ? 0u : 1u);

            // The release was stamped 20 ms after the last repeat, so this new press follows it by
            // 280 ms. It is not marked as a repeat and must count although the pause is still
            // running.
            now += 300;
            send(QEvent::KeyPress, now, false);
            send(QEvent::KeyRelease, now + 20, false);
            EXPECT_EQ(score.rightAnswers() + score.wrongAnswers() - before.first - before.second, 2u)
                << "a second press counts";
        }
    }
}

TEST_F(DecimalPoint, RealPauseLastsItsWholeLength)
{
    random.push(numbersFor(5, 12, 34));
    QElapsedTimer clock;
    type(&form, "1");
    // Started before the pause starts, so that it cannot read less than the pause.
    clock.start();
    press(&form, Qt::Key_Return);
    // Waiting this way keeps the event loop running, so the form's own timer can fire. The extra
    // 1500 ms is slack for a slow machine; only the lower bound below is strict.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feedbackShown(); }, ExerciseScreen::kPauseMilliseconds + 1500))
        << "the verdict stayed up";
    EXPECT_GE(clock.elapsed(), ExerciseScreen::kPauseMilliseconds);
    EXPECT_EQ(text("Label2"), qs("فإن  12×3.4="));
    EXPECT_EQ(text("Label6"), qs("عدد الأسئلة :  2"));
    EXPECT_TRUE(form.text1()->text().isEmpty());
    EXPECT_FALSE(form.timer1().isActive());
}

// The text box is the program's only free input: whatever is in it is
// judged at once, and the screen goes on working.
TEST_F(DecimalPoint, BadInputIsJudgedWrongWithTheProductNamed)
{
    // 1 << 20 is 1,048,576 characters, far beyond the 32767 that a QLineEdit holds by default.
    const QString megabyte(1 << 20, QLatin1Char('7'));
    const QString junk = QString(1 << 20, QChar(0x202E));
    // The answer with 20 places differs from 1.035 by less than a double can tell, so judging by
    // converting to double would wrongly accept it. The Arabic comma is a different character from
    // the Arabic decimal separator, which is accepted.
    const struct
    {
        const char *name;
        QString typed;
    } inputs[] = {
        {"a megabyte of digits", megabyte},
        {"a megabyte of bidi overrides", junk},
        {"control characters", QStringLiteral("\x01\x02\x1b\x7f1.035")},
        {"bidi marks first", qs("\u200f1.035")},
        {"Arabic-Indic digits of another number", qs("١٫٠٣")},
        {"an Arabic comma", qs("1،035")},
        {"a comma", QStringLiteral("1,035")},
        {"emoji", qs("😀1.035")},
        {"25 digits", QString(25, QLatin1Char('1'))},
        {"20 places", QStringLiteral("1.03500000000000000001")},
        {"a zero", QStringLiteral("0")},
    };
    // Each answer starts the pause; a slow machine must not end it before
    // the loop is done.
    form.timer1().setInterval(24 * 3600 * 1000);
    std::uint32_t wrong = 0;
    for (const auto &input : inputs) {
        SCOPED_TRACE(input.name);
        enter(input.typed);
        EXPECT_EQ(text("Label3"), kWrongFor1035);
        EXPECT_EQ(form.scoreBoard().wrongAnswers(), ++wrong);
        // Compares lengths only, which is enough to show that nothing was cut off.
        EXPECT_EQ(form.text1()->text().size(), input.typed.size()) << "nothing is cut";
    }
    enter(QStringLiteral("1.035") + junk);
    EXPECT_EQ(text("Label3"), kRight) << "reading stops where the number ends";

    // The same numbers again, so that 1.035 is also the right answer to the new question.
    random.push(numbersFor(1, 23, 45));
    form.timer1Timer();
    EXPECT_TRUE(form.text1()->text().isEmpty());
    enter(QStringLiteral("1.035"));
    EXPECT_EQ(text("Label3"), kRight);
}

// An Arabic keyboard types the digits and the point of its own script, an
// on-screen one on a tablet too: they are the digits and the point they
// stand for, typed, pasted or mixed with the others, and the box shows
// them as typed.
TEST_F(DecimalPoint, ArabicKeyboardsDigitsAreDigits)
{
    form.timer1().setInterval(24 * 3600 * 1000);
    // Mixes the two sets of Arabic digits, the Arabic decimal separator, the plain point and
    // European digits, also within one answer, with extra zeros at either end.
    const char *answers[] = {"١٫٠٣٥", "۱٫۰۳۵", "1٫035", "١.٠٣٥٠", "۱.035", "٠١٫٠٣٥"};
    std::uint32_t right = 0;
    for (const char *answer : answers) {
        SCOPED_TRACE(answer);
        form.text1()->clear();
        type(&form, qs(answer));
        // The box must keep the characters as typed, so they may be read as digits only when the
        // answer is judged.
        EXPECT_EQ(form.text1()->text(), qs(answer));
        press(&form, Qt::Key_Return);
        EXPECT_EQ(text("Label3"), kRight) << "typed";
        QGuiApplication::clipboard()->setText(qs(answer));
        form.text1()->clear();
        QTest::keyClick(form.windowHandle(), Qt::Key_V, Qt::ControlModifier);
        // Fatal, because a paste that failed would leave the verdict below saying nothing about
        // pasted text.
        ASSERT_EQ(form.text1()->text(), qs(answer));
        press(&form, Qt::Key_Return);
        EXPECT_EQ(text("Label3"), kRight) << "pasted";
        right += 2;
        EXPECT_EQ(form.scoreBoard().rightAnswers(), right);
    }
    enter(qs("١٫٠٣"));
    EXPECT_EQ(text("Label3"), kWrongFor1035) << "another number is still wrong";
}

// A text dragged onto the answer box comes in as the same text pasted
// does: on one line, and judged as such.
TEST_F(DecimalPoint, DroppedTextIsPastedText)
{
    const struct
    {
        const char *what;
        QString text;
    } cases[] = {
        {"a line break inside", QStringLiteral("1.0\n35")},
        {"a Windows line break", QStringLiteral("1.0\r\n35")},
        {"line breaks around", QStringLiteral("\n1.035\n")},
        {"a Unicode line separator", qs("1.0\u202835")},
        {"a paragraph separator", qs("1.0\u202935")},
        {"one line", QStringLiteral("1.035")},
        {"Arabic-Indic digits on two lines", qs("١٫٠\n٣٥")},
    };
    form.timer1().setInterval(24 * 3600 * 1000);
    QLineEdit *box = form.text1();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        box->clear();
        // The paste comes first and its result is the reference for the drop. The box is cleared
        // before each, so where the text lands does not matter.
        QGuiApplication::clipboard()->setText(c.text);
        box->paste();
        const QString pasted = box->text();

        box->clear();
        // The drag events only point to this object, so it has to outlive both of them.
        QMimeData data;
        data.setText(c.text);
        const QPointF at = QRectF(box->rect()).center();
        // As in a real drag, the enter event comes before the drop.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &drop);
        EXPECT_EQ(box->text(), pasted);
        // Breaks are removed, not turned into spaces: "1.0\n35" has to become "1.035". With a
        // space, reading would stop at 1.0 and the answer would be wrong.
        EXPECT_EQ(box->text(), QString(c.text).remove(QRegularExpression(QStringLiteral("[\\n\\r\u2028\u2029]"))));

        const unsigned right = form.scoreBoard().rightAnswers();
        press(&form, Qt::Key_Return);
        EXPECT_EQ(form.scoreBoard().rightAnswers(), right + 1);
    }
}

// A text with line breaks pasted into the middle of an answer comes in
// without them, and the cursor stands after what came in, as after any paste.
TEST_F(DecimalPoint, PastedLineBreaksLeaveTheCursorAfterThePaste)
{
    // The cursor ends at its old place plus the characters that really came in. "\n3" at 1 gives 1
    // + 1 = 2, and "\r\n3\n4" at 0 gives 0 + 2 = 2; counting the removed breaks would put it too
    // far right.
    const struct
    {
        const char *box;
        int cursor;
        const char *pasted;
        const char *result;
        int cursorAfter;
    } cases[] = {
        {"12", 1, "\n3", "132", 2},
        {"12", 1, "3\r\n", "132", 2},
        {"12", 0, "\r\n3\n4", "3412", 2},
        {"12", 2, "\n3", "123", 3},
        {"", 0, "1.0\n35", "1.035", 5},
    };
    QLineEdit *box = form.text1();
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.pasted << "\" into \"" << c.box << "\" at " << c.cursor);
        box->setText(qs(c.box));
        // Has to follow setText, which moves the cursor to the end.
        box->setCursorPosition(c.cursor);
        QGuiApplication::clipboard()->setText(qs(c.pasted));
        box->paste();
        EXPECT_EQ(box->text(), qs(c.result));
        EXPECT_EQ(box->cursorPosition(), c.cursorAfter);
    }
}

// Qt's own menu of the answer box reads in Arabic, right to left, as every
// other text the pupil sees.
TEST_F(DecimalPoint, AnswerBoxMenuIsArabic)
{
    form.text1()->setText(QStringLiteral("1.035"));
    form.text1()->selectAll();
    // Qt hands the menu over to the caller, who has to delete it.
    const std::unique_ptr<QMenu> menu(form.text1()->createStandardContextMenu());
    EXPECT_EQ(menu->layoutDirection(), Qt::RightToLeft);
    int entries = 0;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        ++entries;
        EXPECT_TRUE(readsArabic(action->text())) << action->text().toStdString();
    }
    // A lower bound, since Qt may add further entries, which must read in Arabic as well. Without
    // the count an empty menu would pass.
    EXPECT_GE(entries, 7) << "undo, redo, cut, copy, paste, delete, select all";
}

TEST_F(DecimalPoint, TextBoxHasNoLengthLimit)
{
    // Longer than QLineEdit's default limit of 32767 characters, at which the text would be cut
    // unless the form raises it.
    const QString longText(100000, QLatin1Char('5'));
    form.text1()->setText(longText);
    EXPECT_EQ(form.text1()->text(), longText);
}

} // namespace
} // namespace kelumo::testing
