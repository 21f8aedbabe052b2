#include "screens/ExerciseScreen.h"

#include "drill/QuestionGenerator.h"
#include "screens/Accessibility.h"
#include "screens/Label.h"

#include <QtGui/QKeyEvent>

#include <algorithm>
#include <array>

namespace kelumo {

class ExerciseScreen::LabelText final : public TextRole
{
public:
    explicit LabelText(Label *label) : m_label(*label) {}

    void setText(std::string_view text) override
    {
        m_label.setCaption(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    void setShown(bool shown) override
    {
        const bool was = !m_label.isHidden();
        m_label.setVisible(shown);
        if (shown != was)
            reportShown(m_label, shown);
    }

private:
    Label &m_label;
};

class ExerciseScreen::TimerPause final : public PauseRole
{
public:
    explicit TimerPause(QTimer &timer) : m_timer(timer) {}

    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }

private:
    QTimer &m_timer;
};

ExerciseScreen::ExerciseScreen(const WindowDesign &design, std::span<const Control> controls,
                               const char *homeLabel, const char *answerControl, RandomSource &random,
                               double scale)
    : Screen(design, controls, scale)
    , m_homeLabel(homeLabel)
    , m_answerControl(answerControl)
    , m_random(random)
    , m_feedback(std::make_unique<LabelText>(label("Label3")))
    , m_rightCounter(std::make_unique<LabelText>(label("Label4")))
    , m_wrongCounter(std::make_unique<LabelText>(label("Label5")))
    , m_questionCounter(std::make_unique<LabelText>(label("Label6")))
    , m_grade(std::make_unique<LabelText>(label("Label9")))
    , m_pause(std::make_unique<TimerPause>(m_timer1))
{
    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setInterval(kPauseMilliseconds);
    m_timer1.setTimerType(Qt::PreciseTimer);
    m_timer1.setSingleShot(true);
    connect(&m_timer1, &QTimer::timeout, this, &ExerciseScreen::timer1Timer);

    label("Label3")->hide();
    for (const char *counter : {"Label4", "Label5", "Label6", "Label9"})
        connect(label(counter), &Label::captionChanged, this, &ExerciseScreen::layOutTopRow);
    connect(clickableLabel(homeLabel), &ClickableLabel::clicked, this, &ExerciseScreen::homeRequested);

    m_score = std::make_unique<ScoreBoard>(ScoreControls{*m_feedback, *m_rightCounter, *m_wrongCounter,
                                                         *m_questionCounter, *m_grade, *m_pause});
}

ExerciseScreen::~ExerciseScreen() = default;

void ExerciseScreen::load()
{
    setKeyPreview(true);
    showQuestion();
    m_score->countQuestion();
}

// Each time the screen is shown, from the menu, the keyboard is on the
// control that takes the answer and the question is said, once the screen
// is the active window and everything that tells of it is out: a screen
// reader reads the focused control as the window comes, but may miss it
// when a key opened the window (Orca 48 takes the key in after the window
// came, and the focus for one it had already). The question is said by the
// screen alone, never also as a description of its controls, which a
// screen reader would read with the control as well.
void ExerciseScreen::showEvent(QShowEvent *event)
{
    Screen::showEvent(event);
    if (event->spontaneous())
        return;
    if (QWidget *answer = findChild<QWidget *>(QLatin1String(m_answerControl), Qt::FindDirectChildrenOnly))
        answer->setFocus(Qt::OtherFocusReason);
    m_sayQuestionWhenActive = true;
    if (isActiveWindow())
        sayQuestionOnceActive();
}

void ExerciseScreen::changeEvent(QEvent *event)
{
    Screen::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        sayQuestionOnceActive();
}

void ExerciseScreen::sayQuestionOnceActive()
{
    if (!m_sayQuestionWhenActive)
        return;
    m_sayQuestionWhenActive = false;
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            say(spokenQuestion());
    });
}

void ExerciseScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == kScoreKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            say(spokenScore());
        return;
    }
    Screen::keyPressEvent(event);
}

// A pause that ends while the screen is hidden draws the next question
// there without a word: it is said when the screen shows again.
void ExerciseScreen::timer1Timer()
{
    m_score->hideFeedback();
    resetAnswer();
    setKeyPreview(true);
    showQuestion();
    m_score->countQuestion();
    m_score->stopPause();
    if (isVisible() && !m_sayQuestionWhenActive)
        say(spokenQuestion());
}

QString ExerciseScreen::spokenQuestion() const
{
    QStringList lines;
    for (const char *name : {"Label1", "Label2"}) {
        if (const Label *line = label(name); line && !line->text().isEmpty())
            lines << readApart(line->text());
    }
    QString question = lines.join(QLatin1Char(' '));
    for (const QString &offered : offeredAnswers())
        question += QLatin1Char('\n') + offered;
    return question;
}

QString ExerciseScreen::spokenScore() const
{
    QStringList lines;
    for (const char *name : {"Label4", "Label5", "Label6", "Label9"})
        lines << label(name)->text();
    return lines.join(QLatin1Char('\n'));
}

Question ExerciseScreen::drawQuestion()
{
    return QuestionGenerator(m_random).draw();
}

void ExerciseScreen::layOutTopRow()
{
    // Right to left: right answers, wrong answers, questions, grade. Each
    // keeps its design place while the row has room; a longer text pushes
    // its neighbours to the left, and a row too long for the window is set
    // smaller.
    const std::array<Label *, 4> row = {label("Label4"), label("Label5"), label("Label6"), label("Label9")};
    const int gap = px(120);
    const int margin = px(60);
    const int room = width() - 2 * margin - gap * int(row.size() - 1);
    // Text widths do not follow the font size exactly (sizes are whole
    // pixels), so the row is set smaller again until it fits.
    double factor = 1.0;
    int natural = 0;
    for (int tries = 0; tries < 8; ++tries) {
        natural = 0;
        for (Label *l : row) {
            l->setFontScale(factor);
            natural += l->width();
        }
        if (natural <= room)
            break;
        factor *= double(room) / natural;
    }
    int limit = width() - margin;
    for (Label *l : row) {
        const int right = std::min(l->x() + l->width(), limit);
        l->move(right - l->width(), l->y());
        limit = l->x() - gap;
    }
    if (const int overflow = margin - row.back()->x(); overflow > 0) {
        for (Label *l : row)
            l->move(l->x() + overflow, l->y());
    }
}

std::optional<DecimalNumber> ExerciseScreen::readNumber(const QString &text)
{
    return DecimalNumber::read(
        std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())));
}

void ExerciseScreen::answer(bool right)
{
    if (right)
        m_score->recordRight();
    else
        m_score->recordWrong(m_question->product());
    m_score->showGrade();
    m_score->startPause();
    say(label("Label3")->text() + QLatin1Char('\n') + label("Label9")->text());
}

void ExerciseScreen::say(const QString &text)
{
    if (!isVisible())
        return;
    announce(*this, text);
    emit announced(text);
}

} // namespace kelumo
