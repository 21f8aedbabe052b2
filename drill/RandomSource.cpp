#include "drill/RandomSource.h"

#include <chrono>

namespace kelumo {

namespace {

// splitmix64's finaliser: spreads nearby clock readings over the whole seed space.
std::uint64_t mix(std::uint64_t z)
{
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

ClockSeededRandom::ClockSeededRandom()
{
    reseedFromClock();
}

void ClockSeededRandom::reseedFromClock()
{
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    ++m_reseeds;
    m_engine.seed(mix(static_cast<std::uint64_t>(ticks) ^ mix(m_reseeds)));
}

double ClockSeededRandom::next()
{
    // The top 53 bits make a double in [0, 1) with every value equally likely.
    return static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
}

} // namespace kelumo
