#pragma once

#include "drill/Question.h"
#include "drill/ScoreBoard.h"
#include "screens/Screen.h"

#include <QtCore/QTimer>

#include <memory>
#include <optional>

namespace kelumo {

class QuestionGenerator;
class RandomSource;

// What every exercise screen shares: its question, its score board with the
// feedback line, the counters and the grade word, the answer pause on
// Timer1, the home label and Esc.
class ExerciseScreen : public Screen
{
    Q_OBJECT

public:
    static constexpr int kPauseMilliseconds = 2500;

    ExerciseScreen(const WindowDesign &design, std::span<const Control> controls, const char *homeLabel,
                   RandomSource &random, double scale);
    ~ExerciseScreen() override;

    void load() override;

    // The end of the answer pause: the Timer event of Timer1.
    void timer1Timer();

    const Question &question() const { return *m_question; }
    const ScoreBoard &scoreBoard() const { return *m_score; }
    QTimer &timer1() { return m_timer1; }

signals:
    void homeRequested();
    // A line was said to the pupil's screen reader: the question when the
    // screen first becomes the active window, the verdict with the grade
    // after each answer, the next question after the pause.
    void announced(const QString &text);

protected:
    // Draws a question and writes the screen's texts for it.
    virtual void showQuestion() = 0;
    // The screen's own reset at the end of a pause, before the next question.
    virtual void resetAnswer() {}

    Question drawQuestion();
    // Reads the number at the start of a shown text, in place.
    static std::optional<DecimalNumber> readNumber(const QString &text);
    RandomSource &random() { return m_random; }

    void layOutTopRow();
    void describeAnswers(const QString &question);
    // The question as the screen reader says it.
    QString spokenQuestion() const;
    void say(const QString &text);

    void changeEvent(QEvent *event) override;


    // Hands a judged answer to the score board and starts the pause.
    void answer(bool right);

    std::optional<Question> m_question;

private:
    class LabelText;
    class TimerPause;

    const char *m_homeLabel;
    RandomSource &m_random;
    QTimer m_timer1{this};
    std::unique_ptr<LabelText> m_feedback, m_rightCounter, m_wrongCounter, m_questionCounter, m_grade;
    std::unique_ptr<TimerPause> m_pause;
    std::unique_ptr<ScoreBoard> m_score;
    bool m_sayQuestionWhenActive = false;
};

} // namespace kelumo
