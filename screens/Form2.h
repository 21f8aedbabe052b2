#pragma once

#include "screens/ExerciseScreen.h"

class QLineEdit;

namespace kelumo {

// The decimal point exercise: the pupil types the product and presses Enter.
class Form2 : public ExerciseScreen
{
    Q_OBJECT

public:
    Form2(RandomSource &random, double scale = kFitToDesktop);

    // The design this screen is built from.
    static const WindowDesign &windowDesign();
    static std::span<const Control> controls();

    QLineEdit *text1() const { return m_text1; }

protected:
    void showQuestion() override;
    void resetAnswer() override;
    void keyPress(int character) override;

private:
    void judge();

    QLineEdit *m_text1;
};

} // namespace kelumo
