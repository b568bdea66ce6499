// The user's decimal separator in the conversion of setting texts. The test command runs these
// again under a locale with ',' and one with '.', naming the separator in WMP_EXPECT_SEPARATOR.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/numbers.h"
#include "support/wide_text.h"

namespace {

// The separator named by the test command, or 0 when it names none.
WCHAR NamedSeparator() {
    const char* named = std::getenv("WMP_EXPECT_SEPARATOR");
    if (named == nullptr || named[0] == '\0') return WCHAR(0);
    return static_cast<WCHAR>(static_cast<unsigned char>(named[0]));
}

// Without a named separator the machine's own locale decides which rows apply.
WCHAR ExpectedSeparator() {
    const WCHAR named = NamedSeparator();
    return named != WCHAR(0) ? named : GetDecimalSeparator();
}

TEST(DecimalSeparator, IsTheUserLocales) {
    const WCHAR named = NamedSeparator();
    if (named == WCHAR(0)) {
        GTEST_SKIP() << "WMP_EXPECT_SEPARATOR is not set: the user's locale is not known here";
    }
    EXPECT_EQ(GetDecimalSeparator(), named);
}

struct SeparatorCase {
    const WCHAR* text;
    std::uint32_t decimals;
    int withPoint;  // the user's separator is '.'
    int withComma;  // the user's separator is ','
};

// Only the first separator becomes the converter's '.', grouping is never removed, and '.' is
// the converter's own decimal point whatever the separator.
const SeparatorCase kSeparatorCases[] = {
    {WIDE("3,7"), 0, 3, 4},      {WIDE("3.7"), 0, 4, 4},    {WIDE("1,2,3"), 0, 1, 1},
    {WIDE("1.234,5"), 0, 1, 1},  {WIDE("-2,5"), 0, -2, -3}, {WIDE("0,5"), 0, 0, 1},
    {WIDE("1,25"), 2, 100, 125}, {WIDE(",5"), 0, 0, 1},     {WIDE("2.5"), 0, 3, 3},
};

void ExpectSeparatorCases(WCHAR separator) {
    for (const SeparatorCase& c : kSeparatorCases) {
        const int expected = separator == WCHAR(',') ? c.withComma : c.withPoint;
        EXPECT_EQ(ParseScaledNumber(c.text, c.decimals), expected)
            << "text \"" << Printable(c.text) << "\", decimals " << c.decimals << ", separator '"
            << static_cast<char>(separator) << "'";
    }
}

TEST(DecimalSeparator, TextsThatDependOnIt) {
    const WCHAR separator = ExpectedSeparator();
    if (separator != WCHAR('.') && separator != WCHAR(',')) {
        GTEST_SKIP() << "the user's separator is U+" << std::hex << static_cast<unsigned>(separator)
                     << ", for which these rows say nothing";
    }
    ExpectSeparatorCases(separator);
}

// Puts the C library's locale back to "C" on every way out.
class CLocaleRestorer {
  public:
    CLocaleRestorer() = default;
    CLocaleRestorer(const CLocaleRestorer&) = delete;
    CLocaleRestorer& operator=(const CLocaleRestorer&) = delete;
    ~CLocaleRestorer() { std::setlocale(LC_ALL, "C"); }
};

// A host that has taken the user's locale into its C library must not change how '.' reads.
TEST(DecimalSeparator, PointStillReadsAfterTheProcessTakesTheUserCLocale) {
    const WCHAR separator = ExpectedSeparator();
    if (separator != WCHAR('.') && separator != WCHAR(',')) {
        GTEST_SKIP() << "the user's separator is neither '.' nor ','";
    }
    const CLocaleRestorer restorer;
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << "the user's locale is not installed";
    if (NamedSeparator() == WCHAR(',')) {
        ASSERT_EQ(std::localeconv()->decimal_point[0], ',')
            << "the C library did not take the ',' locale; the check would prove nothing";
    }
    EXPECT_EQ(ParseLeadingDouble(WIDE("2.5")), 2.5);
    EXPECT_EQ(ParseLeadingDouble(WIDE("-0.125")), -0.125);
    EXPECT_EQ(ParseScaledNumber(WIDE("0.5"), 0), 1);
    EXPECT_EQ(ParseScaledNumber(WIDE("-1.5"), 0), -2);
    ExpectSeparatorCases(separator);
}

}  // namespace
