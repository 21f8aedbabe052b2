#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelumo {

// An exact, never negative decimal value: units / 10^scale, always in normal
// form, so that equal values have equal fields.
class DecimalNumber
{
public:
    static constexpr int kMaxDigits = 19;

    constexpr DecimalNumber() = default;

    static DecimalNumber fromWhole(std::uint64_t n);
    static DecimalNumber fromScaled(std::uint64_t n, unsigned places);

    // The number at the start of a text; nothing for a negative number or
    // one beyond 19 digits or 19 places. A text that does not begin with a
    // number reads as 0.
    static std::optional<DecimalNumber> read(std::string_view text);
    static std::optional<DecimalNumber> read(std::u16string_view text);

    std::uint64_t units() const { return m_units; }
    std::uint8_t scale() const { return m_scale; }

    DecimalNumber times(DecimalNumber other) const;
    DecimalNumber times10() const;
    DecimalNumber times100() const;
    DecimalNumber dividedBy10() const;
    DecimalNumber dividedBy100() const;

    std::string toText() const;

    friend bool operator==(DecimalNumber, DecimalNumber) = default;

private:
    constexpr DecimalNumber(std::uint64_t units, std::uint8_t scale) : m_units(units), m_scale(scale) {}
    static DecimalNumber normalised(std::uint64_t units, unsigned scale);
    DecimalNumber shiftedLeft(unsigned places) const;

    std::uint64_t m_units = 0;
    std::uint8_t m_scale = 0;
};

} // namespace kelumo
