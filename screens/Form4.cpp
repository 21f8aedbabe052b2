/*
 * Runs an exercise in which the pupil picks the product from three buttons. showQuestion draws a
 * question, and offeredValues uses its type to choose a row of kButtons, which says how far the
 * decimal point is moved on each button. The results become the button captions. A press leads to
 * judge, which reads the number back from the caption, so the captions are the only record of what
 * was offered.
 */
#include "screens/Form4.h"

#include "screens/Label.h"

#include <QtWidgets/QPushButton>

namespace kelumo {

namespace {

constexpr WindowDesign kWindow = {"اختر ناتج الضرب الصحيح", 12000, 9000, 0x000000, true};

// All three buttons start with the caption "Command1"; showQuestion replaces it with a value.
constexpr Control kControls[] = {
    // kind, name, left, top, width, height, caption, colour, points, alignment, right to left
    {Kind::Label, "Label1", 4943, 2400, 2115, 855, "Label1", 0x00FFFF, 36, Align::Centre, true},
    {Kind::Label, "Label2", 4943, 3480, 2115, 855, "Label2", 0xC000C0, 36, Align::Centre, true},
    {Kind::Button, "Command1", 8040, 4680, 2295, 1335, "Command1", 0xFFE0C0, 26.25, Align::Centre, true},
    {Kind::Button, "Command2", 4560, 4680, 2295, 1335, "Command1", 0xFFE0C0, 26.25, Align::Centre, true},
    {Kind::Button, "Command3", 1200, 4680, 2295, 1335, "Command1", 0xFFE0C0, 26.25, Align::Centre, true},
    {Kind::Label, "Label3", 4943, 6120, 2115, 855, "Label3", 0xFFC080, 36, Align::Centre, true},
    {Kind::Label, "Label4", 8640, 480, 2970, 375, " عدد الاجابات الصحيحة : 0", 0xC0FFFF, 15.75, Align::Right, true},
    {Kind::Label, "Label5", 4920, 480, 2805, 375, "عدد الاجابات الخاطئة :  0", 0xC0FFFF, 15.75, Align::Right, true},
    {Kind::Label, "Label6", 3000, 480, 1200, 375, "عدد الاسئلة", 0xC0FFFF, 15.75, Align::Right, true},
    {Kind::Label, "Label9", 1320, 480, 675, 375, "التقدير", 0xC0FFFF, 15.75, Align::Right, true},
    {Kind::ClickableLabel, "Label7", 240, 8160, 945, 420, "الواجهة", 0xFFC0C0, 18, Align::Centre, true},
};

// P is the product itself; the others are the product multiplied or divided by 10 or 100. Rows of
// kButtons follow the numeric order of the question types, and each must hold P exactly once, or a
// question would have no right button or several. In the six rows P falls twice on each button.
enum class Offer { P, TenP, HundredP, TenthP, HundredthP };

// Command1, Command2, Command3 for each question type.
constexpr Offer kButtons[kQuestionTypes][3] = {
    {Offer::TenP, Offer::P, Offer::TenthP},
    {Offer::HundredP, Offer::TenthP, Offer::P},
    {Offer::P, Offer::HundredP, Offer::TenthP},
    {Offer::P, Offer::TenP, Offer::TenthP},
    {Offer::HundredP, Offer::P, Offer::TenP},
    {Offer::HundredthP, Offer::TenP, Offer::P},
};

DecimalNumber valueOf(Offer offer, DecimalNumber p)
{
    switch (offer) {
    case Offer::P: return p;
    case Offer::TenP: return p.times10();
    case Offer::HundredP: return p.times100();
    case Offer::TenthP: return p.dividedBy10();
    case Offer::HundredthP: return p.dividedBy100();
    }
    // Reached only by a value outside the enumeration; every named offer has returned above.
    return p;
}

} // namespace

const WindowDesign &Form4::windowDesign()
{
    return kWindow;
}

std::span<const Control> Form4::controls()
{
    return kControls;
}

// The base class is constructed before m_commands, so the buttons can be looked up by name. A name
// that differs from the table gives a null pointer, which showQuestion would then dereference.
Form4::Form4(RandomSource &random, double scale)
    : ExerciseScreen(kWindow, kControls, "Label7", "Command1", random, scale)
    , m_commands{findChild<QPushButton *>(QStringLiteral("Command1")),
                 findChild<QPushButton *>(QStringLiteral("Command2")),
                 findChild<QPushButton *>(QStringLiteral("Command3"))}
{
    setObjectName(QStringLiteral("Form4"));
    for (QPushButton *button : m_commands)
        connect(button, &QPushButton::clicked, this, [this, button] { judge(button); });
}

// For the first question type and a product of 2.4, the row TenP, P, TenthP gives 24, 2.4 and
// 0.24, in the order Command1 to Command3.
std::array<DecimalNumber, 3> Form4::offeredValues(const Question &question)
{
    const auto &row = kButtons[static_cast<int>(question.type())];
    const DecimalNumber p = question.product();
    return {valueOf(row[0], p), valueOf(row[1], p), valueOf(row[2], p)};
}

void Form4::showQuestion()
{
    m_question = drawQuestion();
    const auto values = offeredValues(*m_question);
    for (std::size_t i = 0; i < m_commands.size(); ++i)
        m_commands[i]->setText(QString::fromStdString(values[i].toText()));
    label("Label1")->setCaption(QString::fromStdString(m_question->premiseText()));
    label("Label2")->setCaption(QString::fromStdString(m_question->questionText()));
}

// Reads the captions rather than computing the values again, so the list matches what the buttons
// show at that moment.
QStringList Form4::offeredAnswers() const
{
    QStringList offered;
    for (const QPushButton *button : m_commands)
        offered << button->text();
    return offered;
}

void Form4::judge(const QPushButton *pressed)
{
    const QString caption = pressed->text();
    // This relies on readNumber turning the output of toText back into an equal number; if the two
    // formats drift apart, the right button is judged wrong.
    const auto value = readNumber(caption);
    answer(value == m_question->product());
}

} // namespace kelumo
