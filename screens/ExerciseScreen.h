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
// Timer1, the home label and Esc, the control that takes the answer and
// what the screen says to the pupil's screen reader.
class ExerciseScreen : public Screen
{
    Q_OBJECT

public:
    static constexpr int kPauseMilliseconds = 2500;

    // F2 says the counters and the grade.
    static constexpr Qt::Key kScoreKey = Qt::Key_F2;

    ExerciseScreen(const WindowDesign &design, std::span<const Control> controls, const char *homeLabel,
                   const char *answerControl, RandomSource &random, double scale);
    ~ExerciseScreen() override;

    void load() override;

    // The end of the answer pause: the Timer event of Timer1.
    void timer1Timer();

    const Question &question() const { return *m_question; }
    const ScoreBoard &scoreBoard() const { return *m_score; }
    QTimer &timer1() { return m_timer1; }

signals:
    void homeRequested();
    // A line was said to the pupil's screen reader, by the screen that
    // shows, never by a hidden one: the question each time the screen is
    // shown, once it is the active window; the verdict with the grade after
    // each answer; the next question after the pause; the counters and the
    // grade on F2.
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

    // What the answer controls offer, in reading order, where they show
    // numbers of their own: said with the question.
    virtual QStringList offeredAnswers() const { return {}; }

    void layOutTopRow();
    // The question as the screen reader says it, with what is offered.
    QString spokenQuestion() const;
    // The counters and the grade, in reading order.
    QString spokenScore() const;
    void say(const QString &text);

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // Hands a judged answer to the score board and starts the pause.
    void answer(bool right);

    std::optional<Question> m_question;

private:
    class LabelText;
    class TimerPause;

    void sayQuestionOnceActive();

    const char *m_homeLabel;
    const char *m_answerControl;
    RandomSource &m_random;
    QTimer m_timer1{this};
    std::unique_ptr<LabelText> m_feedback, m_rightCounter, m_wrongCounter, m_questionCounter, m_grade;
    std::unique_ptr<TimerPause> m_pause;
    std::unique_ptr<ScoreBoard> m_score;
    bool m_sayQuestionWhenActive = false;
};

} // namespace kelumo
