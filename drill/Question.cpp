/*
 * Turns two whole numbers and a type into a drill question. The constructor scales the wholes down
 * by the type's places and multiplies the results exactly, and the text methods format the stored
 * values on each call. The premise gives the wholes with their product, while the question stops
 * at the equals sign.
 */
#include "drill/Question.h"

namespace kelumo {

namespace {

// Rows stand in the order of QuestionType, because rangesOf uses the enumerator's value as the
// index.
constexpr TypeRanges kRanges[kQuestionTypes] = {
    {10, 10, 1, 1},
    {100, 100, 1, 2},
    {100, 1000, 1, 2},
    {100, 1000, 0, 2},
    {100, 1000, 1, 2},
    {100, 100, 0, 1},
};

constexpr const char *kTimes = "\u00d7";

} // namespace

TypeRanges rangesOf(QuestionType type)
{
    return kRanges[static_cast<int>(type)];
}

Question::Question(QuestionType type, unsigned a, unsigned b)
    : m_type(type)
    , m_firstWhole(a)
    , m_secondWhole(b)
    , m_firstFactor(DecimalNumber::fromScaled(a, rangesOf(type).firstPlaces))
    , m_secondFactor(DecimalNumber::fromScaled(b, rangesOf(type).secondPlaces))
    , m_product(m_firstFactor.times(m_secondFactor))
{
}

Question Question::make(QuestionType type, unsigned firstWhole, unsigned secondWhole)
{
    return Question(type, firstWhole, secondWhole);
}

std::string Question::wholeEquationText() const
{
    const auto a = DecimalNumber::fromWhole(m_firstWhole);
    const auto b = DecimalNumber::fromWhole(m_secondWhole);
    return a.toText() + kTimes + b.toText() + "=" + a.times(b).toText();
}

std::string Question::decimalEquationText() const
{
    return m_firstFactor.toText() + kTimes + m_secondFactor.toText() + "=";
}

std::string Question::premiseText() const
{
    return "إذا علمت ان " + wholeEquationText();
}

std::string Question::questionText() const
{
    return "فإن  " + decimalEquationText();
}

} // namespace kelumo
