// The table's reading of a number box, which the dialog and the web page share: what a box takes,
// and the words of a refused one.
#include <gtest/gtest.h>

#include "host/settings_table.h"

namespace {

TEST(SettingsTable, NumberBoxesTakeTheirRangeAndWordWhatTheyRefuse) {
    struct Case {
        const char* key;
        const char* text;
        int kept;
        const char* note;  // empty: taken
        int value;         // the value afterwards
    };
    const Case cases[] = {
        {"documentsize_x", "215.9", 21000, "", 21590},
        {"documentsize_x", "215,9", 21000, "", 21590},
        {"documentsize_x", "1", 21000, "", 100},
        {"documentsize_x", "-50", 21000,
         "Width takes a number of millimetres from 1 to 5000; the preview keeps 210.", 21000},
        {"documentsize_x", "", 21590,
         "Width takes a number of millimetres from 1 to 5000; the preview keeps 215.9.", 21590},
        {"documentsize_y", "abc", 29700,
         "Height takes a number of millimetres from 1 to 5000; the preview keeps 297.", 29700},
        {"documentsize_y", "0.99", 29700,
         "Height takes a number of millimetres from 1 to 5000; the preview keeps 297.", 29700},
        {"piw_size", "1000", 1500, "", 10000},
        {"piw_size", "-5", 1500,
         "Size takes a number of percent from 0 to 1000; the preview keeps 150.", 1500},
        {"piw_size", "5000", 1500,
         "Size takes a number of percent from 0 to 1000; the preview keeps 150.", 1500},
        {"piw_positionx_inch", "-100", 0, "", -100000},
        {"piw_positionx_inch", "200", -1250,
         "Offset right takes a number of inches from -100 to 100; the preview keeps -1.25.", -1250},
        {"piw_positiony_inch", "1x", 500,
         "Offset down takes a number of inches from -100 to 100; the preview keeps 0.5.", 500},
        {"piw_positiony_inch", "1e99", 500,
         "Offset down takes a number of inches from -100 to 100; the preview keeps 0.5.", 500},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(entry.key) + " \"" + entry.text + "\"");
        const NumberSetting* setting = NumberSettingOf(entry.key);
        ASSERT_NE(setting, nullptr);
        int value = entry.kept;
        std::string note;
        EXPECT_EQ(ReadNumberText(*setting, entry.text, entry.kept, &value, &note),
                  entry.note[0] == '\0');
        EXPECT_EQ(note, entry.note);
        EXPECT_EQ(value, entry.value);
    }
    EXPECT_EQ(NumberSettingOf("piw_position"), nullptr);
}

TEST(SettingsTable, DecimalsAreShownAsTheyAreRead) {
    for (const int value : {21000, 21590, -125, 5, -5, 0, 1, 1234, 2147483647}) {
        for (const int decimals : {0, 1, 2, 3}) {
            const std::string text = DecimalString(value, decimals);
            int parsed = value == 0 ? 1 : 0;  // anything but the value
            EXPECT_TRUE(ParseDecimalString(text, decimals, &parsed)) << text;
            EXPECT_EQ(parsed, value) << text;
        }
    }
    EXPECT_EQ(DecimalString(21590, 2), "215.9");
    EXPECT_EQ(DecimalString(-750, 3), "-0.75");
    int parsed = 7;
    EXPECT_FALSE(ParseDecimalString("\xC2\xBD", 2, &parsed));  // a vulgar fraction, not ASCII
    EXPECT_FALSE(ParseDecimalString("12mm", 2, &parsed));
    EXPECT_EQ(parsed, 7);
}

TEST(SettingsTable, RefusedCharactersAreWordedFromWhatTheBoxTakes) {
    EXPECT_EQ(RefusedCharacterText(kSizeSetting), "Size takes only digits (percent).");
    EXPECT_EQ(RefusedCharacterText(kWidthSetting),
              "Width takes only digits and a decimal point (millimetres).");
    EXPECT_EQ(RefusedCharacterText(kOffsetDownSetting),
              "Offset down takes only digits, a minus sign and a decimal point (inches).");
}

}  // namespace
