/*
 * Runs an exercise in which the pupil judges whether a displayed product is right. showQuestion
 * draws a question, picks a value that is the product or ten times too large or too small, and
 * records the truth in m_marker. A click on Label7 or Label8 calls judge, which compares its
 * letter with that marker and passes the result to answer(). The marker must therefore be renewed
 * with every statement shown.
 */
#include "screens/Form3.h"

#include "drill/RandomSource.h"
#include "screens/Label.h"

namespace kelumo {

namespace {

constexpr WindowDesign kWindow = {"اختر علامة صح و علامة خطأ", 12000, 9000, 0x000000, true};

constexpr Control kControls[] = {
    // kind, name, left, top, width, height, caption, colour, points, alignment, right to left
    {Kind::Label, "Label1", 5190, 2400, 1575, 615, "Label1", 0x00FFFF, 26.25, Align::Centre, true},
    {Kind::Label, "Label2", 5295, 3480, 1425, 555, "Label2", 0xC000C0, 24, Align::Centre, true},
    {Kind::ClickableLabel, "Label7", 6690, 4680, 975, 855, "صح", 0xFFC080, 36, Align::Centre, true},
    {Kind::ClickableLabel, "Label8", 3120, 4680, 945, 855, "خطأ", 0xFFC080, 36, Align::Centre, true},
    {Kind::Label, "Label3", 4943, 6120, 2115, 855, "Label3", 0xFFC080, 36, Align::Centre, true},
    {Kind::Label, "Label4", 8640, 480, 2970, 375, " عدد الاجابات الصحيحة : 0", 0xC0FFFF, 15.75, Align::Right, true},
    {Kind::Label, "Label5", 5160, 480, 2805, 375, "عدد الاجابات الخاطئة :  0", 0xC0FFFF, 15.75, Align::Right, true},
    {Kind::Label, "Label6", 3120, 480, 1200, 375, "عدد الاسئلة", 0xC0FFFF, 15.75, Align::Right, true},
    {Kind::Label, "Label9", 1440, 480, 675, 375, "التقدير", 0xC0FFFF, 15.75, Align::Right, true},
    {Kind::ClickableLabel, "Label11", 360, 8280, 945, 420, "الواجهة", 0xFFC0C0, 18, Align::Centre, true},
};

constexpr const char *kInstruction = "اختر صح او خطأ لتحصل على عبارة صحيحة مما يلي :";

} // namespace

const WindowDesign &Form3::windowDesign()
{
    return kWindow;
}

std::span<const Control> Form3::controls()
{
    return kControls;
}

Form3::Form3(RandomSource &random, double scale)
    : ExerciseScreen(kWindow, kControls, "Label11", "Label7", random, scale)
{
    setObjectName(QStringLiteral("Form3"));
    // The letters passed here must be the ones showQuestion stores in m_marker.
    connect(clickableLabel("Label7"), &ClickableLabel::clicked, this, [this] { judge('t'); });
    connect(clickableLabel("Label8"), &ClickableLabel::clicked, this, [this] { judge('f'); });
}

void Form3::showQuestion()
{
    m_question = drawQuestion();
    const DecimalNumber p = m_question->product();
    // The cast cuts off the fraction, so a draw from 0 up to but not including 1 gives 0, 1 or 2:
    // 0.5 becomes 1.5, then 1, and shows ten times the product.
    const auto k = static_cast<int>(random().next() * 3);
    switch (k) {
    case 0: m_shown = p; break;
    case 1: m_shown = p.times10(); break;
    default: m_shown = p.dividedBy10(); break;
    }
    // The marker comes from comparing the values, not from k, so a shown value that equals the
    // product counts as true whichever case made it.
    m_marker = m_shown == p ? 't' : 'f';

    label("Label1")->setCaption(QString::fromUtf8(kInstruction));
    const std::string statement = "إذا علمت أن " + m_question->wholeEquationText() + "فإن"
                                  + m_question->decimalEquationText() + m_shown.toText();
    // Label2 is designed only 1425 wide in a window of 12000; setCaption resizes it around its
    // design centre and shrinks the font if the line is wider than the window.
    label("Label2")->setCaption(QString::fromStdString(statement));
}

void Form3::judge(char rightLetter)
{
    // Before the first question m_marker is 0, which matches neither letter.
    answer(m_marker == rightLetter);
}

} // namespace kelumo
