/*
 * Builds the menu and turns clicks on its four labels into signals. It opens no screen and keeps
 * no state of its own: each click is passed straight on, and the receiver decides what follows.
 * The ovals are connected to nothing here, so only the text inside them makes a choice.
 */
#include "screens/Form5.h"

#include "screens/Label.h"

namespace kelumo {

namespace {

// The lefts in the table depend on the 12000: Shape1 has its centre at 3833 + 4335 / 2, about
// 6000, which is half of it.
constexpr WindowDesign kWindow = {"Kelumo", 12000, 9000, 0x000000, true};

// The title is anchored at its centre: the design centres it in the window.
constexpr Control kControls[] = {
    // kind, name, left, top, width, height, caption, colour, points, alignment, right to left
    {Kind::Label, "Label1", 3443, 360, 5115, 855, "Kelumo", 0xC0FFFF, 36, Align::Centre, true},
    {Kind::Oval, "Shape1", 3833, 2280, 4335, 2415, "", 0xFFC080, 0, Align::Centre, false},
    {Kind::ClickableLabel, "Label2", 3900, 3240, 4215, 420, "اكتب العلامة العشرية لناتج الضرب", 0xFF00FF, 18, Align::Centre, true},
    {Kind::Oval, "Shape2", 600, 5280, 4335, 2415, "", 0xFFC080, 0, Align::Centre, false},
    {Kind::Oval, "Shape3", 7080, 5280, 4335, 2415, "", 0xFFC080, 0, Align::Centre, false},
    {Kind::ClickableLabel, "Label3", 7800, 6240, 3195, 420, "اختر ناتج الضرب الصحيح", 0xFF00FF, 18, Align::Centre, true},
    {Kind::ClickableLabel, "Label4", 960, 6240, 3645, 420, "اختر علامة صح و علامة خطأ", 0xFF00FF, 18, Align::Centre, true},
    {Kind::ClickableLabel, "Label7", 705, 8280, 735, 420, "خروج", 0xFFC0C0, 18, Align::Centre, true},
};

} // namespace

const WindowDesign &Form5::windowDesign()
{
    return kWindow;
}

std::span<const Control> Form5::controls()
{
    return kControls;
}

Form5::Form5(double scale)
    : Screen(kWindow, kControls, scale)
{
    setObjectName(QStringLiteral("Form5"));
    // The labels are found by name, so a renamed table entry must be renamed here too. The
    // captions of Label2, Label3 and Label4 repeat the window titles of the exercises they lead
    // to.
    connect(clickableLabel("Label2"), &ClickableLabel::clicked, this, &Form5::decimalPointChosen);
    connect(clickableLabel("Label3"), &ClickableLabel::clicked, this, &Form5::productChoiceChosen);
    connect(clickableLabel("Label4"), &ClickableLabel::clicked, this, &Form5::trueOrFalseChosen);
    connect(clickableLabel("Label7"), &ClickableLabel::clicked, this, &Form5::closeRequested);
}

} // namespace kelumo
