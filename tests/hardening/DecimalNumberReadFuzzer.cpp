// Feeds arbitrary bytes to both overloads of DecimalNumber::read and checks
// every result against a reading of its own, written the slow and obvious
// way: collect the digits as text, drop the zeros that carry no weight,
// count what is left. The two must agree exactly, value or nothing, and the
// value's text must be the number as written, less those zeros.
//
// Built as a libFuzzer target with clang, and in every build as a replay of
// the seed corpus (DecimalNumberReadReplay.cpp).

#include "drill/DecimalNumber.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using kelumo::DecimalNumber;

namespace {

constexpr std::size_t kMostDigits = 19;

struct PlainReading
{
    bool nothing = false;   // negative, or beyond 19 digits or 19 places
    std::string units = "0"; // the significant digits
    std::size_t places = 0;
    std::string text = "0";
};

template<typename Char>
PlainReading readPlainly(std::basic_string_view<Char> in)
{
    std::size_t i = 0;
    const auto is = [&](char c) { return i < in.size() && in[i] == static_cast<Char>(c); };
    const auto isDigit = [&] { return i < in.size() && in[i] >= Char('0') && in[i] <= Char('9'); };

    while (is(' ') || is('\t'))
        ++i;
    const bool minus = is('-');
    if (is('-') || is('+'))
        ++i;
    std::string whole, fraction;
    while (isDigit())
        whole += static_cast<char>(in[i++]);
    if (is('.')) {
        ++i;
        while (isDigit())
            fraction += static_cast<char>(in[i++]);
    }

    // erase(0, npos) and erase(npos + 1) both empty an all-zero run.
    whole.erase(0, whole.find_first_not_of('0'));
    fraction.erase(fraction.find_last_not_of('0') + 1);
    std::string units = whole + fraction;
    units.erase(0, units.find_first_not_of('0'));

    PlainReading reading;
    if (units.empty())
        return reading; // zero, with or without a sign
    if (minus || units.size() > kMostDigits || fraction.size() > kMostDigits) {
        reading.nothing = true;
        return reading;
    }
    reading.units = units;
    reading.places = fraction.size();
    reading.text = (whole.empty() ? "0" : whole) + (fraction.empty() ? "" : "." + fraction);
    return reading;
}

void show(const char *what, const std::uint8_t *data, std::size_t size)
{
    std::fprintf(stderr, "%s: %zu bytes:", what, size);
    for (std::size_t i = 0; i < size; ++i)
        std::fprintf(stderr, " %02x", data[i]);
    std::fprintf(stderr, "\n");
}

[[noreturn]] void disagree(const char *overload, const std::uint8_t *data, std::size_t size,
                           const PlainReading &expected, const std::optional<DecimalNumber> &got)
{
    show(overload, data, size);
    if (expected.nothing)
        std::fprintf(stderr, "  expected: nothing\n");
    else
        std::fprintf(stderr, "  expected: units %s, places %zu, text %s\n", expected.units.c_str(),
                     expected.places, expected.text.c_str());
    if (got)
        std::fprintf(stderr, "  read:     units %llu, places %u, text %s\n",
                     static_cast<unsigned long long>(got->units()), unsigned{got->scale()}, got->toText().c_str());
    else
        std::fprintf(stderr, "  read:     nothing\n");
    std::abort();
}

template<typename Char>
std::optional<DecimalNumber> checkReading(std::basic_string_view<Char> text, const char *overload,
                                          const std::uint8_t *data, std::size_t size)
{
    const std::optional<DecimalNumber> got = DecimalNumber::read(text);
    const PlainReading expected = readPlainly(text);
    if (expected.nothing != !got.has_value())
        disagree(overload, data, size, expected, got);
    if (!got)
        return got;
    if (std::to_string(got->units()) != expected.units || got->scale() != expected.places
        || got->toText() != expected.text)
        disagree(overload, data, size, expected, got);
    if (DecimalNumber::read(got->toText()) != got)
        disagree("the value's own text", data, size, expected, DecimalNumber::read(got->toText()));
    return got;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The raw bytes as an 8-bit text.
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const auto narrow = checkReading(bytes, "read(std::string_view)", data, size);

    // The bytes two at a time as UTF-16 code units, in the machine's order;
    // an odd last byte is left out. The copy is exactly as long as the view,
    // so a read past its end is caught.
    std::vector<char16_t> units(size / 2);
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    checkReading(std::u16string_view(units.data(), units.size()), "read(std::u16string_view)", data, size);

    // Each byte as one code unit: the two overloads read the same text alike.
    std::vector<char16_t> widened(size);
    for (std::size_t i = 0; i < size; ++i)
        widened[i] = data[i];
    const auto wide = checkReading(std::u16string_view(widened.data(), widened.size()),
                                   "read(std::u16string_view) of the bytes widened", data, size);
    if (wide != narrow) {
        show("the same bytes read as 8 and as 16 bits differ", data, size);
        std::abort();
    }
    return 0;
}
