// The settings the plug-in reads, as every host presents them: each key's label, the unit a user
// types it in and that unit's factor to the plug-in's value, the range the hosts take, the
// default, the paper sizes, the anchors and the layouts. --help, the settings dialog's controls
// and the web page's form are built from this one table (the page gets it as JSON from the
// module), so a key's unit, range or label is written here and nowhere else.
#pragma once

#include <string>

// A key whose value is a number that a user types in a unit of their own: millimetres for
// hundredths of a millimetre, say.
struct NumberSetting {
    const char* key;
    const char* label;     // a form's label; '&' before the dialog's access key
    const char* unit;      // the typed unit, in words: "millimetres"
    const char* symbol;    // the typed unit's symbol: "mm"
    const char* one;       // one typed unit, with its article: "a millimetre"
    int decimals;          // the plug-in's value is the typed number times 10^decimals
    int minimum, maximum;  // the range the hosts take, in the plug-in's units
    int defaultValue;      // in the plug-in's units
    int sliderMaximum;     // where a slider beside the box ends (plug-in's units); 0 for none
    const char* typable;   // the characters besides digits that can be typed
};

// The plug-in's units in one typed unit: 100 hundredths of a millimetre in a millimetre.
constexpr int PerTypedUnit(const NumberSetting& setting) {
    int factor = 1;
    for (int i = 0; i < setting.decimals; ++i) factor *= 10;
    return factor;
}

constexpr NumberSetting kWidthSetting = {"documentsize_x",
                                         "&Width",
                                         "millimetres",
                                         "mm",
                                         "a millimetre",
                                         2,
                                         100,
                                         500000,
                                         21000,
                                         0,
                                         ".,"};
constexpr NumberSetting kHeightSetting = {"documentsize_y",
                                          "&Height",
                                          "millimetres",
                                          "mm",
                                          "a millimetre",
                                          2,
                                          100,
                                          500000,
                                          29700,
                                          0,
                                          ".,"};
// Whole percent only: the slider beside it moves in whole percent.
constexpr NumberSetting kSizeSetting = {"piw_size", "&Size", "percent", "%",  "a percent", 1,
                                        0,          10000,   1000,      5000, ""};
constexpr NumberSetting kOffsetRightSetting = {"piw_positionx_inch",
                                               "Offset &right",
                                               "inches",
                                               "in",
                                               "an inch",
                                               3,
                                               -100000,
                                               100000,
                                               0,
                                               0,
                                               ".,-"};
constexpr NumberSetting kOffsetDownSetting = {"piw_positiony_inch",
                                              "Offset &down",
                                              "inches",
                                              "in",
                                              "an inch",
                                              3,
                                              -100000,
                                              100000,
                                              0,
                                              0,
                                              ".,-"};
constexpr const NumberSetting* kNumberSettings[] = {&kWidthSetting, &kHeightSetting, &kSizeSetting,
                                                    &kOffsetRightSetting, &kOffsetDownSetting};

// One value of a key that takes words, and how a form offers it.
struct SettingChoice {
    const char* value;
    const char* label;
};

struct PaperSize {
    const char* name;
    int width;   // hundredths of a millimetre, upright
    int height;  // hundredths of a millimetre, upright
};

// The named sizes of the paper list, in its order; the list ends with kCustomLabel. The hosts
// always name a paper size; A4 is the default (kWidthSetting, kHeightSetting).
constexpr PaperSize kPaperSizes[] = {
    {"A3", 29700, 42000}, {"A4", 21000, 29700},     {"A5", 14800, 21000},
    {"A6", 10500, 14800}, {"Letter", 21590, 27940}, {"Legal", 21590, 35560},
};
constexpr int kPaperSizeCount = sizeof(kPaperSizes) / sizeof(kPaperSizes[0]);
constexpr const char* kPaperLabel = "&Paper size";
// The last entry of the paper list and of the anchor list: the numbers typed in.
constexpr const char* kCustomLabel = "Custom";

constexpr SettingChoice kOrientations[] = {{"portrait", "P&ortrait"}, {"landscape", "&Landscape"}};
constexpr const char* kOrientationLabel = "Orientation";

// The pages-per-sheet choices ("Npagespersheet"); the plug-in turns the sheet for 2, 6 and 8.
constexpr int kPagesPerSheet[] = {1, 2, 4, 6, 8};
constexpr int kPagesPerSheetCount = sizeof(kPagesPerSheet) / sizeof(kPagesPerSheet[0]);
constexpr const char* kLayoutLabel = "Pa&ges per sheet";
// The layout's word for `pages` pages per sheet: "2pagespersheet".
std::string LayoutValue(int pages);

// The anchors in the order of the anchor list, which ends with kCustomLabel ("custom": the
// sheet's centre moved by the offsets). The centre is the default.
constexpr SettingChoice kAnchors[] = {
    {"topleft", "Top left"},         {"topcenter", "Top centre"},
    {"topright", "Top right"},       {"center", "Centre"},
    {"bottomleft", "Bottom left"},   {"bottomcenter", "Bottom centre"},
    {"bottomright", "Bottom right"},
};
constexpr int kAnchorCount = sizeof(kAnchors) / sizeof(kAnchors[0]);
constexpr int kCustomAnchor = kAnchorCount;  // the list's index of "Custom"
constexpr int kDefaultAnchor = 3;
constexpr const char* kAnchorLabel = "&Anchor";

constexpr const char* kPerLogicalPageLabel = "Watermark on &each logical page";
constexpr const char* kPictureLabel = "P&icture file";
constexpr const char* kTiledLabel = "&Tile the picture over the sheet";

// A label as a page shows it: without the access key's '&'.
std::string PlainLabel(const char* label);
// A number setting's label with its unit, as a form shows it: "&Width (mm)".
std::string LabelWithUnit(const NumberSetting& setting);
// The plug-in's unit of a number setting, in words: "hundredths of a millimetre".
std::string PluginUnit(const NumberSetting& setting);

// The number setting of `key`, or null for a key that takes words or is no setting.
const NumberSetting* NumberSettingOf(const std::string& key);

// A value in units of 10^-decimals as a form shows it: with 2 decimals (hundredths of a
// millimetre as millimetres) 21000 is "210", 21590 "215.9", -125 "-1.25".
std::string DecimalString(int value, int decimals);
// The value a user's text means: "215.9" with 2 decimals gives 21590, rounded half away from
// zero past the last decimal. False for text that is not a number or is out of the integer range;
// '.' and ',' both separate the fraction.
bool ParseDecimalString(const std::string& text, int decimals, int* value);

// What a box of `setting` makes of the text typed in it: true with `value` for a number in the
// setting's range; otherwise false with `note` saying what the box takes and that the preview
// keeps `kept` ("Width takes a number of millimetres from 1 to 5000; the preview keeps 210.").
// Every window host words a refused box so.
bool ReadNumberText(const NumberSetting& setting, const std::string& text, int kept, int* value,
                    std::string* note);
// What a box of `setting` says when a character it cannot hold is typed.
std::string RefusedCharacterText(const NumberSetting& setting);

// The settings section of --help: every key the plug-in reads, with what it means, in the
// plug-in's units, each entry "  key" in a column of its own and the text wrapped beside it.
std::string SettingsHelp();

// The whole table as one JSON object, for the web page's form.
std::string SettingsTableJson();
