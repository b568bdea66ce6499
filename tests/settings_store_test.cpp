// The settings store and its lookup.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "plugin/watermark_preview.h"
#include "settings/settings_map.h"

namespace {

class StorePreview : public WatermarkPreview {
  public:
    const SettingsMap& Settings() const { return settings; }
};

TEST(SettingsMap, OrdersByUnsignedCodeUnitsShorterPrefixFirst) {
    SettingsMap map;
    const WString high(1, WCHAR(0x8000));
    for (const WString& key :
         {WString(WIDE("b")), WString(WIDE("ab")), high, WString(WIDE("a")), WString(WIDE("B"))}) {
        map.emplace(key, WString());
    }
    std::vector<WString> order;
    for (const auto& pair : map) order.push_back(pair.first);
    const std::vector<WString> expected = {WIDE("B"), WIDE("a"), WIDE("ab"), WIDE("b"), high};
    EXPECT_EQ(order, expected);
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
    EXPECT_EQ(preview.GetSetting(WIDE("b")), WString());
}

}  // namespace
