/*
 * Compares DecimalNumber's arithmetic, text, reading and equality with values worked out by hand.
 * The tables of texts to read are run through both overloads of read, with utf16 turning each
 * UTF-8 text into UTF-16, so the two must agree. A read gives an optional: zero stands for a text
 * without a number, and nothing stands for a number that is negative or too long. GuardedText
 * places a text against unreadable memory, and ForeignLocale changes the locales of the whole
 * process; both undo their work in the destructor, so a test that stops early leaves nothing
 * behind.
 */
#include "DecimalNumberPrinter.h"

#include "drill/DecimalNumber.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_view_literals;
using kelumo::DecimalNumber;

namespace {

// The value is units / 10^places, brought to normal form by fromScaled: dec(50, 2) ends up with
// units 5 and scale 1, and dec(100, 2) is a plain 1.
DecimalNumber dec(std::uint64_t units, unsigned places)
{
    return DecimalNumber::fromScaled(units, places);
}

// Decodes one character per pass and appends one or two UTF-16 units for it. The input must be
// well-formed UTF-8, as the literals here are: the length comes from the lead byte alone, and the
// bytes after it are taken without a check.
std::u16string utf16(std::string_view utf8)
{
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells the length of the sequence: 0xd9, which starts an Arabic decimal
        // separator, is below 0xe0 and so gives 2.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        // The mask drops the length bits of the lead byte, leaving 5, 4 or 3 bits for lengths 2, 3
        // and 4. For the bytes 0xd9 0xab it leaves 0x19, and the loop makes (0x19 << 6) | 0x2b =
        // 0x66b.
        std::uint32_t c = length == 1 ? lead : lead & (0x3fu >> (length - 1));
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3fu);
        i += length;
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // Characters from 0x10000 up need a surrogate pair. For 0x1f600 the remainder is
            // 0xf600, whose upper ten bits give 0xd83d and whose lower ten give 0xde00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xd800 + (c >> 10));
            out += static_cast<char16_t>(0xdc00 + (c & 0x3ff));
        }
    }
    return out;
}

std::string repeated(char c, std::size_t count)
{
    // The parentheses matter: with braces the two arguments would be taken as a list of characters
    // instead of a count and a character.
    return std::string(count, c);
}

// Two pages of memory of which only the first can be read. A text placed at
// the very end of the first page can be viewed as longer than it is; reading
// a single character past its end faults.
template<typename Char>
class GuardedText
{
public:
    // Copies the text so that its last character touches the page boundary, then makes a view that
    // runs on over the second page. The source is not needed after construction, so a temporary
    // may be passed.
    explicit GuardedText(std::basic_string_view<Char> readable)
        : m_pageSize(pageSize())
    {
        // A longer text would start before the mapped memory. Checking first also means there is
        // nothing to release when this throws.
        if (readable.size() * sizeof(Char) > m_pageSize)
            throw std::length_error("text longer than a page");
        m_memory = mapTwoPages(m_pageSize);
        auto *guard = static_cast<unsigned char *>(m_memory) + m_pageSize;
        protect(guard, m_pageSize);
        // The guard starts on a page boundary, so it is aligned for Char, and the text is laid out
        // backwards from it: ten char16_t begin 20 bytes before the guard.
        Char *end = reinterpret_cast<Char *>(guard);
        Char *begin = end - readable.size();
        std::copy(readable.begin(), readable.end(), begin);
        // The extra length covers the whole guard page: with a page of 4096 bytes that is 4096
        // more char or 2048 more char16_t. If the view ended with the text, a reader could stop at
        // the view's size and an overrun would go unnoticed.
        m_view = std::basic_string_view<Char>(begin, readable.size() + m_pageSize / sizeof(Char));
    }
    ~GuardedText() { unmap(m_memory, 2 * m_pageSize); }
    // A copy would hold the same mapping, and both destructors would release it.
    GuardedText(const GuardedText &) = delete;
    GuardedText &operator=(const GuardedText &) = delete;

    std::basic_string_view<Char> view() const { return m_view; }

private:
#if defined(_WIN32)
    // Protection works on whole pages, so the size has to be asked of the system for the boundary
    // to fall exactly behind the text.
    static std::size_t pageSize()
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwPageSize;
    }
    static void *mapTwoPages(std::size_t page)
    {
        void *memory = VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (!memory)
            throw std::runtime_error("VirtualAlloc failed");
        return memory;
    }
    static void protect(void *page, std::size_t size)
    {
        // The previous protection is not used, but VirtualProtect fails if it has nowhere to store
        // it.
        DWORD old = 0;
        if (!VirtualProtect(page, size, PAGE_NOACCESS, &old))
            throw std::runtime_error("VirtualProtect failed");
    }
    // MEM_RELEASE frees the whole reservation and demands a size of 0, which is why the size
    // passed in is ignored here.
    static void unmap(void *memory, std::size_t) { VirtualFree(memory, 0, MEM_RELEASE); }
#else
    static std::size_t pageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
    static void *mapTwoPages(std::size_t page)
    {
        void *memory = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure with MAP_FAILED, which is not a null pointer.
        if (memory == MAP_FAILED)
            throw std::runtime_error("mmap failed");
        return memory;
    }
    static void protect(void *page, std::size_t size)
    {
        if (mprotect(page, size, PROT_NONE) != 0)
            throw std::runtime_error("mprotect failed");
    }
    static void unmap(void *memory, std::size_t size) { munmap(memory, size); }
#endif

    // Kept because munmap has to be told the length of the mapping again at destruction.
    std::size_t m_pageSize;
    void *m_memory = nullptr;
    std::basic_string_view<Char> m_view;
};

// A numeric punctuation that differs from the C locale in every way that
// could leak into a number's text.
class CommaPoint : public std::numpunct<char>
{
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // One group size of three, which repeats for all digits further left: 1234567 becomes
    // 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

// Makes a machine locale with a comma as decimal point the global C locale
// where one is installed, and always a global C++ locale with CommaPoint;
// puts both back on destruction.
class ForeignLocale
{
public:
    // A null name only asks for the current locale. The answer is copied into a string at once,
    // because later setlocale calls may overwrite the buffer it points to.
    ForeignLocale() : m_previousC(std::setlocale(LC_ALL, nullptr)), m_previousCpp(std::locale())
    {
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8",
                                 "es_ES.UTF-8", "it_IT.UTF-8", "nl_NL.UTF-8", "German_Germany.1252"}) {
            // A C library may take any name and keep the C locale's point
            // (emscripten's): only a locale that really has a comma counts.
            if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
                m_cName = name;
                break;
            }
            // A name that was accepted but has no comma is already in force here, so it is undone
            // before the next one is tried.
            std::setlocale(LC_ALL, m_previousC.c_str());
        }
        // The locale takes ownership of the facet and deletes it. Built from the classic locale,
        // it differs in number punctuation only. Having a custom facet it has no name, so making
        // it global does not call setlocale, and the C locale chosen above stays in force.
        std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    }
    ~ForeignLocale()
    {
        // The C++ locale goes back first: if it has a name, making it global also sets the C
        // locale. Restoring the C locale afterwards gives it the last word.
        std::locale::global(m_previousCpp);
        std::setlocale(LC_ALL, m_previousC.c_str());
    }
    ForeignLocale(const ForeignLocale &) = delete;
    ForeignLocale &operator=(const ForeignLocale &) = delete;

    const std::string &cName() const { return m_cName; }

private:
    std::string m_previousC;
    std::locale m_previousCpp;
    // Stays empty when no listed name gave a comma; the test uses this to tell whether the C
    // locale really changed.
    std::string m_cName;
};

// An expected std::nullopt means that read refuses the number, while DecimalNumber() means that it
// finds no number or a zero. The text is only a view, so rows must be made from literals.
struct ReadCase
{
    std::string_view text;
    std::optional<DecimalNumber> expected;
};

// Reads the same text in both encodings. The UTF-16 string is a temporary that lasts until the end
// of the comparison, which is long enough for the view passed to read.
void expectReadsAs(std::string_view text, const std::optional<DecimalNumber> &expected)
{
    EXPECT_EQ(DecimalNumber::read(text), expected) << "text \"" << text << '"';
    EXPECT_EQ(DecimalNumber::read(std::u16string_view(utf16(text))), expected)
        << "text \"" << text << "\" in UTF-16";
}

} // namespace

// Besides the value, each row pins its normal form: units do not end in 0 while the scale is above
// 0, and zero has scale 0. So 4.5 x 1.2 multiplies to 540 with two places and must come out as 54
// with one. Dividing has two cases: 450 / 10 loses a zero from its units, 45 / 10 gains a place.
TEST(DecimalNumber, ArithmeticIsExactAndInNormalForm)
{
    const struct
    {
        const char *what;
        DecimalNumber result;
        std::uint64_t units;
        unsigned scale;
        std::string_view text;
    } cases[] = {
        {"0.9 x 0.9", dec(9, 1).times(dec(9, 1)), 81, 2, "0.81"},
        {"2.3 x 0.45", dec(23, 1).times(dec(45, 2)), 1035, 3, "1.035"},
        {"99 x 9.99", dec(99, 0).times(dec(999, 2)), 98901, 2, "989.01"},
        {"4.5 x 1.2", dec(45, 1).times(dec(12, 1)), 54, 1, "5.4"},
        {"2 x 0.5", dec(2, 0).times(dec(5, 1)), 1, 0, "1"},
        {"0.2 x 0.5", dec(2, 1).times(dec(5, 1)), 1, 1, "0.1"},
        {"0.8 x 0.05", dec(8, 1).times(dec(5, 2)), 4, 2, "0.04"},
        {"0 x 0.45", DecimalNumber().times(dec(45, 2)), 0, 0, "0"},
        {"fromScaled(20, 1)", dec(20, 1), 2, 0, "2"},
        {"fromScaled(50, 2)", dec(50, 2), 5, 1, "0.5"},
        {"fromScaled(45, 2)", dec(45, 2), 45, 2, "0.45"},
        {"fromScaled(7, 0)", dec(7, 0), 7, 0, "7"},
        {"fromScaled(100, 2)", dec(100, 2), 1, 0, "1"},
        {"fromScaled(0, 2)", dec(0, 2), 0, 0, "0"},
        {"fromWhole(450)", DecimalNumber::fromWhole(450), 450, 0, "450"},
        {"fromWhole(0)", DecimalNumber::fromWhole(0), 0, 0, "0"},
        {"0.5 x 100", dec(5, 1).times100(), 50, 0, "50"},
        {"0.45 x 10", dec(45, 2).times10(), 45, 1, "4.5"},
        {"4.5 x 100", dec(45, 1).times100(), 450, 0, "450"},
        {"98.901 x 100", dec(98901, 3).times100(), 98901, 1, "9890.1"},
        {"980.1 x 10", dec(9801, 1).times10(), 9801, 0, "9801"},
        {"0.001 x 100", dec(1, 3).times100(), 1, 1, "0.1"},
        {"450 / 10", DecimalNumber::fromWhole(450).dividedBy10(), 45, 0, "45"},
        {"45 / 10", DecimalNumber::fromWhole(45).dividedBy10(), 45, 1, "4.5"},
        {"0.001 / 10", dec(1, 3).dividedBy10(), 1, 4, "0.0001"},
        {"4.5 / 100", dec(45, 1).dividedBy100(), 45, 3, "0.045"},
        {"500 / 100", DecimalNumber::fromWhole(500).dividedBy100(), 5, 0, "5"},
        {"0 x 10", DecimalNumber().times10(), 0, 0, "0"},
        {"0 x 100", DecimalNumber().times100(), 0, 0, "0"},
        {"0 / 10", DecimalNumber().dividedBy10(), 0, 0, "0"},
        {"0 / 100", DecimalNumber().dividedBy100(), 0, 0, "0"},
        {"zero", DecimalNumber(), 0, 0, "0"},
    };
    // Units and scale are checked as well as the text, since 10 with scale 1 would break the
    // normal form even if it were written as 1.
    for (const auto &c : cases) {
        EXPECT_EQ(c.result.units(), c.units) << c.what;
        EXPECT_EQ(c.result.scale(), c.scale) << c.what;
        EXPECT_EQ(c.result.toText(), c.text) << c.what;
    }
}

// The rows cover zeros that have to be filled in behind the point (1 with scale 4 is 0.0001),
// whole numbers without a point, and the largest units. That last value has 20 digits, more than
// read accepts, so it is built with fromWhole.
TEST(DecimalNumber, TextIsPlainDecimal)
{
    const struct
    {
        DecimalNumber value;
        std::string_view text;
    } cases[] = {
        {DecimalNumber::fromWhole(1035), "1035"},
        {dec(45, 2), "0.45"},
        {dec(1, 3).dividedBy10(), "0.0001"},
        {dec(98901, 1), "9890.1"},
        {dec(2, 0), "2"},
        {DecimalNumber(), "0"},
        {DecimalNumber::fromWhole(1234567), "1234567"},
        {dec(1234567, 2), "12345.67"},
        {DecimalNumber::fromWhole(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {DecimalNumber::read("0.0000000000000000001").value(), "0.0000000000000000001"},
        {DecimalNumber::read("0.1234567890123456789").value(), "0.1234567890123456789"},
        {DecimalNumber::read("9999999999999999999").value(), "9999999999999999999"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.value.toText(), c.text);
}

TEST(DecimalNumber, TextDoesNotFollowTheLocale)
{
    // Has to exist before the stream below, because a stream takes the global locale when it is
    // constructed. Its destructor also restores the locales when an ASSERT leaves the test early.
    ForeignLocale locale;

    // The locale in force must really differ, or this test proves nothing.
    std::ostringstream stream;
    // Shows that the C++ locale is in force, in both the decimal point and the grouping.
    stream << 1234.5 << ' ' << 1234567;
    ASSERT_EQ(stream.str(), "1.234,5 1.234.567");
    if (locale.cName().empty()) {
        std::cout << "[   NOTE   ] no machine locale with a comma as decimal point is installed; "
                     "only the global C++ locale differs from C\n";
    } else {
        // Streams follow the C++ locale and snprintf the C locale, so the second one needs a check
        // of its own.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
        ASSERT_STREQ(buffer, "1,5") << locale.cName();
    }

    const struct
    {
        DecimalNumber value;
        std::string_view text;
    } cases[] = {
        {DecimalNumber::fromWhole(98901), "98901"},
        {DecimalNumber::fromWhole(1234567), "1234567"},
        {dec(1035, 3), "1.035"},
        {dec(98901, 1), "9890.1"},
        {dec(1, 3).dividedBy10(), "0.0001"},
        {DecimalNumber(), "0"},
    };
    // Writing and reading both run under the foreign locale, so a point or a group separator taken
    // from it would show up in either direction.
    for (const auto &c : cases) {
        EXPECT_EQ(c.value.toText(), c.text);
        EXPECT_EQ(DecimalNumber::read(c.text), c.value) << c.text;
    }
    // The comma ends the number even while it is the locale's own decimal point, so this reads as
    // 1 and not as 1.5.
    EXPECT_EQ(DecimalNumber::read("1,5"), dec(1, 0));
}

// The rows fix these rules: leading spaces and tabs are skipped, one sign may follow, and the
// number ends at the first character that cannot continue it. Without any digit the result is
// zero, so "-abc" gives 0. A minus sign refuses the text only when the value is not zero: "-0.000"
// is 0, "-0.5" is nothing. Digits and separators of other scripts end a number just as letters do.
TEST(DecimalNumber, ReadsTheLeadingNumber)
{
    // In the last row the literal is written in two pieces because \07 would be a single octal
    // escape, and the sv suffix keeps the characters behind the null.
    const ReadCase cases[] = {
        {"1.035", dec(1035, 3)},
        {"1.0350", dec(1035, 3)},
        {"01.035", dec(1035, 3)},
        {"   1.035", dec(1035, 3)},
        {"\t \t1.035", dec(1035, 3)},
        {"1.035abc", dec(1035, 3)},
        {"1.035   ", dec(1035, 3)},
        {"1,035", dec(1, 0)},
        {"1.0.35", dec(1, 0)},
        {".5", dec(5, 1)},
        {"5.", dec(5, 0)},
        {"+1.035", dec(1035, 3)},
        {"-1.035", std::nullopt},
        {"-0.5", std::nullopt},
        {"-.5", std::nullopt},
        {"-0", DecimalNumber()},
        {"-0.000", DecimalNumber()},
        {"-", DecimalNumber()},
        {"+", DecimalNumber()},
        {"-.", DecimalNumber()},
        {"-abc", DecimalNumber()},
        {"+-1", DecimalNumber()},
        {"", DecimalNumber()},
        {"   ", DecimalNumber()},
        {".", DecimalNumber()},
        {"..5", DecimalNumber()},
        {"abc", DecimalNumber()},
        {"a1.5", DecimalNumber()},
        {"0.81", dec(81, 2)},
        {"0001.5000", dec(15, 1)},
        {"2.0", dec(2, 0)},
        {"2.", dec(2, 0)},
        {"450", DecimalNumber::fromWhole(450)},
        {"0.0", DecimalNumber()},
        {"00", DecimalNumber()},
        {"1111111111111111111111111", std::nullopt},
        {"١٫٥", DecimalNumber()},
        {"٫5", DecimalNumber()},
        {"1٫5", dec(1, 0)},
        {"12٣", DecimalNumber::fromWhole(12)},
        {"،5", DecimalNumber()},
        {"\u200f1.5", DecimalNumber()},
        {"😀1.5", DecimalNumber()},
        {"4.5😀", dec(45, 1)},
        {"4.5\n7", dec(45, 1)},
        {"4.5\0" "7"sv, dec(45, 1)},
    };
    for (const ReadCase &c : cases)
        expectReadsAs(c.text, c.expected);
}

// A number may have at most 19 significant digits and 19 places. Any 19 digits fit in 64 bits,
// since 9999999999999999999 is below 18446744073709551615, while 20 digits may not. Leading zeros
// and zeros at the end of the fraction do not count, however many there are: 100000 zeros before
// "1.5" still give 15 with scale 1. A later non-zero digit makes the zeros before it count, so
// "1." with 30 zeros and a 1 is refused.
TEST(DecimalNumber, ReadBounds)
{
    const std::string nineteenNines = repeated('9', 19);
    const struct
    {
        std::string text;
        std::optional<std::uint64_t> units; // nothing: the text reads as nothing
        // Not looked at in rows where units holds nothing.
        unsigned scale;
    } cases[] = {
        {nineteenNines, 9999999999999999999ULL, 0},
        {repeated('9', 20), std::nullopt, 0},
        {"1" + repeated('0', 18), 1000000000000000000ULL, 0},
        {"1" + repeated('0', 19), std::nullopt, 0},
        {"18446744073709551616", std::nullopt, 0},
        {repeated('0', 30) + "1", 1, 0},
        {repeated('0', 30) + nineteenNines, 9999999999999999999ULL, 0},
        {repeated('0', 100000) + "1.5", 15, 1},
        {"0." + repeated('0', 18) + "1", 1, 19},
        {"0." + repeated('0', 18) + "9", 9, 19},
        {"0." + repeated('0', 19) + "1", std::nullopt, 0},
        {"0.1234567890123456789", 1234567890123456789ULL, 19},
        {"0.12345678901234567891", std::nullopt, 0},
        {"1234567890.123456789", 1234567890123456789ULL, 9},
        {"1234567890.1234567891", std::nullopt, 0},
        {"1234567890123456789.5", std::nullopt, 0},
        {"1234567890123456789.000", 1234567890123456789ULL, 0},
        {nineteenNines + "." + repeated('0', 30), 9999999999999999999ULL, 0},
        {"1." + repeated('0', 30), 1, 0},
        {"0.5" + repeated('0', 30), 5, 1},
        {"1." + repeated('0', 100000), 1, 0},
        {"1." + repeated('0', 30) + "1", std::nullopt, 0},
        {"0." + repeated('0', 100000) + "1", std::nullopt, 0},
        {"0." + repeated('0', 100000), 0, 0},
        {"-" + repeated('9', 20), std::nullopt, 0},
        {"-" + repeated('0', 30), 0, 0},
    };
    for (const auto &c : cases) {
        // Some texts have over 100000 characters, so messages show the first 48 and give the
        // length separately.
        const std::string_view shown = std::string_view(c.text).substr(0, 48);
        for (const auto &result : {DecimalNumber::read(c.text), DecimalNumber::read(std::u16string_view(utf16(c.text)))}) {
            if (!c.units) {
                EXPECT_FALSE(result.has_value()) << shown << " (" << c.text.size() << " characters)";
                continue;
            }
            // Must be an ASSERT, as the lines below access the value and an empty optional has
            // none.
            ASSERT_TRUE(result.has_value()) << shown << " (" << c.text.size() << " characters)";
            EXPECT_EQ(result->units(), *c.units) << shown;
            EXPECT_EQ(result->scale(), c.scale) << shown;
        }
    }
}

// The character that ends a number is the last one read: the text goes on
// into memory that faults when touched, so reading one character further
// would crash the test instead of passing it.
TEST(DecimalNumber, ReadingStopsWhereTheNumberEnds)
{
    // The prefixes leave the reader at different points when the ending character arrives: before
    // any digit, among whole digits, just behind the point, inside a fraction, after a signed zero
    // and after a long run of leading zeros.
    const struct
    {
        std::string text;
        DecimalNumber value;
    } prefixes[] = {
        {"", DecimalNumber()},
        {"12", DecimalNumber::fromWhole(12)},
        {"1.035", dec(1035, 3)},
        {"12.", DecimalNumber::fromWhole(12)},
        {"  0.5", dec(5, 1)},
        {"-0", DecimalNumber()},
        {repeated('0', 40) + "7", DecimalNumber::fromWhole(7)},
    };
    // The slash and the colon are the direct neighbours of 0 and 9 in ASCII, so they catch a digit
    // test that is off by one. Space and tab cannot be listed: behind the empty prefix they would
    // be skipped instead of ending the number. The null character needs sv, or its view would be
    // empty.
    const std::string_view enders[] = {
        ",", "٫", "٬", "،", "١", "٠", "۵", "😀", "\n", "\r", "\0"sv, "\x01", "\x1b", "\x7f",
        "\u200f", "\u200e", "\u061c", "\u202b", "\u2066", "/", ":", "=", "%",
    };
    for (const auto &[prefix, expected] : prefixes) {
        for (const std::string_view ender : enders) {
            const std::string text = prefix + std::string(ender);
            const std::u16string text16 = utf16(text);
            // This is 2 for the emoji, which is a surrogate pair, and 1 for the others.
            const std::size_t enderUnits16 = utf16(ender).size();

            // Only the first code unit of the ending character can be read.
            GuardedText<char> guarded(std::string_view(text).substr(0, prefix.size() + 1));
            // For "12" and the emoji the text has 4 units, and 4 - 2 + 1 = 3 of them stay
            // readable: both digits and the first surrogate.
            GuardedText<char16_t> guarded16(std::u16string_view(text16).substr(0, text16.size() - enderUnits16 + 1));
            EXPECT_EQ(DecimalNumber::read(guarded.view()), expected) << '"' << text << '"';
            EXPECT_EQ(DecimalNumber::read(guarded16.view()), expected) << '"' << text << "\" in UTF-16";

            // And whatever follows the ending character has no effect.
            EXPECT_EQ(DecimalNumber::read(text + "99.5"), expected) << '"' << text << '"';
            EXPECT_EQ(DecimalNumber::read(std::u16string_view(utf16(text + "99.5"))), expected) << '"' << text << '"';
        }
    }

    // A second point ends the number.
    const struct
    {
        std::string_view text;
        DecimalNumber expected;
    } secondPoints[] = {{"1.5.", dec(15, 1)}, {"1.0.", dec(1, 0)}, {"0..", DecimalNumber()}, {".5.", dec(5, 1)}};
    for (const auto &[text, expected] : secondPoints) {
        // The second point is the last readable character, so read has to decide on it without
        // looking further.
        GuardedText<char> guarded(text);
        EXPECT_EQ(DecimalNumber::read(guarded.view()), expected) << text;
        GuardedText<char16_t> guarded16(utf16(text));
        EXPECT_EQ(DecimalNumber::read(guarded16.view()), expected) << text;
    }

    // Once a number has more than 19 significant digits it reads as nothing,
    // without looking at any digit after the twentieth.
    const std::string twenty = repeated('0', 5) + repeated('8', 20);
    // The five leading zeros do not count, so the twentieth 8 is the last readable character. The
    // refusal has to come there, although the view claims that more text follows.
    GuardedText<char> guarded(twenty);
    EXPECT_FALSE(DecimalNumber::read(guarded.view()).has_value());
    GuardedText<char16_t> guarded16(utf16(twenty));
    EXPECT_FALSE(DecimalNumber::read(guarded16.view()).has_value());
}

// Normal form gives each value a single pair of units and scale, so 4.5 made as 45 with one place
// equals 450 with two. Where one side is a read result, the comparison is with an optional, which
// is equal only if it holds a value and that value matches.
TEST(DecimalNumber, EqualityIsNumericEquality)
{
    EXPECT_EQ(dec(45, 1), dec(450, 2));
    EXPECT_EQ(dec(45, 1), DecimalNumber::read("4.50"));
    EXPECT_EQ(DecimalNumber::fromWhole(2), dec(200, 2));
    EXPECT_EQ(DecimalNumber(), dec(0, 2));
    EXPECT_EQ(DecimalNumber(), DecimalNumber::read("abc"));
    EXPECT_EQ(DecimalNumber(), DecimalNumber::read("0.000"));
    EXPECT_EQ(dec(1035, 3), DecimalNumber::read("01.0350"));

    // Same units with a different scale: 4.5 is not 0.45, so comparing units alone would not do.
    EXPECT_NE(dec(45, 1), dec(45, 2));
    EXPECT_NE(dec(45, 1), DecimalNumber::fromWhole(45));
    EXPECT_NE(dec(1, 1), DecimalNumber());
    EXPECT_NE(dec(1035, 3), dec(1035, 3).times10());

    // Nothing equals no value, not even zero.
    EXPECT_NE(DecimalNumber::read("-1.035"), dec(1035, 3));
    EXPECT_NE(DecimalNumber::read("-1.035"), DecimalNumber());
    EXPECT_NE(DecimalNumber::read(repeated('1', 25)), DecimalNumber());
}

TEST(DecimalNumber, TextReadsBackAsTheSameValue)
{
    // Every value of up to five digits with up to four places, then values
    // at the bounds of reading.
    for (std::uint64_t units = 0; units < 100000; ++units) {
        DecimalNumber value = DecimalNumber::fromWhole(units);
        // Each step moves the point one place to the left: 12345 gives 12345, 1234.5, 123.45,
        // 12.345 and 1.2345. That makes 500000 values in two encodings, and the ASSERTs stop at
        // the first one that fails.
        for (int places = 0; places <= 4; ++places, value = value.dividedBy10()) {
            const std::string text = value.toText();
            ASSERT_EQ(DecimalNumber::read(text), value) << text;
            ASSERT_EQ(DecimalNumber::read(std::u16string_view(utf16(text))), value) << text;
        }
    }
    // These texts must already be in the form that toText writes, without surplus zeros, because
    // the output is compared with them character by character. They use up the 19 digits or the 19
    // places that read allows.
    for (const std::string_view text : {"9999999999999999999", "0.0000000000000000001", "0.1234567890123456789",
                                        "123456789.0123456789", "1000000000000000000"}) {
        const std::optional<DecimalNumber> value = DecimalNumber::read(text);
        ASSERT_TRUE(value.has_value()) << text;
        EXPECT_EQ(value->toText(), text);
        EXPECT_EQ(DecimalNumber::read(value->toText()), value) << text;
    }
}
