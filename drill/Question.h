#pragma once

#include "drill/DecimalNumber.h"

#include <cstdint>
#include <string>

namespace kelumo {

// Fixes the ranges of the two whole factors and the places of the two
// decimal factors made from them.
enum class QuestionType : std::uint8_t { Type0, Type1, Type2, Type3, Type4, Type5 };

constexpr int kQuestionTypes = 6;

struct TypeRanges
{
    unsigned firstRange;   // a is the whole part of r * firstRange
    unsigned secondRange;  // b is the whole part of r * secondRange
    unsigned firstPlaces;  // x = a / 10^firstPlaces
    unsigned secondPlaces; // y = b / 10^secondPlaces
};

TypeRanges rangesOf(QuestionType type);

// One drawn question: the premise a x b and the question x x y, where x and y
// have the digits of a and b.
class Question
{
public:
    // a and b are never 0 and lie within the ranges of the type.
    static Question make(QuestionType type, unsigned firstWhole, unsigned secondWhole);

    QuestionType type() const { return m_type; }
    unsigned firstWhole() const { return m_firstWhole; }
    unsigned secondWhole() const { return m_secondWhole; }
    DecimalNumber firstFactor() const { return m_firstFactor; }
    DecimalNumber secondFactor() const { return m_secondFactor; }
    DecimalNumber product() const { return m_product; }

    std::string wholeEquationText() const;
    std::string decimalEquationText() const;
    std::string premiseText() const;
    std::string questionText() const;

    friend bool operator==(const Question &, const Question &) = default;

private:
    Question(QuestionType type, unsigned a, unsigned b);

    QuestionType m_type;
    unsigned m_firstWhole;
    unsigned m_secondWhole;
    DecimalNumber m_firstFactor;
    DecimalNumber m_secondFactor;
    DecimalNumber m_product;
};

} // namespace kelumo
