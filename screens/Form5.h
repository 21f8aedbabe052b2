#pragma once

#include "screens/Screen.h"

namespace kelumo {

// The menu: three exercises and the exit label.
class Form5 : public Screen
{
    Q_OBJECT

public:
    explicit Form5(double scale = kFitToDesktop);

    // The design this screen is built from.
    static const WindowDesign &windowDesign();
    static std::span<const Control> controls();

signals:
    void decimalPointChosen();  // Label2
    void productChoiceChosen(); // Label3
    void trueOrFalseChosen();   // Label4
};

} // namespace kelumo
