// The separator is asked of the system on every conversion, so a change applies to the next one.
#include <gtest/gtest.h>

#include <string>

#include "settings/numbers.h"
#include "support/locale_control.h"

namespace {

TEST(SeparatorChange, AppliesToTheNextConversion) {
    const UserSeparatorRestorer restorer;
    std::string reason;
    if (!SetUserSeparator(WCHAR('.'), &reason)) GTEST_SKIP() << reason;
    EXPECT_EQ(GetDecimalSeparator(), WCHAR('.'));
    EXPECT_EQ(ParseScaledNumber(WIDE("3,7"), 0), 3) << "separator '.': the comma ends the number";

    ASSERT_TRUE(SetUserSeparator(WCHAR(','), &reason)) << reason;
    EXPECT_EQ(GetDecimalSeparator(), WCHAR(','));
    EXPECT_EQ(ParseScaledNumber(WIDE("3,7"), 0), 4) << "separator ',': \"3,7\" reads as 3.7";

    ASSERT_TRUE(SetUserSeparator(WCHAR('.'), &reason)) << reason;
    EXPECT_EQ(ParseScaledNumber(WIDE("3,7"), 0), 3) << "back to '.'";
}

}  // namespace
