#include "screens/Form2.h"

#include "screens/Label.h"

#include <QtGui/QValidator>
#include <QtWidgets/QLineEdit>

namespace kelumo {

namespace {

constexpr WindowDesign kWindow = {"اكتب العلامة العشرية لناتج الضرب", 12000, 9000, 0x000000, true};

constexpr Control kControls[] = {
    // kind, name, left, top, width, height, caption, colour, points, alignment, right to left
    {Kind::Label, "Label1", 4943, 2400, 2115, 855, "Label1", 0x00FFFF, 36, Align::Centre, true},
    {Kind::Label, "Label2", 4943, 3480, 2115, 855, "Label2", 0xC000C0, 36, Align::Centre, true},
    {Kind::TextBox, "Text1", 4793, 4560, 2415, 855, "", 0xFF0000, 26.25, Align::Centre, true},
    {Kind::Label, "Label3", 4943, 6120, 2115, 855, "Label3", 0xFFC080, 36, Align::Centre, true},
    {Kind::Label, "Label4", 8640, 480, 2970, 375, " عدد الاجابات الصحيحة : 0", 0xC0FFFF, 15.75, Align::Right, true},
    {Kind::Label, "Label5", 5160, 480, 2805, 375, "عدد الاجابات الخاطئة :  0", 0xC0FFFF, 15.75, Align::Right, true},
    {Kind::Label, "Label6", 3120, 480, 1200, 375, "عدد الاسئلة", 0xC0FFFF, 15.75, Align::Right, true},
    {Kind::Label, "Label9", 1320, 480, 675, 375, "التقدير", 0xC0FFFF, 15.75, Align::Right, true},
    {Kind::ClickableLabel, "Label7", 720, 8280, 945, 420, "الواجهة", 0xFFC0C0, 18, Align::Centre, true},
};

// The answer box holds one line: a text pasted or dropped into it comes in
// without its line breaks, whichever way it arrives.
class OneLine final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &position) const override
    {
        for (qsizetype i = input.size(); i-- > 0;) {
            if (isLineBreak(input.at(i))) {
                input.remove(i, 1);
                if (i < position)
                    --position;
            }
        }
        return Acceptable;
    }

private:
    static bool isLineBreak(QChar c)
    {
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case u'\v':
        case u'\f':
        case 0x0085:
        case 0x2028:
        case 0x2029: return true;
        default: return false;
        }
    }
};

} // namespace

const WindowDesign &Form2::windowDesign()
{
    return kWindow;
}

std::span<const Control> Form2::controls()
{
    return kControls;
}

Form2::Form2(RandomSource &random, double scale)
    : ExerciseScreen(kWindow, kControls, "Label7", random, scale)
    , m_text1(findChild<QLineEdit *>(QStringLiteral("Text1")))
{
    setObjectName(QStringLiteral("Form2"));
    m_text1->setAccessibleName(QString::fromUtf8("ناتج الضرب"));
    m_text1->setValidator(new OneLine(m_text1));
    m_text1->setFocus();
}

void Form2::showQuestion()
{
    m_question = drawQuestion();
    label("Label1")->setCaption(QString::fromStdString(m_question->premiseText()));
    label("Label2")->setCaption(QString::fromStdString(m_question->questionText()));
}

void Form2::resetAnswer()
{
    // Unlike clear(), setText() also empties the undo history: Ctrl+Z brings
    // no earlier answer back, and a pasted text is not kept after the pause.
    m_text1->setText(QString());
}

void Form2::keyPress(int character)
{
    // Enter answers from the box; on the home label it takes the pupil home.
    if (character == 13 && (!focusWidget() || focusWidget() == m_text1))
        judge();
    ExerciseScreen::keyPress(character);
}

void Form2::judge()
{
    // Reading stops where the number ends, so the text is read in place.
    const QString text = m_text1->text();
    const auto typed = readNumber(text);
    answer(typed == m_question->product());
}

} // namespace kelumo
