/*
 * Opens the product question on scripted factors, presses its three answer buttons by mouse or
 * key, and compares captions, feedback and score. Each open() queues the factors before load() and
 * replaces the form, so the score begins at zero again. The expected captions are literal texts,
 * because the wrong values and the place of the right one differ with the question type.
 */
#include "ScreenTesting.h"

#include <QtWidgets/QPushButton>

namespace kelumo::testing {
namespace {

const QString kRight = qs("أحسنت إجابة صحيحة ");

class ProductChoice : public ::testing::Test
{
protected:
    ScriptedRandom random;
    std::unique_ptr<Form4> form;

    void open(int type, unsigned a, unsigned b)
    {
        random.push(numbersFor(type, a, b));
        form = std::make_unique<Form4>(random);
        form->load();
        form->present();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QStringList captions() const
    {
        return {form->command(0)->text(), form->command(1)->text(), form->command(2)->text()};
    }
    QString feedback() const { return form->label("Label3")->text(); }
};

TEST_F(ProductChoice, ButtonsFollowTheQuestionType)
{
    const struct
    {
        int type;
        unsigned a, b;
        QStringList captions;
        // Index into captions of the true product p. For type 4, 8×5=40 gives p = 0.04, and the
        // buttons show 100p, p and 10p, so right is 1.
        int right;
    } cases[] = {
        {0, 9, 9, {"8.1", "0.81", "0.081"}, 1},
        {1, 23, 45, {"103.5", "0.1035", "1.035"}, 2},
        {2, 45, 120, {"5.4", "540", "0.54"}, 0},
        {3, 7, 305, {"21.35", "213.5", "2.135"}, 0},
        {4, 8, 5, {"4", "0.04", "0.4"}, 1},
        {5, 12, 34, {"0.408", "408", "40.8"}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        for (int pressed = 0; pressed < 3; ++pressed) {
            open(c.type, c.a, c.b);
            EXPECT_EQ(captions(), c.captions);
            click(form->command(pressed));
            EXPECT_EQ(form->scoreBoard().rightAnswers(), pressed == c.right ? 1u : 0u) << "button " << pressed;
            EXPECT_EQ(form->scoreBoard().wrongAnswers(), pressed == c.right ? 0u : 1u) << "button " << pressed;
            // The wrong-answer message must quote the value exactly as the right button shows it.
            EXPECT_EQ(feedback(), pressed == c.right ? kRight
                                                     : qs("أخطأت الاجابة الصحيحة هي  ") + c.captions[c.right]);
            EXPECT_EQ(captions(), c.captions) << "a press changes no caption";
        }
    }
}

TEST_F(ProductChoice, OpensWithTheQuestionOnTheButtonsAndFocusOnTheFirst)
{
    open(1, 23, 45);
    // The design's own caption would still be there had loading not put the products on the
    // buttons.
    EXPECT_FALSE(captions().contains(QStringLiteral("Command1")));
    EXPECT_EQ(form->label("Label1")->text(), qs("إذا علمت ان 23×45=1035"));
    EXPECT_EQ(form->label("Label2")->text(), qs("فإن  2.3×0.45="));
    EXPECT_EQ(form->label("Label6")->text(), qs("عدد الأسئلة :  1"));
    EXPECT_EQ(form->label("Label4")->text(), qs(" عدد الاجابات الصحيحة : 0"));
    EXPECT_EQ(form->label("Label9")->text(), qs("التقدير"));
    EXPECT_EQ(QApplication::focusWidget(), form->command(0));
    press(form.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->command(1));
    press(form.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->command(2));
}

TEST_F(ProductChoice, EnterAndSpacePressTheFocusedButton)
{
    open(1, 23, 45);
    press(form.get(), Qt::Key_Return);
    EXPECT_EQ(form->scoreBoard().wrongAnswers(), 1u) << "Enter presses the focused Command1, as a click does";
    form->command(2)->setFocus();
    press(form.get(), Qt::Key_Space);
    // Command3 holds 1.035, the true product of 2.3×0.45, so this press counts as right.
    EXPECT_EQ(form->scoreBoard().rightAnswers(), 1u);
    EXPECT_EQ(feedback(), kRight);
}

TEST_F(ProductChoice, ShiftedValuesAreShownExactly)
{
    // p/10 with four places, and 100p as a whole number.
    open(1, 23, 45);
    EXPECT_EQ(form->command(1)->text(), QStringLiteral("0.1035"));
    open(2, 45, 120);
    EXPECT_EQ(form->command(1)->text(), QStringLiteral("540"));
    // 99×9.9 is 980.1; the other two buttons show a hundredth of it and ten times it.
    open(5, 99, 99);
    EXPECT_EQ(captions(), (QStringList{"9.801", "9801", "980.1"}));
}

} // namespace
} // namespace kelumo::testing
