/*
 * Times reading decimal numbers from text, writing them back and drawing questions. Inputs are
 * prepared before each timed loop, and every result goes to DoNotOptimize so that the compiler
 * cannot drop the work. The reading benchmarks come in pairs, one on byte strings and one on
 * UTF-16, over the same texts, so the two can be compared. Short inputs are reported as items per
 * second and the megabyte ones as bytes per second.
 */
#include "drill/DecimalNumber.h"
#include "drill/QuestionGenerator.h"
#include "drill/RandomSource.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

using kelumo::DecimalNumber;

namespace {

// What pupils type, and what the buttons carry.
constexpr std::array<std::string_view, 8> kTypical = {
    "1.035", "0.81", "  01.0350", "989.01", "0.0001", "9890.1", "abc", "-1.035",
};

// Turns each byte into one UTF-16 unit without decoding, which is right for the plain ASCII texts
// used here.
std::u16string widened(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

void BM_ReadTypical(benchmark::State &state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        // The index only grows and the remainder picks the text: with 8 texts, the ninth pass
        // reads the first again. The result is thus an average over the mix, not the cost of one
        // text.
        benchmark::DoNotOptimize(DecimalNumber::read(kTypical[i++ % kTypical.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadTypical);

void BM_ReadTypicalUtf16(benchmark::State &state)
{
    std::array<std::u16string, kTypical.size()> texts;
    // Widened ahead of the loop, so the conversion is not part of the measured time.
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = widened(kTypical[i]);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecimalNumber::read(std::u16string_view(texts[i++ % texts.size()])));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadTypicalUtf16);

// A megabyte of text: zeros before a number, zeros after the point, and a
// run of digits too long to be a number, where reading stops at the 20th.
constexpr std::size_t kMegabyte = 1 << 20;
// The 3 characters of "1.5" are taken off the zeros, so the text is exactly 1,048,576 characters
// long; the next one gives up 2 for "1." in the same way.
const std::string kLeadingZeros = std::string(kMegabyte - 3, '0') + "1.5";
const std::string kTrailingZeros = "1." + std::string(kMegabyte - 2, '0');
const std::string kTooLong(kMegabyte, '7');

void BM_ReadMegabyte(benchmark::State &state, const std::string &text)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecimalNumber::read(text));
    }
    // Counts the whole text, however little of it was read. For too_long, which is given up at the
    // 20th digit, the rate is therefore no measure of scanning speed.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK_CAPTURE(BM_ReadMegabyte, leading_zeros, kLeadingZeros);
BENCHMARK_CAPTURE(BM_ReadMegabyte, trailing_zeros, kTrailingZeros);
BENCHMARK_CAPTURE(BM_ReadMegabyte, too_long, kTooLong);

void BM_ReadMegabyteUtf16(benchmark::State &state, const std::string &bytes)
{
    const std::u16string text = widened(bytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecimalNumber::read(std::u16string_view(text)));
    }
    // A unit takes two bytes, so a pass counts 2,097,152 bytes. At equal bytes per second, this
    // reads half as many characters as BM_ReadMegabyte.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations())
                            * static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
}
BENCHMARK_CAPTURE(BM_ReadMegabyteUtf16, leading_zeros, kLeadingZeros);
BENCHMARK_CAPTURE(BM_ReadMegabyteUtf16, trailing_zeros, kTrailingZeros);
BENCHMARK_CAPTURE(BM_ReadMegabyteUtf16, too_long, kTooLong);

void BM_ToText(benchmark::State &state)
{
    // The last value has 19 digits after the point, so a long text is timed along with the short
    // ones.
    const std::array<DecimalNumber, 5> values = {
        DecimalNumber::fromScaled(1035, 3), DecimalNumber::fromScaled(1, 4), DecimalNumber::fromScaled(98901, 1),
        DecimalNumber::fromWhole(98901), DecimalNumber::read("0.1234567890123456789").value(),
    };
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(values[i++ % values.size()].toText());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToText);

// A whole draw as the screens make it: reseed from the clock, draw, and
// write the question's texts.
void BM_Draw(benchmark::State &state)
{
    kelumo::ClockSeededRandom random;
    const kelumo::QuestionGenerator generator(random);
    for (auto _ : state) {
        benchmark::DoNotOptimize(generator.draw());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Draw);

// Does the work of BM_Draw and builds both texts as well, so the difference between the two
// results is the cost of writing them.
void BM_DrawAndWrite(benchmark::State &state)
{
    kelumo::ClockSeededRandom random;
    const kelumo::QuestionGenerator generator(random);
    for (auto _ : state) {
        const kelumo::Question question = generator.draw();
        benchmark::DoNotOptimize(question.premiseText());
        benchmark::DoNotOptimize(question.questionText());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawAndWrite);

} // namespace
