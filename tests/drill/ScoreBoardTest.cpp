/*
 * Drives a ScoreBoard through its public calls and checks its counters, the percentage, the grade
 * word and the exact texts it writes. A FakeScreen lends the board its controls, and these note
 * their changes in one shared log, so a test can compare the order of changes across controls as
 * well as the last state of one control. The percentage and the grade are held against tables and
 * against a second calculation made here. The screen is declared before its board, because the
 * board writes through controls that live inside the screen.
 */
#include "DecimalNumberPrinter.h"

#include "drill/DecimalNumber.h"
#include "drill/ScoreBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using kelumo::DecimalNumber;
using kelumo::ScoreBoard;

namespace {

// The spaces at the end of the captions are part of the expected text: the logs are compared as
// whole strings, so a caption trimmed here no longer matches.
constexpr std::string_view kRightFeedback = "أحسنت إجابة صحيحة ";
constexpr std::string_view kWrongFeedback = "أخطأت الاجابة الصحيحة هي  ";
constexpr std::string_view kQuestionCounter = "عدد الأسئلة :  ";
constexpr std::string_view kRightCounter = "عدد الاجابات الصحيحة :  ";
constexpr std::string_view kWrongCounter = "عدد الاجابات الخاطئة :  ";

constexpr std::string_view kExcellent = "ممتاز";
constexpr std::string_view kVeryGood = "جيد جدا";
constexpr std::string_view kGood = "جيد";
constexpr std::string_view kPass = "مقبول";
constexpr std::string_view kPractise = "تدرب أكثر";
// Unlike the other grade words, this one ends in a space, and the comparisons include it.
constexpr std::string_view kFail = "راسب ، لماذا ؟ ";

std::string concat(std::string_view caption, std::string_view tail)
{
    // Both views are copied into strings first, since two string_views can't portably be joined
    // with +.
    return std::string(caption) + std::string(tail);
}

// The controls of an exercise screen, noting every change in one log in the
// order it happened.
class FakeScreen
{
public:
    // Stands in for a label. It starts hidden and empty, so shown() is true only after a
    // setShown(true).
    class Text final : public kelumo::TextRole
    {
    public:
        Text(std::string name, std::vector<std::string> &log) : m_name(std::move(name)), m_log(log) {}
        void setText(std::string_view text) override
        {
            // The text is copied, so the view passed in need not outlive the call.
            m_text = text;
            m_log.push_back(m_name + " text " + m_text);
        }
        void setShown(bool shown) override
        {
            m_shown = shown;
            m_log.push_back(m_name + (shown ? " shown" : " hidden"));
        }
        const std::string &text() const { return m_text; }
        bool shown() const { return m_shown; }

    private:
        std::string m_name;
        std::vector<std::string> &m_log;
        std::string m_text;
        bool m_shown = false;
    };

    // Stands in for the timer without any clock: it runs from start() until stop(), so a test
    // decides when the pause ends. A start while already running is logged again.
    class Pause final : public kelumo::PauseRole
    {
    public:
        explicit Pause(std::vector<std::string> &log) : m_log(log) {}
        void start() override
        {
            m_running = true;
            m_log.push_back("Timer1 start");
        }
        void stop() override
        {
            m_running = false;
            m_log.push_back("Timer1 stop");
        }
        bool running() const { return m_running; }

    private:
        std::vector<std::string> &m_log;
        bool m_running = false;
    };

    // The six controls below keep references to this vector. A copied FakeScreen would therefore
    // still write to the log of the screen it was copied from.
    std::vector<std::string> log;
    Text label3{"Label3", log};
    Text label4{"Label4", log};
    Text label5{"Label5", log};
    Text label6{"Label6", log};
    Text label9{"Label9", log};
    Pause timer1{log};

    // The order matters: the five labels share one type, so two swapped by mistake would still
    // compile and only the log comparisons would show it.
    kelumo::ScoreControls controls() { return {label3, label4, label5, label6, label9, timer1}; }

    // The log since the last call.
    std::vector<std::string> takeLog()
    {
        // Swapping empties the log but leaves the vector itself in place, so the references held
        // by the controls stay good.
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }
};

using Log = std::vector<std::string>;

// Picks the word without division or rounding. A share reaches a grade from half a percent below
// its whole bound: 100 * right / asked >= 89.5 is the same as 200 * right >= 179 * asked. With 179
// of 200 both sides are 35800, which is excellent; 178 of 200 gives 35600 and falls to very good.
// The bounds 49.5 to 89.5 all round up to an even number, so >= agrees with rounding halves to
// even. Asked must be at least 1, as zero would satisfy the first comparison.
std::string_view wordByCriterion(std::uint64_t right, std::uint64_t asked)
{
    const std::uint64_t twiceRight = 200 * right;
    if (twiceRight >= 179 * asked)
        return kExcellent;
    if (twiceRight >= 159 * asked)
        return kVeryGood;
    if (twiceRight >= 139 * asked)
        return kGood;
    if (twiceRight >= 119 * asked)
        return kPass;
    if (twiceRight >= 99 * asked)
        return kPractise;
    return kFail;
}

} // namespace

TEST(ScoreBoard, CountQuestionWritesTheQuestionCounter)
{
    FakeScreen screen;
    ScoreBoard board(screen.controls());
    // Counting to 12 takes the number from one digit to two. Comparing the whole log also shows
    // that no other control is touched.
    for (std::uint32_t count = 1; count <= 12; ++count) {
        board.countQuestion();
        EXPECT_EQ(screen.takeLog(), Log{"Label6 text " + concat(kQuestionCounter, std::to_string(count))});
    }
    EXPECT_EQ(board.questionsAsked(), 12u);
    EXPECT_EQ(board.rightAnswers(), 0u);
    EXPECT_EQ(board.wrongAnswers(), 0u);
}

TEST(ScoreBoard, RecordRightWritesFeedbackThenRightCounter)
{
    FakeScreen screen;
    ScoreBoard board(screen.controls());
    board.countQuestion();
    // Drops the line written by countQuestion, so that the loop sees only what recordRight writes.
    screen.takeLog();
    // All twelve answers go to a single question: right answers are not capped by the questions
    // asked.
    for (std::uint32_t count = 1; count <= 12; ++count) {
        board.recordRight();
        EXPECT_EQ(screen.takeLog(), (Log{
                                        "Label3 text " + std::string(kRightFeedback),
                                        "Label3 shown",
                                        "Label4 text " + concat(kRightCounter, std::to_string(count)),
                                    }));
    }
    EXPECT_EQ(board.rightAnswers(), 12u);
    EXPECT_EQ(board.wrongAnswers(), 0u);
    EXPECT_EQ(board.questionsAsked(), 1u);
}

TEST(ScoreBoard, RecordWrongWritesFeedbackWithProductThenWrongCounter)
{
    // The rows share one board, so the expected count follows their order. The second argument of
    // fromScaled is the number of decimal places: 1035 with 3 is 1.035, and 20 with 1 is 2.0,
    // which must be written as "2" without its idle zero.
    const struct
    {
        DecimalNumber product;
        std::string_view productText;
        std::string_view count;
    } cases[] = {
        {DecimalNumber::fromScaled(1035, 3), "1.035", "1"},
        {DecimalNumber::fromScaled(1, 3).dividedBy10(), "0.0001", "2"},
        {DecimalNumber::fromScaled(98901, 2), "989.01", "3"},
        {DecimalNumber::fromScaled(20, 1), "2", "4"},
        {DecimalNumber::fromScaled(98901, 1), "9890.1", "5"},
        {DecimalNumber::fromWhole(98901), "98901", "6"},
    };
    FakeScreen screen;
    ScoreBoard board(screen.controls());
    board.countQuestion();
    screen.takeLog();
    for (const auto &c : cases) {
        board.recordWrong(c.product);
        EXPECT_EQ(screen.takeLog(), (Log{
                                        "Label3 text " + concat(kWrongFeedback, c.productText),
                                        "Label3 shown",
                                        "Label5 text " + concat(kWrongCounter, c.count),
                                    }));
    }
    EXPECT_EQ(board.wrongAnswers(), 6u);
    EXPECT_EQ(board.rightAnswers(), 0u);
    EXPECT_EQ(board.questionsAsked(), 1u);
}

// Opening, a wrong answer on a question whose product is 1.035, and the end
// of the pause, as an exercise screen calls them.
TEST(ScoreBoard, AnswerAndPauseOfOneQuestion)
{
    FakeScreen screen;
    ScoreBoard board(screen.controls());

    board.countQuestion();
    EXPECT_EQ(screen.takeLog(), Log{"Label6 text " + concat(kQuestionCounter, "1")});

    // The grade is not part of recording an answer: Label9 changes only with showGrade, and the
    // timer only with startPause.
    board.recordWrong(DecimalNumber::fromScaled(1035, 3));
    board.showGrade();
    board.startPause();
    EXPECT_EQ(screen.takeLog(), (Log{
                                    "Label3 text " + concat(kWrongFeedback, "1.035"),
                                    "Label3 shown",
                                    "Label5 text " + concat(kWrongCounter, "1"),
                                    "Label9 text " + std::string(kFail),
                                    "Timer1 start",
                                }));
    EXPECT_TRUE(screen.timer1.running());

    board.hideFeedback();
    board.countQuestion();
    board.stopPause();
    EXPECT_EQ(screen.takeLog(), (Log{
                                    "Label3 hidden",
                                    "Label6 text " + concat(kQuestionCounter, "2"),
                                    "Timer1 stop",
                                }));
    EXPECT_FALSE(screen.label3.shown());
    EXPECT_FALSE(screen.timer1.running());
    // The next question leaves the wrong counter and the grade as they were, although the
    // questions asked have gone from 1 to 2.
    EXPECT_EQ(screen.label5.text(), concat(kWrongCounter, "1"));
    EXPECT_EQ(screen.label9.text(), kFail);

    // The next answer is right.
    board.recordRight();
    // Now 1 of 2 is right, which is 50 percent and just enough to leave the failing grade.
    board.showGrade();
    board.startPause();
    EXPECT_EQ(screen.takeLog(), (Log{
                                    "Label3 text " + std::string(kRightFeedback),
                                    "Label3 shown",
                                    "Label4 text " + concat(kRightCounter, "1"),
                                    "Label9 text " + std::string(kPractise),
                                    "Timer1 start",
                                }));
}

TEST(ScoreBoard, GradeExamples)
{
    // The rows include shares on and beside a bound: 179 of 200 is 89.5 and rounds to 90, while
    // 178 of 200 is exactly 89. Halves go to the even neighbour, so 7 of 8 (87.5) gives 88 but 1
    // of 8 (12.5) gives 12.
    const struct
    {
        std::uint32_t right;
        std::uint32_t asked;
        std::uint64_t percent;
        std::string_view word;
    } cases[] = {
        {1, 1, 100, kExcellent},  {9, 10, 90, kExcellent}, {179, 200, 90, kExcellent}, {178, 200, 89, kVeryGood},
        {7, 8, 88, kVeryGood},    {5, 6, 83, kVeryGood},   {3, 4, 75, kGood},          {2, 3, 67, kPass},
        {1, 2, 50, kPractise},    {99, 200, 50, kPractise}, {1, 3, 33, kFail},         {1, 8, 12, kFail},
        {0, 1, 0, kFail},         {3, 1, 300, kExcellent},
    };
    for (const auto &c : cases) {
        FakeScreen screen;
        ScoreBoard board(screen.controls());
        for (std::uint32_t i = 0; i < c.asked; ++i)
            board.countQuestion();
        for (std::uint32_t i = 0; i < c.right; ++i)
            board.recordRight();
        // The questions not answered right are answered wrong. With 3 right of 1 asked the loop
        // does not run at all.
        for (std::uint32_t i = c.right; i < c.asked; ++i)
            board.recordWrong(DecimalNumber::fromScaled(1035, 3));
        board.showGrade();
        EXPECT_EQ(board.percentRight(), c.percent) << c.right << " of " << c.asked;
        EXPECT_EQ(board.gradeWord(), c.word) << c.right << " of " << c.asked;
        EXPECT_EQ(screen.label9.text(), c.word) << c.right << " of " << c.asked;
    }
}

TEST(ScoreBoard, GradeWordOfEachShare)
{
    // Holds the lowest and highest whole percentage of the grades in between, so a bound moved by
    // one fails. There is no upper limit: 300 and the largest 64-bit value are still excellent.
    const struct
    {
        std::uint64_t percent;
        std::string_view word;
    } cases[] = {
        {0, kFail},      {12, kFail},     {49, kFail},      {50, kPractise}, {59, kPractise},
        {60, kPass},     {69, kPass},     {70, kGood},      {79, kGood},     {80, kVeryGood},
        {89, kVeryGood}, {90, kExcellent}, {100, kExcellent}, {300, kExcellent},
        {std::numeric_limits<std::uint64_t>::max(), kExcellent},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScoreBoard::gradeWordFor(c.percent), c.word) << c.percent;
}

TEST(ScoreBoard, PercentRightRoundsHalvesToEven)
{
    // Each share lies exactly halfway between two whole numbers. 1 of 8 is 12.5 and goes down to
    // 12, 3 of 8 is 37.5 and goes up to 38; rounding halves up would give 13 for the first.
    const struct
    {
        std::uint32_t right;
        std::uint32_t asked;
        std::uint64_t percent;
    } halves[] = {
        {1, 8, 12}, {3, 8, 38}, {5, 8, 62}, {7, 8, 88}, {1, 200, 0}, {3, 200, 2}, {1, 40, 2}, {3, 40, 8}, {17, 8, 212},
    };
    for (const auto &c : halves) {
        FakeScreen screen;
        ScoreBoard board(screen.controls());
        for (std::uint32_t i = 0; i < c.asked; ++i)
            board.countQuestion();
        for (std::uint32_t i = 0; i < c.right; ++i)
            board.recordRight();
        EXPECT_EQ(board.percentRight(), c.percent) << c.right << " of " << c.asked;
    }

    // Every share of up to 200 questions, right answers up to twice as many:
    // the share against the nearest whole number of the exact fraction (which
    // a double holds closely enough here, halves exactly), and the grade
    // against the comparisons in whole numbers.
    for (std::uint32_t asked = 1; asked <= 200; ++asked) {
        FakeScreen screen;
        ScoreBoard board(screen.controls());
        for (std::uint32_t i = 0; i < asked; ++i)
            board.countQuestion();
        for (std::uint32_t right = 0; right <= 2 * asked; ++right) {
            // nearbyint follows the current rounding mode, by default to nearest with halves to
            // even, the same rule as the board's.
            const auto nearest = static_cast<std::uint64_t>(std::nearbyint(100.0 * right / asked));
            ASSERT_EQ(board.percentRight(), nearest) << right << " of " << asked;
            ASSERT_EQ(board.gradeWord(), wordByCriterion(right, asked)) << right << " of " << asked;
            // Recorded last, so the checks above see exactly `right` answers, beginning with none.
            board.recordRight();
        }
        screen.takeLog();
    }
}

TEST(ScoreBoard, AnswersDuringThePauseCountInFull)
{
    {
        // The first question answered right three times.
        FakeScreen screen;
        ScoreBoard board(screen.controls());
        board.countQuestion();
        for (int i = 0; i < 3; ++i) {
            board.recordRight();
            board.showGrade();
            board.startPause();
        }
        EXPECT_EQ(board.questionsAsked(), 1u);
        EXPECT_EQ(board.rightAnswers(), 3u);
        // The share is taken of the questions asked, not of the answers given, so 3 right answers
        // to 1 question make 300 percent.
        EXPECT_EQ(board.percentRight(), 300u);
        EXPECT_EQ(screen.label9.text(), kExcellent);
        EXPECT_EQ(screen.label4.text(), concat(kRightCounter, "3"));
        EXPECT_EQ(screen.label6.text(), concat(kQuestionCounter, "1"));
        // Each answer starts the timer again with no stop in between. The log is read in place
        // here, as nothing has been taken from it.
        EXPECT_EQ(std::count(screen.log.begin(), screen.log.end(), "Timer1 start"), 3);
        EXPECT_EQ(std::count(screen.log.begin(), screen.log.end(), "Timer1 stop"), 0);
    }
    {
        // Wrong answers repeated: only the wrong counter changes, and the
        // grade is written again unchanged.
        FakeScreen screen;
        ScoreBoard board(screen.controls());
        board.countQuestion();
        // With 1 right of 1 asked the share is 100 percent, and the wrong answers below do not
        // lower it because they add no question.
        board.recordRight();
        board.showGrade();
        board.startPause();
        screen.takeLog();
        for (const std::string_view count : {"1", "2"}) {
            board.recordWrong(DecimalNumber::fromScaled(45, 2));
            board.showGrade();
            board.startPause();
            EXPECT_EQ(screen.takeLog(), (Log{
                                            "Label3 text " + concat(kWrongFeedback, "0.45"),
                                            "Label3 shown",
                                            "Label5 text " + concat(kWrongCounter, count),
                                            "Label9 text " + std::string(kExcellent),
                                            "Timer1 start",
                                        }));
        }
        EXPECT_EQ(screen.label4.text(), concat(kRightCounter, "1"));
    }
    {
        // A wrong answer and then a right one.
        FakeScreen screen;
        ScoreBoard board(screen.controls());
        board.countQuestion();
        board.recordWrong(DecimalNumber::fromScaled(45, 2));
        board.showGrade();
        board.startPause();
        board.recordRight();
        board.showGrade();
        board.startPause();
        EXPECT_EQ(board.rightAnswers(), 1u);
        EXPECT_EQ(board.wrongAnswers(), 1u);
        // The later feedback replaces the earlier one in the same label, while both counters keep
        // their answers.
        EXPECT_EQ(screen.label3.text(), kRightFeedback);
        EXPECT_TRUE(screen.label3.shown());
        EXPECT_EQ(screen.label4.text(), concat(kRightCounter, "1"));
        EXPECT_EQ(screen.label5.text(), concat(kWrongCounter, "1"));
        EXPECT_EQ(screen.label9.text(), kExcellent);
    }
}
