/*
 * Builds every question of every type and compares its numbers and texts with results worked out
 * separately in integer arithmetic. kDesign gives the ranges and places of each type;
 * checkQuestion tests one pair of whole numbers and, if its numbers are right, adds them to a
 * running record of extremes. The records of the types are then compared with the design and
 * merged for the bounds of the whole drill. A short table of fully written examples ties the
 * computed texts to literal ones.
 */
#include "DecimalNumberPrinter.h"

#include "drill/DecimalNumber.h"
#include "drill/Question.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

using kelumo::DecimalNumber;
using kelumo::Question;
using kelumo::QuestionType;

namespace {

// The space at the end, and the two at the end of the next text, are part of what is compared.
constexpr std::string_view kPremiseWords = "إذا علمت ان ";
constexpr std::string_view kQuestionWords = "فإن  ";
constexpr std::string_view kTimes = "\u00d7";

// Writes an expected value as units and places: dec(81, 2) is 0.81.
DecimalNumber dec(std::uint64_t units, unsigned places)
{
    return DecimalNumber::fromScaled(units, places);
}

// An exponent of 0 gives 1. The result fits in 64 bits up to an exponent of 19.
std::uint64_t powerOfTen(unsigned exponent)
{
    std::uint64_t power = 1;
    while (exponent-- > 0)
        power *= 10;
    return power;
}

// n / 10^places written out digit by digit, the way a pupil writes it.
std::string plainText(std::uint64_t n, unsigned places)
{
    // Needed for more than speed: without it the padding below would ask for 0 - 1 zeros, which
    // wraps round to a huge count.
    if (places == 0)
        return std::to_string(n);
    const std::uint64_t power = powerOfTen(places);
    std::string text = std::to_string(n / power);
    std::string fraction = std::to_string(n % power);
    // The remainder loses its leading zeros as a number and gets them back here: 1035 with three
    // places leaves 35, which becomes "035" and gives 1.035.
    fraction.insert(0, places - fraction.size(), '0');
    // Zeros at the end go, and the point goes with them if nothing is left: 5400 with three places
    // gives 5.4, and 1000 gives 1.
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        text += "." + fraction;
    return text;
}

// The design of each type, with the products it can give.
struct TypeDesign
{
    QuestionType type;
    // The ranges are exclusive upper limits: with a range of 100 the whole number runs from 1 to
    // 99.
    unsigned firstRange;
    unsigned secondRange;
    // How many places the point moves left in each factor; the product has the sum of both.
    unsigned firstPlaces;
    unsigned secondPlaces;
    DecimalNumber smallestProduct;
    DecimalNumber largestProduct;
    // Both factors at their top, before any point is set: 99 x 999 = 98901.
    std::uint64_t largestWholeProduct;
    bool showsHundredTimes; // 100p on a product choice button
    bool showsHundredth;    // p/100 on a product choice button
};

// The product columns follow from the ranges and places. For Type2, 1 x 1 and 99 x 999 with 1 + 2
// places give 0.001 and 98.901.
const TypeDesign kDesign[] = {
    {QuestionType::Type0, 10, 10, 1, 1, dec(1, 2), dec(81, 2), 81, false, false},
    {QuestionType::Type1, 100, 100, 1, 2, dec(1, 3), dec(9801, 3), 9801, true, false},
    {QuestionType::Type2, 100, 1000, 1, 2, dec(1, 3), dec(98901, 3), 98901, true, false},
    {QuestionType::Type3, 100, 1000, 0, 2, dec(1, 2), dec(98901, 2), 98901, false, false},
    {QuestionType::Type4, 100, 1000, 1, 2, dec(1, 3), dec(98901, 3), 98901, true, false},
    {QuestionType::Type5, 100, 100, 0, 1, dec(1, 1), dec(9801, 1), 9801, false, true},
};

// Zero must have scale 0. For other values a final 0 in the units is allowed only without places:
// 450 with scale 0 is normal, 450 with scale 2 is not.
bool inNormalForm(DecimalNumber d)
{
    return d.units() == 0 ? d.scale() == 0 : d.scale() == 0 || d.units() % 10 != 0;
}

// Whether d is n / 10^places.
bool hasValue(DecimalNumber d, std::uint64_t n, unsigned places)
{
    // Cross-multiplying keeps this exact, without division: 5.4 against 5400/10^3 compares 54 x
    // 1000 with 5400 x 10. The scale is tested first so that the power on the right stays small
    // enough for 64 bits.
    return d.scale() <= 8 && d.units() * powerOfTen(places) == n * powerOfTen(d.scale());
}

// d in ten-thousandths, for values of at most four places.
std::uint64_t tenThousandths(DecimalNumber d)
{
    // 0.45 becomes 45 x 10^2 = 4500. A scale above 4 would make the subtraction wrap round, so
    // callers must have checked it.
    return d.units() * powerOfTen(4u - d.scale());
}

// Keeps values as ten-thousandths, so that numbers with different scales can be compared as
// integers.
struct Extremes
{
    // The two start at opposite ends, so the first value added replaces both, and merging a record
    // that is still empty changes nothing.
    std::uint64_t smallest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t largest = 0;
    unsigned mostPlaces = 0;

    void add(DecimalNumber d)
    {
        smallest = std::min(smallest, tenThousandths(d));
        largest = std::max(largest, tenThousandths(d));
        mostPlaces = std::max(mostPlaces, unsigned{d.scale()});
    }
    void add(const Extremes &other)
    {
        smallest = std::min(smallest, other.smallest);
        largest = std::max(largest, other.largest);
        mostPlaces = std::max(mostPlaces, other.mostPlaces);
    }
};

struct SpaceExtremes
{
    Extremes wholeProducts;
    Extremes factors;
    Extremes products;
    // Products moved by tens, limited to those that a type shows.
    Extremes shifted;

    void add(const SpaceExtremes &other)
    {
        wholeProducts.add(other.wholeProducts);
        factors.add(other.factors);
        products.add(other.products);
        shifted.add(other.shifted);
    }
};

// A value of the drill: n / 10^places, in normal form, never 0, of at most
// five significant digits and four places, written plainly and read back.
void checkDrillValue(const char *what, DecimalNumber d, std::uint64_t n, unsigned places)
{
    EXPECT_TRUE(hasValue(d, n, places)) << what << ": " << ::testing::PrintToString(d) << " is not " << n << "/10^" << places;
    EXPECT_TRUE(inNormalForm(d)) << what << ": " << ::testing::PrintToString(d);
    EXPECT_NE(d.units(), 0u) << what;
    // 98901 is 99 x 999. Moving a product by tens, where a type shows it, uses up or adds places
    // and does not lift the units above this.
    EXPECT_LE(d.units(), 98901u) << what;
    EXPECT_LE(d.scale(), 4u) << what;
    EXPECT_EQ(d.toText(), plainText(n, places)) << what;
    EXPECT_EQ(DecimalNumber::read(d.toText()), d) << what;
}

// Expected values come from a and b alone. Moving the point is written as a change of the
// numerator or of the places, so 10p is ab x 10 over the same power and p/10 is ab with one place
// more.
void checkQuestion(const TypeDesign &design, unsigned a, unsigned b, SpaceExtremes &extremes)
{
    const Question q = Question::make(design.type, a, b);
    const std::uint64_t ab = std::uint64_t{a} * b;
    const unsigned places = design.firstPlaces + design.secondPlaces;

    EXPECT_EQ(q.type(), design.type);
    EXPECT_EQ(q.firstWhole(), a);
    EXPECT_EQ(q.secondWhole(), b);
    checkDrillValue("x", q.firstFactor(), a, design.firstPlaces);
    checkDrillValue("y", q.secondFactor(), b, design.secondPlaces);
    checkDrillValue("p", q.product(), ab, places);
    checkDrillValue("10p", q.product().times10(), ab * 10, places);
    checkDrillValue("p/10", q.product().dividedBy10(), ab, places + 1);
    if (design.showsHundredTimes)
        checkDrillValue("100p", q.product().times100(), ab * 100, places);
    if (design.showsHundredth)
        checkDrillValue("p/100", q.product().dividedBy100(), ab, places + 2);
    // Stops before anything is added to the extremes, since a value with more than four places
    // would break the conversion to ten-thousandths.
    if (::testing::Test::HasFailure())
        return;

    // Out of the drill's range, p/100 and 100p still have their exact values.
    EXPECT_TRUE(hasValue(q.product().times100(), ab * 100, places));
    // For a product with three places this reaches a scale of 5, which hasValue can take but
    // tenThousandths cannot.
    EXPECT_TRUE(hasValue(q.product().dividedBy100(), ab, places + 2));

    const std::string wholeEquation = plainText(a, 0) + std::string(kTimes) + plainText(b, 0) + "=" + plainText(ab, 0);
    const std::string decimalEquation =
        plainText(a, design.firstPlaces) + std::string(kTimes) + plainText(b, design.secondPlaces) + "=";
    EXPECT_EQ(q.wholeEquationText(), wholeEquation);
    EXPECT_EQ(q.decimalEquationText(), decimalEquation);
    EXPECT_EQ(q.premiseText(), std::string(kPremiseWords) + wholeEquation);
    EXPECT_EQ(q.questionText(), std::string(kQuestionWords) + decimalEquation);

    extremes.wholeProducts.add(DecimalNumber::fromWhole(a));
    extremes.wholeProducts.add(DecimalNumber::fromWhole(b));
    extremes.wholeProducts.add(DecimalNumber::fromWhole(ab));
    extremes.factors.add(q.firstFactor());
    extremes.factors.add(q.secondFactor());
    extremes.products.add(q.product());
    extremes.shifted.add(q.product().times10());
    extremes.shifted.add(q.product().dividedBy10());
    // Only shown values count here. For Type3, 100p would reach 98901, far above the 9890.1
    // expected as the top of this group.
    if (design.showsHundredTimes)
        extremes.shifted.add(q.product().times100());
    if (design.showsHundredth)
        extremes.shifted.add(q.product().dividedBy100());
}

} // namespace

// The walk through all questions takes its ranges from kDesign, so this comparison with rangesOf
// is what ties that walk to the ranges the program uses.
TEST(Question, RangesOfEachType)
{
    for (const TypeDesign &design : kDesign) {
        const kelumo::TypeRanges ranges = kelumo::rangesOf(design.type);
        EXPECT_EQ(ranges.firstRange, design.firstRange) << static_cast<int>(design.type);
        EXPECT_EQ(ranges.secondRange, design.secondRange) << static_cast<int>(design.type);
        EXPECT_EQ(ranges.firstPlaces, design.firstPlaces) << static_cast<int>(design.type);
        EXPECT_EQ(ranges.secondPlaces, design.secondPlaces) << static_cast<int>(design.type);
    }
}

// The expected texts are written out in full and do not depend on plainText. The rows include
// factors that lose their places, such as 10 and 100 for Type2, which become 1 and 1, and the
// smallest and largest pairs of some types.
TEST(Question, WorkedExamples)
{
    const struct
    {
        QuestionType type;
        unsigned a;
        unsigned b;
        std::string_view premise;
        std::string_view question;
        std::string_view product;
    } cases[] = {
        {QuestionType::Type0, 3, 7, "إذا علمت ان 3\u00d77=21", "فإن  0.3\u00d70.7=", "0.21"},
        {QuestionType::Type1, 23, 45, "إذا علمت ان 23\u00d745=1035", "فإن  2.3\u00d70.45=", "1.035"},
        {QuestionType::Type1, 20, 50, "إذا علمت ان 20\u00d750=1000", "فإن  2\u00d70.5=", "1"},
        {QuestionType::Type2, 45, 120, "إذا علمت ان 45\u00d7120=5400", "فإن  4.5\u00d71.2=", "5.4"},
        {QuestionType::Type3, 7, 305, "إذا علمت ان 7\u00d7305=2135", "فإن  7\u00d73.05=", "21.35"},
        {QuestionType::Type4, 8, 5, "إذا علمت ان 8\u00d75=40", "فإن  0.8\u00d70.05=", "0.04"},
        {QuestionType::Type5, 12, 34, "إذا علمت ان 12\u00d734=408", "فإن  12\u00d73.4=", "40.8"},
        {QuestionType::Type2, 10, 100, "إذا علمت ان 10\u00d7100=1000", "فإن  1\u00d71=", "1"},
        {QuestionType::Type3, 99, 999, "إذا علمت ان 99\u00d7999=98901", "فإن  99\u00d79.99=", "989.01"},
        {QuestionType::Type4, 1, 1, "إذا علمت ان 1\u00d71=1", "فإن  0.1\u00d70.01=", "0.001"},
        {QuestionType::Type5, 99, 99, "إذا علمت ان 99\u00d799=9801", "فإن  99\u00d79.9=", "980.1"},
    };
    for (const auto &c : cases) {
        const Question q = Question::make(c.type, c.a, c.b);
        EXPECT_EQ(q.premiseText(), c.premise);
        EXPECT_EQ(q.questionText(), c.question);
        EXPECT_EQ(q.product().toText(), c.product);
        // Ties the word constants used by checkQuestion to the literal texts of this table.
        EXPECT_EQ(q.premiseText(), std::string(kPremiseWords) + q.wholeEquationText());
        EXPECT_EQ(q.questionText(), std::string(kQuestionWords) + q.decimalEquationText());
    }
}

// Every question that a draw can give, one by one.
TEST(Question, WholeQuestionSpace)
{
    SpaceExtremes all;
    for (const TypeDesign &design : kDesign) {
        // Adds the type to each failure reported from inside checkQuestion, which does not name it
        // itself.
        SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(design.type));
        SpaceExtremes extremes;
        // Both loops start at 1, as a question has no zero factor, and stop before the range. That
        // makes 81 questions for Type0, 9801 each for Type1 and Type5 and 98901 each for the other
        // three: 316386 in all.
        for (unsigned a = 1; a < design.firstRange; ++a) {
            for (unsigned b = 1; b < design.secondRange; ++b) {
                checkQuestion(design, a, b, extremes);
                // Leaves at the first wrong question, because one mistake would otherwise be
                // reported again for a great many pairs.
                if (HasFailure()) {
                    ADD_FAILURE() << "first wrong question: a " << a << ", b " << b;
                    return;
                }
            }
        }
        // Both sides are in ten-thousandths: the smallest product of Type0, 0.01, is compared as
        // 100.
        EXPECT_EQ(extremes.products.smallest, tenThousandths(design.smallestProduct));
        EXPECT_EQ(extremes.products.largest, tenThousandths(design.largestProduct));
        EXPECT_EQ(extremes.products.mostPlaces, design.firstPlaces + design.secondPlaces);
        EXPECT_EQ(extremes.wholeProducts.smallest, tenThousandths(DecimalNumber::fromWhole(1)));
        EXPECT_EQ(extremes.wholeProducts.largest, tenThousandths(DecimalNumber::fromWhole(design.largestWholeProduct)));
        all.add(extremes);
    }

    // The bounds of the whole drill.
    const struct
    {
        const char *what;
        // Refers to the merged record, which is complete by now since the loop over the types has
        // ended.
        const Extremes &extremes;
        DecimalNumber smallest;
        DecimalNumber largest;
        unsigned mostPlaces;
    } bounds[] = {
        {"a, b and a x b", all.wholeProducts, dec(1, 0), dec(98901, 0), 0},
        {"x and y", all.factors, dec(1, 2), dec(99, 0), 2},
        {"p", all.products, dec(1, 3), dec(98901, 2), 3},
        {"10p, 100p, p/10, p/100", all.shifted, dec(1, 4), dec(98901, 1), 4},
    };
    // Each bound comes from some type's extreme pair: the largest p, 989.01, is Type3's 99 x 9.99,
    // and the smallest shifted value, 0.0001, is a tenth of 0.1 x 0.01.
    for (const auto &bound : bounds) {
        EXPECT_EQ(bound.extremes.smallest, tenThousandths(bound.smallest)) << bound.what;
        EXPECT_EQ(bound.extremes.largest, tenThousandths(bound.largest)) << bound.what;
        EXPECT_EQ(bound.extremes.mostPlaces, bound.mostPlaces) << bound.what;
    }
}
