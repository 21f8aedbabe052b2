#pragma once

#include <cstdint>
#include <random>

namespace kelumo {

// The program's one source of chance: uniform numbers in [0, 1).
class RandomSource
{
public:
    virtual ~RandomSource() = default;

    virtual void reseedFromClock() = 0;
    virtual double next() = 0;
};

// Seeded from the steady clock mixed with a count of reseeds, so two reseeds
// within one tick of the clock still start different sequences.
class ClockSeededRandom final : public RandomSource
{
public:
    ClockSeededRandom();

    void reseedFromClock() override;
    double next() override;

private:
    std::mt19937_64 m_engine;
    std::uint64_t m_reseeds = 0;
};

} // namespace kelumo
