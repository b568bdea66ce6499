// The Linux layer's locale queries, and the paths of the numeric conversions that only its test
// controls can reach.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "settings/numbers.h"
#include "support/environment_guard_linux.h"
#include "support/wide_text.h"
#include "support/locale_control.h"
#include "winlayer/testing.h"

namespace {

TEST(LocaleQuery, LengthFirstThenExactBufferAndNoSmaller) {
    const UserSeparatorRestorer restorer;
    std::string reason;
    if (!SetUserSeparator(WCHAR(','), &reason)) GTEST_SKIP() << reason;
    const LCID user = GetUserDefaultLCID();
    ASSERT_EQ(GetLocaleInfoW(user, LOCALE_SDECIMAL, nullptr, 0), 2) << "one unit and the null";
    WCHAR buffer[4] = {WCHAR('x'), WCHAR('x'), WCHAR('x'), WCHAR('x')};
    EXPECT_EQ(GetLocaleInfoW(user, LOCALE_SDECIMAL, buffer, 1), 0) << "too small a buffer";
    EXPECT_EQ(GetLocaleInfoW(user, LOCALE_SDECIMAL, buffer, 2), 2);
    EXPECT_EQ(buffer[0], WCHAR(','));
    EXPECT_EQ(buffer[1], WCHAR(0));
    EXPECT_EQ(buffer[2], WCHAR('x')) << "nothing written past the answer";
    EXPECT_EQ(GetLocaleInfoW(user, LOCALE_SDECIMAL, buffer, 4), 2) << "a larger buffer";
    EXPECT_EQ(GetLocaleInfoW(user, LOCALE_SDECIMAL, nullptr, 4), 0) << "no buffer for a size";
    EXPECT_EQ(GetLocaleInfoW(user, LOCALE_SDECIMAL, buffer, -1), 0);
}

TEST(LocaleQuery, UnknownLocaleIsAFailureAndGivesPoint) {
    const UserSeparatorRestorer restorer;
    std::string reason;
    if (!SetUserSeparator(WCHAR(','), &reason)) GTEST_SKIP() << reason;
    ASSERT_EQ(ParseScaledNumber(WIDE("3,7"), 0), 4);
    const EnvironmentGuard environment{"LC_ALL"};
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    EXPECT_EQ(GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_SDECIMAL, nullptr, 0), 0);
    EXPECT_EQ(GetDecimalSeparator(), WCHAR('.'));
    EXPECT_EQ(ParseScaledNumber(WIDE("3,7"), 0), 3);
}

TEST(LocaleQuery, PrecedenceIsLcAllThenLcNumericThenLang) {
    const UserSeparatorRestorer restorer;
    std::string reason;
    if (!SetUserSeparator(WCHAR('.'), &reason)) GTEST_SKIP() << reason;
    const EnvironmentGuard environment{"LC_ALL", "LC_NUMERIC", "LANG"};
    unsetenv("LC_ALL");
    setenv("LC_NUMERIC", "C", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(GetDecimalSeparator(), WCHAR('.')) << "LC_NUMERIC before LANG";
    unsetenv("LC_NUMERIC");
    EXPECT_EQ(GetDecimalSeparator(), WCHAR(',')) << "LANG alone";
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(GetDecimalSeparator(), WCHAR('.')) << "LC_ALL before LANG";
}

// The layer keeps the user's locale between queries: threads that ask at once all get its
// separator, and a change made while none asks shows in the next answer.
TEST(LocaleQuery, ThreadsAskingAtOnceAllGetTheSeparator) {
    const UserSeparatorRestorer restorer;
    std::string reason;
    if (!SetUserSeparator(WCHAR(','), &reason)) GTEST_SKIP() << reason;
    std::atomic<int> wrong{0};
    const auto ask = [&wrong] {
        for (int i = 0; i < 2000; ++i) {
            WCHAR buffer[2] = {};
            if (GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_SDECIMAL, buffer, 2) != 2 ||
                buffer[0] != WCHAR(',')) {
                ++wrong;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(ask);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    ASSERT_TRUE(SetUserSeparator(WCHAR('.'), &reason)) << reason;
    EXPECT_EQ(GetDecimalSeparator(), WCHAR('.'));
    ASSERT_TRUE(SetUserSeparator(WCHAR(','), &reason)) << reason;
    EXPECT_EQ(GetDecimalSeparator(), WCHAR(','));
}

TEST(DecimalSeparator, ThrowingQueryGivesPoint) {
    const UserSeparatorRestorer restorer;
    std::string reason;
    if (!SetUserSeparator(WCHAR(','), &reason)) GTEST_SKIP() << reason;
    WlThrowOnNextLocaleQuery();
    EXPECT_EQ(GetDecimalSeparator(), WCHAR('.'));
    EXPECT_EQ(GetDecimalSeparator(), WCHAR(',')) << "only the next query throws";
    WlThrowOnNextLocaleQuery();
    EXPECT_EQ(ParseScaledNumber(WIDE("3,7"), 0), 3) << "'.' stands in for the failed query";
    EXPECT_EQ(ParseScaledNumber(WIDE("3,7"), 0), 4);
}

}  // namespace
