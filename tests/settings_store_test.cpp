// The settings store and its lookup.
#include <gtest/gtest.h>

#include <iterator>

#include "plugin/watermark_preview.h"
#include "settings/settings_map.h"

namespace {

// Loads maps of settings into a preview through SetSettings and reads them back through
// GetSetting. The subclass opens the inherited map to the tests, so they can count what was stored
// as well as look values up. Each test builds its own preview, so nothing carries over between
// them.
class StorePreview : public WatermarkPreview {
  public:
    const SettingsMap& Settings() const { return settings; }
};

// Keys are compared exactly, code unit by code unit: a prefix, a longer key, another case or a
// code unit above 0x7FFF (negative were WCHAR signed) each name a setting of their own.
TEST(GetSetting, FindsOnlyTheExactKey) {
    StorePreview preview;
    const WString high(1, WCHAR(0x8000));
    const WString keys[] = {WIDE("b"), WIDE("ab"), high, WIDE("a"), WIDE("B"), high + WIDE("a")};
    SettingsMap map;
    // emplace keeps the first of two keys that the map takes as equal, so a comparison that merged
    // any two of these would leave fewer than six entries and fail the size check below.
    for (const WString& key : keys) map.emplace(key, WIDE("value of ") + key);
    preview.SetSettings(map);
    EXPECT_EQ(preview.Settings().size(), std::size(keys)) << "no two keys taken for one";
    for (const WString& key : keys) EXPECT_EQ(preview.GetSetting(key), WIDE("value of ") + key);
    EXPECT_EQ(preview.GetSetting(WIDE("")), WString());
    EXPECT_EQ(preview.GetSetting(WIDE("abc")), WString()) << "a longer key is another key";
    EXPECT_EQ(preview.GetSetting(WString(1, WCHAR(0x7fff))), WString());
}

TEST(GetSetting, CopiesTheValueOrGivesEmpty) {
    StorePreview preview;
    SettingsMap map;
    map.emplace(WIDE("Orientation"), WIDE("landscape"));
    map.emplace(WIDE("empty"), WIDE(""));
    map.emplace(WIDE("jobtype"), WIDE("print"));
    preview.SetSettings(map);
    EXPECT_EQ(preview.GetSetting(WIDE("orientation")), WString()) << "keys are case-sensitive";
    EXPECT_EQ(preview.GetSetting(WIDE("Orientation")), WIDE("landscape"));
    // A setting stored as empty and one that was never stored read alike; GetSetting gives no way
    // to tell them apart.
    EXPECT_EQ(preview.GetSetting(WIDE("empty")), preview.GetSetting(WIDE("absent")));
    WString copy = preview.GetSetting(WIDE("jobtype"));
    copy += WIDE("!");
    EXPECT_EQ(preview.GetSetting(WIDE("jobtype")), WIDE("print")) << "a copy, not a reference";
}

TEST(SetSettings, ReplacesEverySettingWhole) {
    StorePreview preview;
    SettingsMap first;
    first.emplace(WIDE("a"), WIDE("1"));
    first.emplace(WIDE("b"), WIDE("2"));
    preview.SetSettings(first);
    SettingsMap second;
    second.emplace(WIDE("a"), WIDE("3"));
    preview.SetSettings(second);
    EXPECT_EQ(preview.Settings().size(), 1u);
    EXPECT_EQ(preview.GetSetting(WIDE("a")), WIDE("3"));
    // "b" was only in the first map: merging the second into it would still give "2" here.
    EXPECT_EQ(preview.GetSetting(WIDE("b")), WString());
}

}  // namespace
