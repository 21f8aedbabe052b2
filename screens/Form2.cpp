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

// The digits of the Arabic keyboards, Arabic-Indic (U+0660 to U+0669) and
// Eastern Arabic-Indic (U+06F0 to U+06F9), and the Arabic decimal separator
// (U+066B) are the digits and the point of the answer as well: an Arabic
// on-screen keyboard types them, and its pupil's right answer is right.
char16_t answerCharacter(char16_t c)
{
    if (c >= 0x0660 && c <= 0x0669)
        return char16_t(u'0' + (c - 0x0660));
    if (c >= 0x06F0 && c <= 0x06F9)
        return char16_t(u'0' + (c - 0x06F0));
    if (c == 0x066B)
        return u'.';
    return c;
}

bool isAnswerCharacter(int character)
{
    const auto c = answerCharacter(static_cast<char16_t>(character));
    return character > 0 && character <= 0xFFFF && ((c >= u'0' && c <= u'9') || c == u'.');
}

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
    : ExerciseScreen(kWindow, kControls, "Label7", "Text1", random, scale)
    , m_text1(findChild<QLineEdit *>(QStringLiteral("Text1")))
{
    setObjectName(QStringLiteral("Form2"));
    m_text1->setAccessibleName(QString::fromUtf8("ناتج الضرب"));
    m_text1->setValidator(new OneLine(m_text1));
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
    // Whatever the pupil types goes into the box: a digit or a point typed
    // while the home label has the keyboard takes it back to the box, which
    // then gets the key.
    if (isAnswerCharacter(character) && focusWidget() != m_text1)
        m_text1->setFocus(Qt::OtherFocusReason);
    ExerciseScreen::keyPress(character);
}

void Form2::judge()
{
    // Reading stops where the number ends, so the text is read in place.
    QString text = m_text1->text();
    for (QChar &c : text)
        c = QChar(answerCharacter(c.unicode()));
    const auto typed = readNumber(text);
    answer(typed == m_question->product());
}

} // namespace kelumo
