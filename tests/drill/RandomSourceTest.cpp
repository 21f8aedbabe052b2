#include "drill/RandomSource.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <utility>

using kelumo::ClockSeededRandom;

TEST(ClockSeededRandom, NextIsUniformInUnitInterval)
{
    constexpr int kNumbers = 100000;
    constexpr int kBins = 10;
    ClockSeededRandom random;
    random.reseedFromClock();
    std::array<int, kBins> bins{};
    for (int i = 0; i < kNumbers; ++i) {
        const double r = random.next();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        ++bins[static_cast<std::size_t>(r * kBins)];
    }
    // Six standard deviations of a bin's count.
    const double expected = double{kNumbers} / kBins;
    const double tolerance = 6 * std::sqrt(expected * (1 - 1.0 / kBins));
    for (int bin = 0; bin < kBins; ++bin)
        EXPECT_NEAR(bins[static_cast<std::size_t>(bin)], expected, tolerance) << "bin " << bin;
}

// Reseeds in immediate succession, as when screens draw one question right
// after another, often fall within one tick of a coarse clock; each must
// still start a sequence of its own.
TEST(ClockSeededRandom, ReseedsInSuccessionStartDifferentSequences)
{
    constexpr int kReseeds = 10000;
    ClockSeededRandom random;
    std::set<std::pair<double, double>> starts;
    for (int i = 0; i < kReseeds; ++i) {
        random.reseedFromClock();
        const double first = random.next();
        starts.emplace(first, random.next());
    }
    EXPECT_EQ(starts.size(), std::size_t{kReseeds});
}
