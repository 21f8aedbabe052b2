#include "drill/QuestionGenerator.h"

#include "drill/RandomSource.h"

namespace kelumo {

namespace {

unsigned wholePartOf(double r, unsigned range)
{
    // r < 1, so the whole part stays below range; the clamp guards a source
    // that hands out exactly 1.
    const auto n = static_cast<unsigned>(r * range);
    return n < range ? n : range - 1;
}

} // namespace

Question QuestionGenerator::draw() const
{
    m_random.reseedFromClock();
    for (;;) {
        const auto type = static_cast<QuestionType>(wholePartOf(m_random.next(), kQuestionTypes));
        const TypeRanges ranges = rangesOf(type);
        const unsigned a = wholePartOf(m_random.next(), ranges.firstRange);
        const unsigned b = wholePartOf(m_random.next(), ranges.secondRange);
        if (a != 0 && b != 0)
            return Question::make(type, a, b);
    }
}

} // namespace kelumo
