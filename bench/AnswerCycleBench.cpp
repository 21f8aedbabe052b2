// One answer on an exercise screen, offscreen, as the pupil makes it: the
// answer goes in through the window, the screen judges it, the score board
// writes its lines, and the window is painted again. Then the end of the
// pause: the next question is drawn, written, counted and painted.

#include "app/Application.h"
#include "app/ScreenManager.h"
#include "drill/RandomSource.h"
#include "screens/Form1.h"
#include "screens/Form2.h"
#include "screens/Form3.h"
#include "screens/Form4.h"
#include "screens/Label.h"

#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace kelumo {
namespace {

const char *menuEntry(ScreenId id)
{
    switch (id) {
    case ScreenId::Form2: return "Label2";
    case ScreenId::Form4: return "Label3";
    default: return "Label4";
    }
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The program with its menu shown and one exercise opened from it.
class OpenExercise
{
public:
    explicit OpenExercise(ScreenId id) : m_id(id)
    {
        m_screens.start();
        m_screens.form<Form1>(ScreenId::Form1)->timer1Timer();
        click(m_screens.screen(ScreenId::Form5)->clickableLabel(menuEntry(id)));
        if (!QTest::qWaitForWindowExposed(screen()))
            std::abort();
        QCoreApplication::processEvents();
    }
    ~OpenExercise()
    {
        m_screens.close(m_id);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    ExerciseScreen *screen() const { return m_screens.form<ExerciseScreen>(m_id); }

    // A right answer to the question on the screen, given as the pupil gives it.
    void answer()
    {
        const DecimalNumber product = screen()->question().product();
        switch (m_id) {
        case ScreenId::Form2: {
            auto *form = static_cast<Form2 *>(screen());
            form->text1()->setText(QString::fromStdString(product.toText()));
            QTest::keyClick(form->windowHandle(), Qt::Key_Return);
            break;
        }
        case ScreenId::Form4: {
            auto *form = static_cast<Form4 *>(screen());
            const QString caption = QString::fromStdString(product.toText());
            for (int i = 0; i < 3; ++i) {
                if (form->command(i)->text() == caption)
                    click(form->command(i));
            }
            break;
        }
        default: {
            auto *form = static_cast<Form3 *>(screen());
            click(form->clickableLabel(form->truthMarker() == 't' ? "Label7" : "Label8"));
            break;
        }
        }
    }

    // Paints the window now, as the event loop would for the changes made.
    void paint() { screen()->repaint(); }

private:
    ScreenId m_id;
    ClockSeededRandom m_random;
    ScreenManager m_screens{m_random};
};

// From the answer to the painted verdict: what the pupil waits for.
void BM_Answer(benchmark::State &state, ScreenId id)
{
    OpenExercise exercise(id);
    for (auto _ : state) {
        exercise.answer();
        exercise.paint();
        state.PauseTiming();
        exercise.screen()->timer1Timer();
        exercise.paint();
        state.ResumeTiming();
    }
    if (exercise.screen()->scoreBoard().rightAnswers() != state.iterations())
        state.SkipWithError("an answer was not judged right");
}

// The end of the pause: the next question drawn, written, counted, painted.
void BM_PauseEnd(benchmark::State &state, ScreenId id)
{
    OpenExercise exercise(id);
    for (auto _ : state) {
        state.PauseTiming();
        exercise.answer();
        exercise.paint();
        state.ResumeTiming();
        exercise.screen()->timer1Timer();
        exercise.paint();
    }
}

// Both together: one whole question of the exercise.
void BM_AnswerCycle(benchmark::State &state, ScreenId id)
{
    OpenExercise exercise(id);
    for (auto _ : state) {
        exercise.answer();
        exercise.paint();
        exercise.screen()->timer1Timer();
        exercise.paint();
    }
    if (exercise.screen()->scoreBoard().rightAnswers() != state.iterations())
        state.SkipWithError("an answer was not judged right");
}

BENCHMARK_CAPTURE(BM_Answer, decimal_point, ScreenId::Form2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Answer, product_choice, ScreenId::Form4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Answer, true_or_false, ScreenId::Form3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PauseEnd, decimal_point, ScreenId::Form2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PauseEnd, product_choice, ScreenId::Form4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PauseEnd, true_or_false, ScreenId::Form3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnswerCycle, decimal_point, ScreenId::Form2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnswerCycle, product_choice, ScreenId::Form4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnswerCycle, true_or_false, ScreenId::Form3)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kelumo

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform says for every shown window that it cannot raise it.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message != QLatin1String("This plugin does not support raise()"))
        qtHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    qtHandler = qInstallMessageHandler(quietHandler);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static char *qtArgv[] = {argv[0], nullptr};
    static int qtArgc = 1;
    QApplication application(qtArgc, qtArgv);
    kelumo::setUpApplication(application);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
