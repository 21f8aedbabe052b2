#include "drill/DecimalNumber.h"

// Invariants of every DecimalNumber:
//  - normal form: when scale > 0, units is not a multiple of 10; zero is (0, 0);
//  - scale is at most 19 (a read value) and units fits 64 bits.
// The arithmetic is applied only to values of the drill (at most five
// significant digits and four places), where no result leaves these bounds.

namespace kelumo {

namespace {

constexpr std::uint64_t kPowersOfTen[] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL,
};

template<typename Char>
constexpr bool isDigit(Char c)
{
    return c >= Char('0') && c <= Char('9');
}

template<typename Char>
std::optional<DecimalNumber> readNumber(std::basic_string_view<Char> text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && (text[i] == Char(' ') || text[i] == Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == Char('+') || text[i] == Char('-'))) {
        negative = text[i] == Char('-');
        ++i;
    }

    // Leading zeros of the whole part carry no weight; once more than 19
    // significant digits stand before the point, the number is out of
    // bounds whatever follows, so reading stops there.
    std::uint64_t units = 0;
    int significant = 0;
    bool anyDigit = false;
    for (; i < n && isDigit(text[i]); ++i) {
        anyDigit = true;
        if (significant == 0 && text[i] == Char('0'))
            continue;
        if (++significant > DecimalNumber::kMaxDigits)
            return std::nullopt;
        units = units * 10 + static_cast<std::uint64_t>(text[i] - Char('0'));
    }

    // Zeros after the point count only once a later non-zero digit follows
    // them, so a run of trailing zeros is dropped without being held.
    unsigned scale = 0;
    if (i < n && text[i] == Char('.')) {
        std::size_t pendingZeros = 0;
        for (++i; i < n && isDigit(text[i]); ++i) {
            anyDigit = true;
            if (text[i] == Char('0')) {
                ++pendingZeros;
                continue;
            }
            const std::size_t places = scale + pendingZeros + 1;
            if (places > DecimalNumber::kMaxDigits)
                return std::nullopt;
            const int digitsAdded = static_cast<int>(pendingZeros) + 1;
            if (significant > 0 || units > 0)
                significant += digitsAdded;
            else
                significant = 1;
            if (significant > DecimalNumber::kMaxDigits)
                return std::nullopt;
            units = units * kPowersOfTen[pendingZeros] * 10 + static_cast<std::uint64_t>(text[i] - Char('0'));
            scale = static_cast<unsigned>(places);
            pendingZeros = 0;
        }
    }

    if (!anyDigit || units == 0)
        return DecimalNumber();
    if (negative)
        return std::nullopt;
    return DecimalNumber::fromScaled(units, scale);
}

} // namespace

DecimalNumber DecimalNumber::normalised(std::uint64_t units, unsigned scale)
{
    if (units == 0)
        return DecimalNumber();
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    return DecimalNumber(units, static_cast<std::uint8_t>(scale));
}

DecimalNumber DecimalNumber::fromWhole(std::uint64_t n)
{
    return DecimalNumber(n, 0);
}

DecimalNumber DecimalNumber::fromScaled(std::uint64_t n, unsigned places)
{
    return normalised(n, places);
}

std::optional<DecimalNumber> DecimalNumber::read(std::string_view text)
{
    return readNumber(text);
}

std::optional<DecimalNumber> DecimalNumber::read(std::u16string_view text)
{
    return readNumber(text);
}

DecimalNumber DecimalNumber::times(DecimalNumber other) const
{
    return normalised(m_units * other.m_units, unsigned{m_scale} + other.m_scale);
}

DecimalNumber DecimalNumber::shiftedLeft(unsigned places) const
{
    if (m_scale >= places)
        return DecimalNumber(m_units, static_cast<std::uint8_t>(m_scale - places));
    return DecimalNumber(m_units * kPowersOfTen[places - m_scale], 0);
}

DecimalNumber DecimalNumber::times10() const
{
    return shiftedLeft(1);
}

DecimalNumber DecimalNumber::times100() const
{
    return shiftedLeft(2);
}

DecimalNumber DecimalNumber::dividedBy10() const
{
    return normalised(m_units, m_scale + 1u);
}

DecimalNumber DecimalNumber::dividedBy100() const
{
    return normalised(m_units, m_scale + 2u);
}

std::string DecimalNumber::toText() const
{
    std::string digits = std::to_string(m_units);
    if (m_scale == 0)
        return digits;
    if (digits.size() <= m_scale)
        digits.insert(0, m_scale + 1 - digits.size(), '0');
    digits.insert(digits.size() - m_scale, 1, '.');
    return digits;
}

} // namespace kelumo
