/*
 * Runs four checks of the pause between an answer and the next question on three exercise screens,
 * with kExercises telling how to open, answer and leave each one. A test opens its screen from the
 * menu on scripted random numbers and answers it. It then ends the pause by calling timer1Timer,
 * waits for the real timer, or closes the screen. The next question draws its numbers when the
 * pause ends, so they have to be pushed before that.
 */
#include "ScreenTesting.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace kelumo::testing {
namespace {

// The same answer pause on all three exercises, reached from the menu.
struct Exercise
{
    // Also becomes part of the test's name, so it has to be unique and hold just letters, digits
    // and spaces.
    const char *name;
    ScreenId id;
    // Label11 on the true or false screen, because Label7 is one of its two answers.
    const char *home;
    // The numbers for one question of type 1, 23 × 45 (product 1.035).
    std::vector<double> numbers;
    // Plain function pointers taking the base type, so one table serves three screen classes; each
    // function casts to its own class.
    void (*answerWrong)(Screen *);
    void (*answerRight)(Screen *);
};

void enterText(Screen *screen, const char *text)
{
    // The cast holds for Form2 alone. Setting the text replaces an earlier answer instead of
    // adding to it.
    static_cast<Form2 *>(screen)->text1()->setText(QString::fromLatin1(text));
    press(screen, Qt::Key_Return);
}

// The true or false exercise draws one number more than the others, after those of the question;
// with 0.5 there, Label8 is the right answer.
std::vector<double> withShown(std::vector<double> numbers, double u)
{
    numbers.push_back(u);
    return numbers;
}

// The answers belong to the numbers beside them: 1.035 is right because 2.3 × 0.45 is asked.
// Change the numbers and the answers and expected verdicts must change too.
const Exercise kExercises[] = {
    {"decimal point", ScreenId::Form2, "Label7", numbersFor(1, 23, 45),
     [](Screen *s) { enterText(s, "10.35"); }, [](Screen *s) { enterText(s, "1.035"); }},
    {"product choice", ScreenId::Form4, "Label7", numbersFor(1, 23, 45),
     [](Screen *s) { click(static_cast<Form4 *>(s)->command(0)); },
     [](Screen *s) { click(static_cast<Form4 *>(s)->command(2)); }},
    {"true or false", ScreenId::Form3, "Label11", withShown(numbersFor(1, 23, 45), 0.5),
     [](Screen *s) { click(s->clickableLabel("Label7")); }, [](Screen *s) { click(s->clickableLabel("Label8")); }},
};

// GoogleTest finds this by argument-dependent lookup and names the exercise in its output instead
// of dumping the struct's bytes.
void PrintTo(const Exercise &exercise, std::ostream *out)
{
    *out << exercise.name;
}

class AnswerPause : public ShellTest, public ::testing::WithParamInterface<Exercise>
{
protected:
    // Looks the screen up on each call and gives null once the run has ended, so a test that
    // closes the screen must keep its own pointer.
    ExerciseScreen *exercise() const { return static_cast<ExerciseScreen *>(screen(GetParam().id)); }
    const ScoreBoard &score() const { return exercise()->scoreBoard(); }
    bool feedbackShown() const { return exercise()->label("Label3")->isVisible(); }
    void open() { openFromMenu(GetParam().id, GetParam().numbers); }
    void home() { click(clickable(GetParam().id, GetParam().home)); }
    // Pushes no numbers: going back to an exercise that is already open draws no question.
    void backFromMenu() { click(clickable(ScreenId::Form5, menuEntryFor(GetParam().id))); }
};

TEST_P(AnswerPause, EachAnswerIsCountedAndOnlyThePauseEndDrawsTheNext)
{
    open();
    GetParam().answerWrong(exercise());
    EXPECT_TRUE(exercise()->timer1().isActive());
    EXPECT_EQ(exercise()->label("Label3")->text(), qs("أخطأت الاجابة الصحيحة هي  1.035"));
    // The second answer arrives with the timer already running and still counts.
    GetParam().answerWrong(exercise());
    EXPECT_EQ(exercise()->label("Label9")->text(), qs("راسب ، لماذا ؟ "));
    EXPECT_EQ(exercise()->label("Label4")->text(), qs(" عدد الاجابات الصحيحة : 0"));
    GetParam().answerRight(exercise());
    EXPECT_EQ(exercise()->label("Label3")->text(), qs("أحسنت إجابة صحيحة "));
    EXPECT_EQ(score().wrongAnswers(), 2u);
    EXPECT_EQ(score().rightAnswers(), 1u);
    // The grade sets right answers against questions asked: 0 of 1 failed above, 1 of 1 is
    // excellent, and the two wrong answers do not lower it.
    EXPECT_EQ(exercise()->label("Label9")->text(), qs("ممتاز")) << "1 right of 1 question";
    EXPECT_EQ(score().questionsAsked(), 1u);
    EXPECT_EQ(random.left(), 0u);

    random.push(GetParam().numbers);
    exercise()->timer1Timer();
    EXPECT_FALSE(feedbackShown());
    EXPECT_FALSE(exercise()->timer1().isActive());
    EXPECT_EQ(exercise()->label("Label6")->text(), qs("عدد الأسئلة :  2"));
    EXPECT_EQ(exercise()->label("Label5")->text(), qs("عدد الاجابات الخاطئة :  2"));
    EXPECT_EQ(exercise()->label("Label4")->text(), qs("عدد الاجابات الصحيحة :  1"));
    // One reseed for each question drawn, here two.
    EXPECT_EQ(random.reseeds(), 2);
}

TEST_P(AnswerPause, PauseEndingWhileHiddenDrawsTheNextQuestionThere)
{
    open();
    GetParam().answerRight(exercise());
    home();
    ASSERT_FALSE(exercise()->isVisible());
    EXPECT_TRUE(exercise()->timer1().isActive()) << "the pause goes on while hidden";

    random.push(numbersFor(5, 12, 34));
    // The extra number for the true or false exercise; the other two have no use for it.
    random.push({0.1});
    // The wait runs the event loop, without which the timer could not fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exercise()->timer1().isActive(); }, 4000))
        << "the pause never ended";
    EXPECT_FALSE(exercise()->isVisible());
    EXPECT_EQ(score().questionsAsked(), 2u);
    // 12 × 34 = 408, with one decimal place 40.8.
    EXPECT_EQ(exercise()->question().product(), DecimalNumber::fromScaled(408, 1));

    backFromMenu();
    EXPECT_TRUE(exercise()->isVisible());
    EXPECT_FALSE(feedbackShown());
    EXPECT_EQ(exercise()->label("Label6")->text(), qs("عدد الأسئلة :  2"));
    if (GetParam().id == ScreenId::Form2) {
        EXPECT_TRUE(static_cast<Form2 *>(exercise())->text1()->text().isEmpty());
    }
}

TEST_P(AnswerPause, ReturningBeforeThePauseEndsShowsTheAnsweredQuestion)
{
    open();
    GetParam().answerWrong(exercise());
    home();
    backFromMenu();
    EXPECT_TRUE(feedbackShown());
    EXPECT_TRUE(exercise()->timer1().isActive());
    EXPECT_EQ(exercise()->question().product(), DecimalNumber::fromScaled(1035, 3));
    // The script is empty by now, as coming back used nothing from it.
    random.push(GetParam().numbers);
    exercise()->timer1Timer();
    EXPECT_EQ(score().questionsAsked(), 2u);
}

TEST_P(AnswerPause, EscDuringThePauseEndsTheRunWithNothingMoreDrawn)
{
    open();
    GetParam().answerRight(exercise());
    // Both pointers are taken before Esc, since the screen can't be looked up afterwards, and they
    // turn null when their objects are deleted.
    QPointer<ExerciseScreen> closed = exercise();
    QPointer<QTimer> pause = &closed->timer1();
    press(closed, Qt::Key_Escape);
    EXPECT_EQ(screen(GetParam().id), nullptr);
    // Right after Esc the objects may still await deletion, so a stopped timer will do here; after
    // settle() both must be gone.
    EXPECT_TRUE(pause.isNull() || !pause->isActive());
    EXPECT_EQ(finished.count(), 1);
    settle();
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(pause.isNull());
    EXPECT_EQ(random.left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Exercises, AnswerPause, ::testing::ValuesIn(kExercises),
                         [](const auto &test) {
                             std::string name = test.param.name;
                             // GoogleTest takes no spaces in a test name: "true or false" becomes
                             // "true_or_false".
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

} // namespace
} // namespace kelumo::testing
