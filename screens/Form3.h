#pragma once

#include "screens/ExerciseScreen.h"

namespace kelumo {

// The true or false exercise: the pupil judges a complete statement.
class Form3 : public ExerciseScreen
{
    Q_OBJECT

public:
    Form3(RandomSource &random, double scale = kFitToDesktop);

    // The design this screen is built from.
    static const WindowDesign &windowDesign();
    static std::span<const Control> controls();

    // The value shown at the end of the statement, and whether it is the
    // product: "t" or "f".
    DecimalNumber shownValue() const { return m_shown; }
    char truthMarker() const { return m_marker; }

protected:
    void showQuestion() override;

private:
    void judge(char rightLetter);

    DecimalNumber m_shown;
    char m_marker = 0;
};

} // namespace kelumo
