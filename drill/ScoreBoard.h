#pragma once

#include "drill/DecimalNumber.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kelumo {

// A line of text on the screen that the score board writes and shows.
class TextRole
{
public:
    virtual ~TextRole() = default;
    virtual void setText(std::string_view text) = 0;
    virtual void setShown(bool shown) = 0;
};

// The answer pause: one timer event after each start, the screens' pause
// (ExerciseScreen::kPauseMilliseconds) later.
class PauseRole
{
public:
    virtual ~PauseRole() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The controls of one exercise screen that the score board works on.
struct ScoreControls
{
    TextRole &feedback;        // Label3
    TextRole &rightCounter;    // Label4
    TextRole &wrongCounter;    // Label5
    TextRole &questionCounter; // Label6
    TextRole &grade;           // Label9
    PauseRole &pause;          // Timer1
};

// The score of one exercise screen's run: counts questions and answers,
// writes the feedback line, the counters and the grade word, and runs the
// answer pause.
class ScoreBoard
{
public:
    explicit ScoreBoard(const ScoreControls &controls) : m_controls(controls) {}

    void countQuestion();
    void recordRight();
    void recordWrong(DecimalNumber rightProduct);
    void showGrade();
    void startPause();
    void hideFeedback();
    void stopPause();

    std::uint32_t questionsAsked() const { return m_questionsAsked; }
    std::uint32_t rightAnswers() const { return m_rightAnswers; }
    std::uint32_t wrongAnswers() const { return m_wrongAnswers; }

    // 100 * right / asked, to the nearest whole number, halves to even.
    std::uint64_t percentRight() const;
    std::string_view gradeWord() const;

    static std::string_view gradeWordFor(std::uint64_t percent);

private:
    ScoreControls m_controls;
    std::uint32_t m_questionsAsked = 0;
    std::uint32_t m_rightAnswers = 0;
    std::uint32_t m_wrongAnswers = 0;
};

} // namespace kelumo
