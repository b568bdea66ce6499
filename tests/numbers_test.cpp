// Whole numbers from setting texts, and hundredths of a millimetre to thousandths of an inch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "settings/numbers.h"
#include "support/wide_text.h"

namespace {

constexpr int kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr int kIntMin = std::numeric_limits<std::int32_t>::min();

struct NumberCase {
    const WCHAR* text;
    std::uint32_t decimals;
    int expected;
};

// None of these texts holds a ',' or any other character a user's separator could be, so the
// results are the same whatever the user's locale says.
TEST(ParseScaledNumber, TextsThatDoNotDependOnTheSeparator) {
    const NumberCase cases[] = {
        {WIDE(""), 0, 0},
        {WIDE("abc"), 0, 0},
        {WIDE("  7"), 0, 7},
        {WIDE("\t\r\n 8"), 0, 8},
        {WIDE("-3"), 0, -3},
        {WIDE("+4"), 0, 4},
        {WIDE("- 3"), 0, 0},  // the sign must touch the digits
        {WIDE("2.5"), 0, 3},  // half away from zero
        {WIDE("-2.5"), 0, -3},
        {WIDE("0.5"), 0, 1},
        {WIDE("0.49"), 0, 0},
        {WIDE("-0.4"), 0, 0},
        {WIDE("2.4999"), 0, 2},
        {WIDE(".5"), 0, 1},
        {WIDE("5."), 0, 5},
        {WIDE("1.2.3"), 0, 1},  // one decimal point at most
        {WIDE("1e2"), 0, 100},
        {WIDE("1E2"), 0, 100},
        {WIDE("25e-1"), 0, 3},
        {WIDE("1e"), 0, 1},  // an exponent without digits is not part of the number
        {WIDE("1e+"), 0, 1},
        {WIDE("12abc"), 0, 12},
        {WIDE("7 mm"), 0, 7},
        // Only ASCII digits count: ARABIC-INDIC DIGIT ONE and FULLWIDTH DIGIT ONE end the number.
        {WIDE("\u0661"), 0, 0},
        {WIDE("7\u0661"), 0, 7},
        {WIDE("\uFF11"), 0, 0},
        {WIDE("3\u00A05"), 0, 3},  // NO-BREAK SPACE
        // Not a number form: the converter knows digits only.
        {WIDE("nan"), 0, 0},
        {WIDE("inf"), 0, 0},
        {WIDE("-infinity"), 0, 0},
        // Scaled by ten once per decimal place before rounding.
        {WIDE("1.25"), 2, 125},
        {WIDE("1.2"), 2, 120},
        {WIDE("-0.4"), 2, -40},
        {WIDE("7"), 3, 7000},
        {WIDE("-0.004"), 2, 0},
        // Beyond the 32-bit range the result saturates.
        {WIDE("2147483647"), 0, kIntMax},
        {WIDE("-2147483648"), 0, kIntMin},
        {WIDE("2147483648"), 0, kIntMax},
        {WIDE("1e12"), 0, kIntMax},
        {WIDE("-1e12"), 0, kIntMin},
        {WIDE("1e400"), 0, kIntMax},
        {WIDE("-1e400"), 0, kIntMin},
        {WIDE("1e-400"), 0, 0},
        {WIDE("5"), 400, kIntMax},
        {WIDE("-5"), 400, kIntMin},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(ParseScaledNumber(c.text, c.decimals), c.expected)
            << "text \"" << Printable(c.text) << "\", decimals " << c.decimals;
    }
}

TEST(ParseScaledNumber, LeavesTheCallersTextAlone) {
    const WString text = WIDE("3,7.1");
    ParseScaledNumber(text, 0);
    EXPECT_EQ(text, WString(WIDE("3,7.1")));
}

TEST(ParseLeadingDouble, ReadsTheNumberWithPointWhateverTheCLocale) {
    struct Case {
        const WCHAR* text;
        double expected;
    } const cases[] = {
        {WIDE("2.5"), 2.5},   {WIDE("-0.125x"), -0.125}, {WIDE("  1e3"), 1000.0},
        {WIDE("3,7"), 3.0},   {WIDE("abc"), 0.0},        {WIDE(""), 0.0},
        {WIDE("1e-2"), 0.01}, {WIDE("007.50"), 7.5},     {WIDE("4\u0665"), 4.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseLeadingDouble(c.text), c.expected) << "text \"" << Printable(c.text) << "\"";
    }
    EXPECT_EQ(ParseLeadingDouble(WIDE("1e400")), HUGE_VAL);
    EXPECT_EQ(ParseLeadingDouble(WIDE("-1e400")), -HUGE_VAL);
}

TEST(TruncateClamped, TowardZeroWithinTheLimitsAndZeroForNotANumber) {
    struct Case {
        double x;
        std::int32_t expected;
    } const cases[] = {
        {-45.45, -45},    {45.99, 45},        {-0.99, 0},        {1e300, 1000},
        {-1e300, -1000},  {1000.0, 1000},     {-1000.5, -1000},  {999.9, 999},
        {HUGE_VAL, 1000}, {-HUGE_VAL, -1000}, {std::nan(""), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncateClamped(c.x, -1000, 1000), c.expected) << "x " << c.x;
    }
}

TEST(ToThousandthInch, RoundsHalfAwayFromZero) {
    struct Case {
        int hundredthsOfMillimetre;
        int expected;
    } const cases[] = {
        {0, 0},
        {1, 0},
        {2, 1},
        {-2, -1},
        {21000, 8268},
        {-21000, -8268},
        {29700, 11693},
        {42000, 16535},
        {21590, 8500},
        {27940, 11000},
        {kIntMax, 845466003},
        {kIntMin, -845466003},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToThousandthInch(c.hundredthsOfMillimetre), c.expected)
            << "hundredths of a millimetre " << c.hundredthsOfMillimetre;
    }
}

}  // namespace
