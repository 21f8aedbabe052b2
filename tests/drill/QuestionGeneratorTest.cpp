#include "support/ScriptedRandom.h"

#include "drill/Question.h"
#include "drill/QuestionGenerator.h"
#include "drill/RandomSource.h"

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using kelumo::Question;
using kelumo::QuestionGenerator;
using kelumo::QuestionType;
using kelumo::testing::numbersFor;
using kelumo::testing::ScriptedRandom;

namespace {

// A scripted source that also notes the order of reseeds ('R') and numbers
// handed out ('n').
class RecordingRandom final : public kelumo::RandomSource
{
public:
    explicit RecordingRandom(std::vector<double> numbers) : m_script(std::move(numbers)) {}

    void reseedFromClock() override
    {
        m_events += 'R';
        m_script.reseedFromClock();
    }
    double next() override
    {
        m_events += 'n';
        return m_script.next();
    }

    const std::string &events() const { return m_events; }
    std::size_t left() const { return m_script.left(); }

private:
    ScriptedRandom m_script;
    std::string m_events;
};

struct Pass
{
    int type;
    unsigned a;
    unsigned b;
};

std::vector<double> script(std::initializer_list<Pass> passes)
{
    std::vector<double> numbers;
    for (const Pass &pass : passes) {
        const std::vector<double> three = numbersFor(pass.type, pass.a, pass.b);
        numbers.insert(numbers.end(), three.begin(), three.end());
    }
    return numbers;
}

void expectQuestion(const Question &q, int type, unsigned a, unsigned b)
{
    EXPECT_EQ(static_cast<int>(q.type()), type);
    EXPECT_EQ(q.firstWhole(), a);
    EXPECT_EQ(q.secondWhole(), b);
    EXPECT_EQ(q, Question::make(static_cast<QuestionType>(type), a, b));
}

} // namespace

TEST(QuestionGenerator, DrawsTypeThenFirstThenSecondWhole)
{
    const Pass cases[] = {
        {0, 3, 7}, {1, 23, 45}, {1, 20, 50}, {2, 45, 120}, {3, 7, 305}, {4, 8, 5}, {5, 12, 34},
        {0, 1, 1}, {0, 9, 9},   {1, 99, 99}, {2, 99, 999}, {3, 1, 999}, {4, 99, 1}, {5, 99, 99},
    };
    for (const Pass &c : cases) {
        RecordingRandom random(script({c}));
        expectQuestion(QuestionGenerator(random).draw(), c.type, c.a, c.b);
        EXPECT_EQ(random.events(), "Rnnn");
        EXPECT_EQ(random.left(), 0u);
    }

    // a comes from the second number and b from the third: the other way
    // round this would give 12 and 455.
    RecordingRandom random({(2 + 0.5) / 6, 0.455, 0.1205});
    expectQuestion(QuestionGenerator(random).draw(), 2, 45, 120);

    // Numbers just below 1 give the top of every range.
    const double top = std::nextafter(1.0, 0.0);
    RecordingRandom highest({top, top, top});
    expectQuestion(QuestionGenerator(highest).draw(), 5, 99, 99);
}

TEST(QuestionGenerator, ZeroWholeDrawsTypeAndBothWholesAnew)
{
    const struct
    {
        std::vector<double> numbers;
        Pass expected;
        std::string events;
    } cases[] = {
        {script({{0, 0, 5}, {3, 7, 305}}), {3, 7, 305}, "Rnnnnnn"},
        {script({{0, 5, 0}, {0, 3, 7}}), {0, 3, 7}, "Rnnnnnn"},
        {script({{4, 0, 999}, {4, 8, 5}}), {4, 8, 5}, "Rnnnnnn"},
        {script({{2, 45, 0}, {1, 23, 45}}), {1, 23, 45}, "Rnnnnnn"},
        {script({{1, 0, 0}, {1, 23, 0}, {5, 0, 34}, {5, 12, 34}}), {5, 12, 34}, "Rnnnnnnnnnnnn"},
        {{0.0, 0.0, 0.0, 0.5, 0.0, 0.7, 0.99, 0.5, 0.5}, {5, 50, 50}, "Rnnnnnnnnn"},
    };
    for (const auto &c : cases) {
        RecordingRandom random(c.numbers);
        expectQuestion(QuestionGenerator(random).draw(), c.expected.type, c.expected.a, c.expected.b);
        EXPECT_EQ(random.events(), c.events);
        EXPECT_EQ(random.left(), 0u);
    }
}

TEST(QuestionGenerator, ReseedsOnceAtTheStartOfEveryDraw)
{
    RecordingRandom random(script({{1, 23, 45}, {0, 0, 0}, {2, 45, 0}, {3, 7, 305}, {5, 12, 34}}));
    const QuestionGenerator generator(random);
    expectQuestion(generator.draw(), 1, 23, 45);
    expectQuestion(generator.draw(), 3, 7, 305);
    expectQuestion(generator.draw(), 5, 12, 34);
    EXPECT_EQ(random.events(), "Rnnn"
                               "Rnnnnnnnnn"
                               "Rnnn");

    ScriptedRandom scripted(script({{0, 3, 0}, {0, 3, 7}}));
    QuestionGenerator(scripted).draw();
    EXPECT_EQ(scripted.reseeds(), 1);
    EXPECT_EQ(scripted.used(), 6u);
}

// With the program's own source: each pass is kept with a chance of 0.81
// for type 0, 0.9801 for types 1 and 5 and 0.98901 for types 2, 3 and 4, and
// a retry draws the type anew, so the share of a type is its chance over
// the sum of the six (14.12 %, 17.08 % and 17.24 %).
TEST(QuestionGenerator, TypeFrequenciesWithTheClockSeededSource)
{
    constexpr int kDraws = 200000;
    constexpr std::array<double, 6> kept = {0.81, 0.9801, 0.98901, 0.98901, 0.98901, 0.9801};
    double keptSum = 0;
    for (const double k : kept)
        keptSum += k;

    kelumo::ClockSeededRandom random;
    const QuestionGenerator generator(random);
    std::array<int, 6> counts{};
    std::array<std::bitset<100>, 6> firstSeen{};
    std::array<std::bitset<1000>, 6> secondSeen{};
    for (int i = 0; i < kDraws; ++i) {
        const Question q = generator.draw();
        const int type = static_cast<int>(q.type());
        ASSERT_GE(type, 0);
        ASSERT_LT(type, 6);
        const kelumo::TypeRanges ranges = kelumo::rangesOf(q.type());
        ASSERT_GE(q.firstWhole(), 1u);
        ASSERT_LT(q.firstWhole(), ranges.firstRange);
        ASSERT_GE(q.secondWhole(), 1u);
        ASSERT_LT(q.secondWhole(), ranges.secondRange);
        ++counts[static_cast<std::size_t>(type)];
        firstSeen[static_cast<std::size_t>(type)].set(q.firstWhole());
        secondSeen[static_cast<std::size_t>(type)].set(q.secondWhole());
    }

    for (std::size_t type = 0; type < 6; ++type) {
        const double share = kept[type] / keptSum;
        const double expected = kDraws * share;
        // Six standard deviations: a false alarm about once in 10^8 runs,
        // while a draw that kept the type on a retry (a share of 1/6 for
        // every type) is more than 30 deviations off for type 0.
        const double tolerance = 6 * std::sqrt(kDraws * share * (1 - share));
        EXPECT_NEAR(counts[type], expected, tolerance) << "type " << type;

        // Every accepted whole number comes up: at least 30 times expected
        // for each.
        const kelumo::TypeRanges ranges = kelumo::rangesOf(static_cast<QuestionType>(type));
        EXPECT_EQ(firstSeen[type].count(), ranges.firstRange - 1u) << "type " << type;
        EXPECT_EQ(secondSeen[type].count(), ranges.secondRange - 1u) << "type " << type;
    }
}
