#include "screens/ScreenTesting.h"

#include <QtGui/QClipboard>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <malloc.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define KELUMO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELUMO_UNDER_ASAN 1
#endif
#endif
#if defined(KELUMO_UNDER_ASAN)
#include <sanitizer/allocator_interface.h>
#endif

// A simulated pupil works through tens of thousands of questions of the
// three exercises, in many runs of the program, through the screen manager:
// menu clicks, home labels, returns, answers right and wrong, answers during
// the pause. The pupil reads each question off the screen and works out the
// product on paper; the test keeps its own count of every question and
// answer and holds the screens to it. The heap in use must stay flat once
// the program is warm.

namespace kelumo::testing {
namespace {

// Questions for each of the two soaks; fewer under AddressSanitizer, which
// is many times slower and finds leaks by itself. KELUMO_SOAK_QUESTIONS
// overrides.
#if defined(KELUMO_UNDER_ASAN)
constexpr int kDefaultQuestions = 1500;
#else
constexpr int kDefaultQuestions = 12000;
#endif

std::uint64_t soakQuestions()
{
    if (const char *value = std::getenv("KELUMO_SOAK_QUESTIONS"))
        return static_cast<std::uint64_t>(std::max(600, std::atoi(value)));
    return kDefaultQuestions;
}

// Large pastes of the paste soak: five, or KELUMO_SOAK_PASTES, at least
// three, so that the first is followed by more than one.
int soakPastes()
{
    if (const char *value = std::getenv("KELUMO_SOAK_PASTES"))
        return std::max(3, std::atoi(value));
    return 5;
}

// Growth of the heap in use that still counts as flat: a leak of a few dozen
// bytes for each question would pass it several times over, while caches of
// fonts and glyphs, once warm, move by a few tens of kilobytes.
constexpr std::ptrdiff_t kFlat = 256 * 1024;

// Bytes the program holds on the heap.
std::size_t heapInUse()
{
#if defined(KELUMO_UNDER_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
    // The C runtime's heap, block by block: the blocks in use.
    std::size_t used = 0;
    _HEAPINFO entry {};
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY)
            used += entry._size;
    }
    return used;
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The program's random source, seeded once so that a failing soak can be
// run again question for question.
class SeededRandom final : public RandomSource
{
public:
    explicit SeededRandom(std::uint64_t seed) : m_engine(seed) {}
    void reseedFromClock() override {}
    double next() override { return static_cast<double>(m_engine() >> 11) * 0x1.0p-53; }

private:
    std::mt19937_64 m_engine;
};

// A decimal number as the pupil writes it: its digits and its places.
struct Written
{
    std::uint64_t digits = 0;
    int places = 0;

    static std::optional<Written> parse(const QString &text)
    {
        Written w;
        bool point = false;
        if (text.isEmpty())
            return std::nullopt;
        for (const QChar c : text) {
            if (c == u'.' && !point) {
                point = true;
            } else if (c >= u'0' && c <= u'9') {
                w.digits = w.digits * 10 + static_cast<std::uint64_t>(c.unicode() - u'0');
                w.places += point ? 1 : 0;
            } else {
                return std::nullopt;
            }
        }
        return w;
    }

    Written times(Written other) const { return {digits * other.digits, places + other.places}; }
    Written shifted(int tens) const { return {digits, places - tens}; }

    QString text() const
    {
        std::uint64_t d = digits;
        int p = places;
        for (; p < 0; ++p)
            d *= 10;
        for (; p > 0 && d % 10 == 0; --p)
            d /= 10;
        QString s = QString::number(d);
        if (p == 0)
            return s;
        if (s.size() <= p)
            s.prepend(QString(p + 1 - s.size(), u'0'));
        s.insert(s.size() - p, u'.');
        return s;
    }
};

// What the pupil reads off the question line: "… فإن x×y=" and, on the
// true or false exercise, the shown value after the "=".
struct ReadQuestion
{
    Written product;
    QString shown;
};

std::optional<ReadQuestion> readQuestion(const QString &line)
{
    const qsizetype then = line.lastIndexOf(qs("فإن"));
    const qsizetype times = line.indexOf(u'×', then);
    const qsizetype equals = line.indexOf(u'=', times);
    if (then < 0 || times < 0 || equals < 0)
        return std::nullopt;
    const auto x = Written::parse(line.mid(then + 3, times - then - 3).trimmed());
    const auto y = Written::parse(line.mid(times + 1, equals - times - 1));
    if (!x || !y)
        return std::nullopt;
    return ReadQuestion{x->times(*y), line.mid(equals + 1)};
}

// The grade word for the share of right answers, compared with the
// halfway bounds in whole numbers.
QString gradeFor(std::uint64_t right, std::uint64_t asked)
{
    if (200 * right >= 179 * asked)
        return qs("ممتاز");
    if (200 * right >= 159 * asked)
        return qs("جيد جدا");
    if (200 * right >= 139 * asked)
        return qs("جيد");
    if (200 * right >= 119 * asked)
        return qs("مقبول");
    if (200 * right >= 99 * asked)
        return qs("تدرب أكثر");
    return qs("راسب ، لماذا ؟ ");
}

// The pupil's count of one exercise, kept apart from the program's.
struct Tally
{
    std::uint64_t asked = 0;
    std::uint64_t right = 0;
    std::uint64_t wrong = 0;
    std::uint64_t askedAtLastAnswer = 0;
    bool pausing = false;
    QString feedback;
};

struct Totals
{
    std::uint64_t questions = 0;
    std::uint64_t answers = 0;
    std::uint64_t answersDuringPause = 0;
    std::uint64_t pausesEndedWhileHidden = 0;
    std::uint64_t runs = 0;
};

constexpr std::array<ScreenId, 3> kExercises = {ScreenId::Form2, ScreenId::Form4, ScreenId::Form3};

std::size_t slotOf(ScreenId id)
{
    return id == ScreenId::Form2 ? 0 : id == ScreenId::Form4 ? 1 : 2;
}

// One run of the program, from the splash to the close, with the pupil at
// the keyboard and the mouse.
class PupilRun
{
public:
    PupilRun(std::mt19937 &pupil, Totals &totals, std::uint64_t seed)
        : m_pupil(pupil), m_totals(totals), m_random(seed)
    {
    }

    // Heap in use once `warmAt` questions have been shown, and before the close.
    std::size_t heapWhenWarm = 0;
    std::size_t heapBeforeClose = 0;

    // Answers until at least `questions` questions have been shown, then
    // closes the program.
    void play(std::uint64_t questions, std::uint64_t warmAt = 0)
    {
        ++m_totals.runs;
        m_screens.start();
        m_screens.form<Form1>(ScreenId::Form1)->timer1Timer();
        ASSERT_TRUE(m_screens.screen(ScreenId::Form5)->isVisible());
        while (shown() < questions) {
            ASSERT_NO_FATAL_FAILURE(visit(kExercises[chance(3)]));
            if (heapWhenWarm == 0 && shown() >= warmAt)
                heapWhenWarm = heapInUse();
        }
        heapBeforeClose = heapInUse();
        ASSERT_NO_FATAL_FAILURE(close());
    }

private:
    unsigned chance(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(m_pupil); }
    bool oneIn(unsigned n) { return chance(n) == 0; }

    std::uint64_t shown() const { return m_tallies[0].asked + m_tallies[1].asked + m_tallies[2].asked; }
    ExerciseScreen *exercise(ScreenId id) const { return m_screens.form<ExerciseScreen>(id); }

    void clickMenu(ScreenId id)
    {
        Screen *menu = m_screens.screen(ScreenId::Form5);
        ASSERT_TRUE(menu && menu->isVisible());
        const bool first = !m_screens.screen(id);
        click(menu->clickableLabel(menuEntryFor(id)));
        ExerciseScreen *screen = exercise(id);
        ASSERT_TRUE(screen && screen->isVisible());
        ASSERT_FALSE(menu->isVisible());
        if (first) {
            // The pause ends only when the pupil says so, never by the clock.
            screen->timer1().setInterval(24 * 3600 * 1000);
            m_tallies[slotOf(id)].asked = 1;
            ++m_totals.questions;
        }
    }

    void goHome(ScreenId id)
    {
        click(exercise(id)->clickableLabel(homeLabelOf(id)));
        ASSERT_FALSE(exercise(id)->isVisible());
        ASSERT_TRUE(m_screens.screen(ScreenId::Form5)->isVisible());
    }

    void endPause(ScreenId id)
    {
        Tally &tally = m_tallies[slotOf(id)];
        ASSERT_TRUE(tally.pausing);
        ASSERT_TRUE(exercise(id)->timer1().isActive());
        exercise(id)->timer1Timer();
        tally.pausing = false;
        ++tally.asked;
        ++m_totals.questions;
        ASSERT_FALSE(exercise(id)->label("Label3")->isVisible());
        ASSERT_FALSE(exercise(id)->timer1().isActive());
        if (id == ScreenId::Form2) {
            ASSERT_TRUE(m_screens.form<Form2>(id)->text1()->text().isEmpty());
        }
    }

    void visit(ScreenId id)
    {
        Tally &tally = m_tallies[slotOf(id)];
        // A pause left running on the last visit may end while the menu shows.
        if (tally.pausing && m_screens.screen(id) && oneIn(2)) {
            ASSERT_NO_FATAL_FAILURE(endPause(id));
            ++m_totals.pausesEndedWhileHidden;
        }
        ASSERT_NO_FATAL_FAILURE(clickMenu(id));
        ASSERT_NO_FATAL_FAILURE(expectScore(id));

        for (unsigned questions = 1 + chance(12); questions > 0; --questions) {
            if (tally.pausing) {
                ASSERT_NO_FATAL_FAILURE(endPause(id));
            }
            if (oneIn(20))
                break; // leaves the question unanswered
            const unsigned answers = oneIn(5) ? 2 + chance(2) : 1;
            for (unsigned a = 0; a < answers; ++a) {
                ASSERT_NO_FATAL_FAILURE(answer(id, !oneIn(4)));
            }
            if (oneIn(10)) {
                // Home during the pause, and back.
                ASSERT_NO_FATAL_FAILURE(goHome(id));
                if (oneIn(2)) {
                    ASSERT_NO_FATAL_FAILURE(endPause(id));
                    ++m_totals.pausesEndedWhileHidden;
                }
                ASSERT_NO_FATAL_FAILURE(clickMenu(id));
                ASSERT_NO_FATAL_FAILURE(expectScore(id));
            }
        }
        ASSERT_NO_FATAL_FAILURE(expectScore(id));
        ASSERT_NO_FATAL_FAILURE(goHome(id));
    }

    void answer(ScreenId id, bool right)
    {
        Tally &tally = m_tallies[slotOf(id)];
        ExerciseScreen *screen = exercise(id);
        const auto question = readQuestion(screen->label("Label2")->text());
        ASSERT_TRUE(question) << screen->label("Label2")->text().toStdString();
        const QString product = question->product.text();

        switch (id) {
        case ScreenId::Form2: ASSERT_NO_FATAL_FAILURE(type(static_cast<Form2 *>(screen), question->product, right)); break;
        case ScreenId::Form4: ASSERT_NO_FATAL_FAILURE(press(static_cast<Form4 *>(screen), product, right)); break;
        default: {
            const bool statementTrue = question->shown == product;
            const bool sayTrue = statementTrue == right;
            click(screen->clickableLabel(sayTrue ? "Label7" : "Label8"));
            break;
        }
        }

        ++m_totals.answers;
        m_totals.answersDuringPause += tally.pausing ? 1 : 0;
        (right ? tally.right : tally.wrong) += 1;
        tally.askedAtLastAnswer = tally.asked;
        tally.pausing = true;
        tally.feedback = right ? qs("أحسنت إجابة صحيحة ") : qs("أخطأت الاجابة الصحيحة هي  ") + product;
        ASSERT_EQ(screen->label("Label3")->text(), tally.feedback) << screen->label("Label2")->text().toStdString();
        ASSERT_TRUE(screen->label("Label3")->isVisible());
    }

    // Types the product, or a wrong answer, into the text box and presses Enter.
    void type(Form2 *screen, Written product, bool right)
    {
        const QString p = product.text();
        QString typed;
        if (right) {
            switch (chance(5)) {
            case 0: typed = QStringLiteral("0") + p; break;
            case 1: typed = p + (p.contains(u'.') ? QStringLiteral("0") : QStringLiteral(".0")); break;
            case 2: typed = QStringLiteral("  ") + p; break;
            case 3: typed = p + QStringLiteral(" ok"); break;
            default: typed = p; break;
            }
        } else {
            switch (chance(6)) {
            case 0: typed = product.shifted(1).text(); break;
            case 1: typed = product.shifted(-1).text(); break;
            case 2: typed = product.shifted(2).text(); break;
            case 3: typed = QString(); break;
            case 4: typed = QStringLiteral("-") + p; break;
            default: typed = qs("٫") + p; break;
            }
        }
        screen->text1()->setText(typed);
        kelumo::testing::press(screen, Qt::Key_Return);
        ASSERT_EQ(screen->text1()->text(), typed) << "Enter leaves the text as it was";
    }

    // Presses the button with the product, or one of the two others.
    void press(Form4 *screen, const QString &product, bool right)
    {
        std::array<QPushButton *, 3> buttons{};
        int rightOnes = 0;
        int pick = 0;
        for (int i = 0; i < 3; ++i) {
            buttons[static_cast<std::size_t>(i)] = screen->command(i);
            if (screen->command(i)->text() == product) {
                ++rightOnes;
                pick = i;
            }
        }
        ASSERT_EQ(rightOnes, 1) << "exactly one button carries " << product.toStdString();
        if (!right)
            pick = (pick + 1 + static_cast<int>(chance(2))) % 3;
        click(buttons[static_cast<std::size_t>(pick)]);
    }

    void expectScore(ScreenId id) const
    {
        const Tally &tally = m_tallies[slotOf(id)];
        ExerciseScreen *screen = exercise(id);
        const ScoreBoard &score = screen->scoreBoard();
        ASSERT_EQ(score.questionsAsked(), tally.asked);
        ASSERT_EQ(score.rightAnswers(), tally.right);
        ASSERT_EQ(score.wrongAnswers(), tally.wrong);
        ASSERT_EQ(screen->label("Label6")->text(), qs("عدد الأسئلة :  ") + QString::number(tally.asked));
        ASSERT_EQ(screen->label("Label4")->text(), tally.right == 0 ? qs(" عدد الاجابات الصحيحة : 0")
                                                                    : qs("عدد الاجابات الصحيحة :  ") + QString::number(tally.right));
        ASSERT_EQ(screen->label("Label5")->text(), qs("عدد الاجابات الخاطئة :  ") + QString::number(tally.wrong));
        ASSERT_EQ(screen->label("Label9")->text(),
                  tally.right + tally.wrong == 0 ? qs("التقدير") : gradeFor(tally.right, tally.askedAtLastAnswer));
        ASSERT_EQ(screen->timer1().isActive(), tally.pausing);
        if (tally.pausing) {
            ASSERT_EQ(screen->label("Label3")->text(), tally.feedback);
        }
        ASSERT_EQ(screen->label("Label3")->isVisible(), tally.pausing && screen->isVisible());
    }

    void close()
    {
        for (ScreenId id : kExercises) {
            if (m_screens.screen(id)) {
                ASSERT_NO_FATAL_FAILURE(expectScore(id));
            }
        }
        QSignalSpy finished(&m_screens, &ScreenManager::finished);
        switch (chance(3)) {
        case 0: {
            // Esc on an exercise, which may still be pausing.
            const ScreenId id = kExercises[chance(3)];
            ASSERT_NO_FATAL_FAILURE(clickMenu(id));
            kelumo::testing::press(m_screens.screen(id), Qt::Key_Escape);
            break;
        }
        case 1: click(m_screens.screen(ScreenId::Form5)->clickableLabel("Label7")); break;
        default: kelumo::testing::press(m_screens.screen(ScreenId::Form5), Qt::Key_Escape); break;
        }
        ASSERT_EQ(finished.count(), 1);
        for (ScreenId id : {ScreenId::Form1, ScreenId::Form2, ScreenId::Form3, ScreenId::Form4, ScreenId::Form5})
            ASSERT_EQ(m_screens.screen(id), nullptr);
        settle();
        ASSERT_TRUE(QApplication::topLevelWidgets().isEmpty());
    }

    std::mt19937 &m_pupil;
    Totals &m_totals;
    SeededRandom m_random;
    ScreenManager m_screens{m_random};
    std::array<Tally, 3> m_tallies{};
};

std::ptrdiff_t growth(std::size_t from, std::size_t to)
{
    return static_cast<std::ptrdiff_t>(to) - static_cast<std::ptrdiff_t>(from);
}

void report(const char *what, std::ptrdiff_t bytes, const Totals &totals)
{
    std::printf("[   HEAP   ] %s: %+td bytes (%llu questions, %llu answers, %llu of them during a pause, %llu runs)\n",
                what, bytes, static_cast<unsigned long long>(totals.questions),
                static_cast<unsigned long long>(totals.answers),
                static_cast<unsigned long long>(totals.answersDuringPause),
                static_cast<unsigned long long>(totals.runs));
}

void expectVariedPlay(const Totals &totals)
{
    EXPECT_GT(totals.answersDuringPause, totals.answers / 20);
    EXPECT_GT(totals.pausesEndedWhileHidden, 0u);
}

// Run after run of the program, each opening and closing every screen, give
// back all they took.
TEST(Soak, ManyRunsLeaveNothingBehind)
{
    const std::uint64_t questions = soakQuestions();
    std::mt19937 pupil(20261219);
    Totals totals;
    std::uint64_t seed = 1;

    // Warm-up: fonts, glyph caches and the style's pixmaps fill in.
    {
        PupilRun warmUp(pupil, totals, seed++);
        ASSERT_NO_FATAL_FAILURE(warmUp.play(questions / 6));
    }
    settle();
    const std::size_t warm = heapInUse();

    const std::uint64_t perRun = (questions - totals.questions) / 10;
    for (int i = 0; i < 10; ++i) {
        PupilRun program(pupil, totals, seed++);
        ASSERT_NO_FATAL_FAILURE(program.play(perRun));
        settle();
    }
    const std::size_t afterRuns = heapInUse();

    EXPECT_GE(totals.questions, questions * 9 / 10);
    expectVariedPlay(totals);
    report("10 runs after the warm-up", growth(warm, afterRuns), totals);
    EXPECT_LT(growth(warm, afterRuns), kFlat);
}

// One run of the program through many thousands of questions holds no more
// at the end than it did once warm.
TEST(Soak, OneLongRunStaysFlat)
{
    const std::uint64_t questions = soakQuestions();
    std::mt19937 pupil(7);
    Totals totals;
    std::size_t warm = 0, atEnd = 0;
    {
        PupilRun program(pupil, totals, 42);
        ASSERT_NO_FATAL_FAILURE(program.play(questions, questions / 6));
        warm = program.heapWhenWarm;
        atEnd = program.heapBeforeClose;
    }
    settle();

    EXPECT_GE(totals.questions, questions);
    expectVariedPlay(totals);
    report("one run, from warm to its end", growth(warm, atEnd), totals);
    EXPECT_LT(growth(warm, atEnd), kFlat);
}

// Answers pasted into the decimal point exercise, 2 MB of digits each, are
// judged and emptied by the pause; the memory they took goes with them, so
// the last leaves the program where the first did.
TEST(Soak, LargePastedAnswersGiveTheirMemoryBack)
{
    const int pastes = soakPastes();
    constexpr qsizetype kDigits = 2 * 1024 * 1024;
    SeededRandom random(5);
    ScreenManager screens(random);
    screens.start();
    screens.form<Form1>(ScreenId::Form1)->timer1Timer();
    click(screens.screen(ScreenId::Form5)->clickableLabel("Label2"));
    auto *form = screens.form<Form2>(ScreenId::Form2);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));

    QString digits;
    digits.reserve(kDigits);
    while (digits.size() < kDigits)
        digits += QStringLiteral("1234567890");
    digits.truncate(kDigits);
    QGuiApplication::clipboard()->setText(digits);
    digits.clear();
    digits.squeeze();

    std::size_t afterFirst = 0;
    for (int paste = 1; paste <= pastes; ++paste) {
        QTest::keyClick(form->windowHandle(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(form->text1()->text().size(), kDigits);
        kelumo::testing::press(form, Qt::Key_Return);
        form->timer1Timer();
        ASSERT_TRUE(form->text1()->text().isEmpty());
        settle();
        if (paste == 1)
            afterFirst = heapInUse();
    }
    const std::ptrdiff_t grown = growth(afterFirst, heapInUse());
    EXPECT_EQ(form->scoreBoard().wrongAnswers(), unsigned(pastes));
    std::printf("[   HEAP   ] %d pastes of %lld digits, from the first to the last: %+td bytes\n", pastes,
                static_cast<long long>(kDigits), grown);
    EXPECT_LT(grown, 4 * 1024 * 1024);
    screens.close(ScreenId::Form2);
    QGuiApplication::clipboard()->clear();
    settle();
}

} // namespace
} // namespace kelumo::testing
