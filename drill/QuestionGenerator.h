#pragma once

#include "drill/Question.h"

namespace kelumo {

class RandomSource;

// Draws questions from the program's random source, which it reseeds from
// the clock at the start of every draw.
class QuestionGenerator
{
public:
    explicit QuestionGenerator(RandomSource &random) : m_random(random) {}

    Question draw() const;

private:
    RandomSource &m_random;
};

} // namespace kelumo
