#pragma once

#include "drill/RandomSource.h"

#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelumo::testing {

// Hands out a fixed list of numbers, in order, and counts the reseeds.
class ScriptedRandom final : public RandomSource
{
public:
    ScriptedRandom() = default;
    explicit ScriptedRandom(std::vector<double> numbers) : m_numbers(std::move(numbers)) {}

    void push(std::vector<double> numbers) { m_numbers.insert(m_numbers.end(), numbers.begin(), numbers.end()); }

    void reseedFromClock() override { ++m_reseeds; }
    double next() override
    {
        if (m_next >= m_numbers.size())
            throw std::logic_error("ScriptedRandom ran out of numbers");
        return m_numbers[m_next++];
    }

    int reseeds() const { return m_reseeds; }
    std::size_t used() const { return m_next; }
    std::size_t left() const { return m_numbers.size() - m_next; }

private:
    std::vector<double> m_numbers;
    std::size_t m_next = 0;
    int m_reseeds = 0;
};

// The numbers that make QuestionGenerator::draw give type t with whole
// factors a and b on its first pass.
inline std::vector<double> numbersFor(int type, unsigned a, unsigned b)
{
    static constexpr double firstRanges[] = {10, 100, 100, 100, 100, 100};
    static constexpr double secondRanges[] = {10, 100, 1000, 1000, 1000, 100};
    return {(type + 0.5) / 6.0, (a + 0.5) / firstRanges[type], (b + 0.5) / secondRanges[type]};
}

} // namespace kelumo::testing
