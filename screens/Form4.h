#pragma once

#include "screens/ExerciseScreen.h"

#include <array>

class QPushButton;

namespace kelumo {

// The product choice exercise: the pupil presses the button with the product.
class Form4 : public ExerciseScreen
{
    Q_OBJECT

public:
    Form4(RandomSource &random, double scale = kFitToDesktop);

    // The design this screen is built from.
    static const WindowDesign &windowDesign();
    static std::span<const Control> controls();

    // Command1 (right), Command2 (middle), Command3 (left).
    QPushButton *command(int index) const { return m_commands.at(static_cast<std::size_t>(index)); }

    // The values offered on the three buttons for a question.
    static std::array<DecimalNumber, 3> offeredValues(const Question &question);

protected:
    void showQuestion() override;
    QStringList offeredAnswers() const override;

private:
    void judge(const QPushButton *pressed);

    std::array<QPushButton *, 3> m_commands;
};

} // namespace kelumo
