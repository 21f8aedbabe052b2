/*
 * Opens the true-or-false screen on scripted numbers, clicks its labels and reads back captions,
 * truth marker and score. open() queues the question and the choice of shown value before load(),
 * then waits for an active window so that clicks and keys arrive. The last test works without a
 * window: it samples a clock-seeded source and checks how often the shown value equals the
 * product.
 */
#include "ScreenTesting.h"

#include <cmath>

namespace kelumo::testing {
namespace {

const QString kRight = qs("أحسنت إجابة صحيحة ");

// Chooses k = 0, 1 or 2 for the shown value.
double shownChoice(int k)
{
    // The three results, 1/6, 1/2 and 5/6, lie in the middle of equal thirds of the unit interval,
    // away from any boundary where rounding could matter.
    return (k + 0.5) / 3.0;
}

class TrueOrFalse : public ::testing::Test
{
protected:
    ScriptedRandom random;
    // Declared after random and so destroyed before it, while the source the form was built with
    // still exists.
    std::unique_ptr<Form3> form;

    void open(int type, unsigned a, unsigned b, int k)
    {
        random.push(numbersFor(type, a, b));
        random.push({shownChoice(k)});
        form = std::make_unique<Form3>(random);
        form->load();
        form->present();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QString text(const char *name) const { return form->label(name)->text(); }
};

TEST_F(TrueOrFalse, WorkedExample)
{
    open(1, 23, 45, 1);
    EXPECT_EQ(text("Label1"), qs("اختر صح او خطأ لتحصل على عبارة صحيحة مما يلي :"));
    EXPECT_EQ(text("Label2"), qs("إذا علمت أن 23×45=1035فإن2.3×0.45=10.35"));
    // Choice 1 shows ten times the true product 1.035, hence 10.35 and 'f'.
    EXPECT_EQ(form->truthMarker(), 'f');
    EXPECT_EQ(text("Label6"), qs("عدد الأسئلة :  1"));
    EXPECT_EQ(text("Label5"), qs("عدد الاجابات الخاطئة :  0"));
    EXPECT_FALSE(form->label("Label3")->isVisible());
    EXPECT_TRUE(form->keyPreview());

    click(form->clickableLabel("Label8"));
    EXPECT_EQ(text("Label3"), kRight);
    // The same question is answered again, and this second answer is scored too.
    click(form->clickableLabel("Label7"));
    EXPECT_EQ(text("Label3"), qs("أخطأت الاجابة الصحيحة هي  1.035"));
    EXPECT_EQ(form->scoreBoard().rightAnswers(), 1u);
    EXPECT_EQ(form->scoreBoard().wrongAnswers(), 1u);
    EXPECT_EQ(text("Label2"), qs("إذا علمت أن 23×45=1035فإن2.3×0.45=10.35")) << "the statement stays";
}

TEST_F(TrueOrFalse, OnlyTheMarkerDecides)
{
    const struct
    {
        int k;
        const char *shown;
        char marker;
    } choices[] = {{0, "1.035", 't'}, {1, "10.35", 'f'}, {2, "0.1035", 'f'}};
    for (const auto &choice : choices) {
        SCOPED_TRACE(choice.k);
        for (const char *clicked : {"Label7", "Label8"}) {
            // A new form for each click starts the score from zero, so the counts below belong to
            // this click alone.
            open(1, 23, 45, choice.k);
            EXPECT_TRUE(text("Label2").endsWith(QLatin1String(choice.shown)));
            EXPECT_EQ(form->truthMarker(), choice.marker);
            click(form->clickableLabel(clicked));
            const bool saidTrue = std::string_view(clicked) == "Label7";
            const bool right = saidTrue == (choice.marker == 't');
            EXPECT_EQ(form->scoreBoard().rightAnswers(), right ? 1u : 0u) << clicked;
            EXPECT_EQ(text("Label3"), right ? kRight : qs("أخطأت الاجابة الصحيحة هي  1.035")) << clicked;
        }
    }
}

TEST_F(TrueOrFalse, WholeFactorsHaveNoPoint)
{
    open(3, 23, 5, 0);
    EXPECT_EQ(text("Label2"), qs("إذا علمت أن 23×5=115فإن23×0.05=1.15"));
    // 20×3.4 is 68; choice 2 shows a tenth of it, and the 20 stays without a point.
    open(5, 20, 34, 2);
    EXPECT_EQ(text("Label2"), qs("إذا علمت أن 20×34=680فإن20×3.4=6.8"));
}

TEST_F(TrueOrFalse, LettersDoNothingEscCloses)
{
    open(1, 23, 45, 0);
    type(form.get(), "tfn");
    press(form.get(), Qt::Key_F1);
    EXPECT_FALSE(form->label("Label3")->isVisible());
    QSignalSpy closing(form.get(), &Screen::closeRequested);
    press(form.get(), Qt::Key_Escape);
    EXPECT_EQ(closing.count(), 1);
}

TEST(TrueOrFalseDraws, AboutOneStatementInThreeIsTrue)
{
    ClockSeededRandom random;
    Form3 form(random);
    form.load();
    constexpr int kDraws = 3000;
    int trueOnes = 0;
    for (int i = 0; i < kDraws; ++i) {
        const DecimalNumber p = form.question().product();
        const DecimalNumber shown = form.shownValue();
        ASSERT_TRUE(shown == p || shown == p.times10() || shown == p.dividedBy10());
        ASSERT_EQ(form.truthMarker() == 't', shown == p);
        trueOnes += shown == p;
        form.timer1Timer();
    }
    // Binomial(3000, 1/3): the standard deviation is about 26.
    EXPECT_NEAR(trueOnes, kDraws / 3, 130);
}

} // namespace
} // namespace kelumo::testing
