// What the settings dialog edits, as its controls show it, and the settings pairs the plug-in and
// wmpreview take. The pairs the dialog sends are always complete: every key the plug-in reads,
// each once, so what is on the screen is exactly what a saved file renders.
#pragma once

#include <string>

#include "host/settings_input.h"

struct PaperSize {
    const wchar_t* name;
    int width;   // hundredths of a millimetre, upright
    int height;  // hundredths of a millimetre, upright
};

// The named sizes of the paper list, in its order; the list ends with "Custom".
constexpr PaperSize kPaperSizes[] = {
    {L"A3", 29700, 42000}, {L"A4", 21000, 29700},     {L"A5", 14800, 21000},
    {L"A6", 10500, 14800}, {L"Letter", 21590, 27940}, {L"Legal", 21590, 35560},
};
constexpr int kPaperSizeCount = sizeof(kPaperSizes) / sizeof(kPaperSizes[0]);

// The pages-per-sheet choices; the plug-in turns the sheet for 2, 6 and 8.
constexpr int kPagesPerSheet[] = {1, 2, 4, 6, 8};
constexpr int kPagesPerSheetCount = sizeof(kPagesPerSheet) / sizeof(kPagesPerSheet[0]);

// The anchors in the order of the anchor list, which ends with "Custom".
struct Anchor {
    const char* value;  // the piw_position word
    const wchar_t* label;
};
constexpr Anchor kAnchors[] = {
    {"topleft", L"Top left"},         {"topcenter", L"Top centre"},
    {"topright", L"Top right"},       {"center", L"Centre"},
    {"bottomleft", L"Bottom left"},   {"bottomcenter", L"Bottom centre"},
    {"bottomright", L"Bottom right"},
};
constexpr int kAnchorCount = sizeof(kAnchors) / sizeof(kAnchors[0]);
constexpr int kCustomAnchor = kAnchorCount;  // the list's index of "Custom"

struct DialogState {
    int paperWidth = 21000;  // hundredths of a millimetre, upright
    int paperHeight = 29700;
    bool landscape = false;
    int pagesPerSheet = 1;  // one of kPagesPerSheet
    bool perLogicalPage = false;
    std::string picturePath;  // UTF-8
    int size = 1000;          // piw_size, tenths of a percent: 1000 is the picture's own size
    bool tiled = false;
    int anchor = 3;   // an index of kAnchors, or kCustomAnchor
    int offsetX = 0;  // thousandths of an inch on the paper, right positive
    int offsetY = 0;  // thousandths of an inch on the paper, down positive
};

// The state that `pairs` describe, the first of two equal keys winning as in the plug-in. A word
// the plug-in does not know reads as the plug-in reads it: an orientation other than
// "landscape" is upright, an unknown layout one page a sheet, an unknown anchor the custom
// position. Numbers are rounded to whole units, halves away from zero; a key that is absent or
// not a number keeps the default. A missing paper size is A4: the dialog always names one.
DialogState StateFromPairs(const SettingPairs& pairs);

// Every key the plug-in reads, once, in a fixed order.
SettingPairs PairsFromState(const DialogState& state);

// The index of the named paper of that upright size in kPaperSizes, or kPaperSizeCount (custom).
int PaperIndexOf(int width, int height);

// A setting's number in units of 10^-decimals of what the dialog shows, as the dialog shows it:
// with 2 decimals (hundredths of a millimetre as millimetres) 21000 is "210", 21590 "215.9",
// -125 "-1.25".
std::wstring DecimalText(int value, int decimals);
// The setting's number a user's text means: "215.9" with 2 decimals gives 21590, rounded half
// away from zero past the last decimal. False for text that is not a number or is out of the
// integer range; '.' and ',' both separate the fraction.
bool ParseDecimal(const std::wstring& text, int decimals, int* value);

// A box of the dialog that holds a number setting in the unit a user thinks in.
struct NumberBox {
    const wchar_t* name;     // as a note names it
    const wchar_t* unit;     // the shown unit, in words
    int decimals;            // the setting counts in 10^-decimals of the shown unit
    int minimum, maximum;    // the range the box takes, in the setting's units
    const wchar_t* typable;  // the characters besides digits that can be typed
};
constexpr NumberBox kWidthBox = {L"Width", L"millimetres", 2, 100, 500000, L".,"};
constexpr NumberBox kHeightBox = {L"Height", L"millimetres", 2, 100, 500000, L".,"};
// Whole percent only: the trackbar beside it moves in whole percent.
constexpr NumberBox kSizeBox = {L"Size", L"percent", 1, 0, 10000, L""};
constexpr NumberBox kOffsetRightBox = {L"Offset right", L"inches", 3, -100000, 100000, L".,-"};
constexpr NumberBox kOffsetDownBox = {L"Offset down", L"inches", 3, -100000, 100000, L".,-"};

// The setting a box's text gives: true with `value` for a number in the box's range; otherwise
// false with `note` saying what the box takes and that the setting stays `kept`.
bool ReadNumberBox(const NumberBox& box, const std::wstring& text, int kept, int* value,
                   std::wstring* note);
// Whether typing `c` into the box is taken; control characters (editing keys) always are.
bool TypableIn(const NumberBox& box, wchar_t c);
// What the box says when a character is refused.
std::wstring RefusedCharacterNote(const NumberBox& box);

// Writes the pairs as a settings file wmpreview reads (-s FILE). False with `error` on failure.
bool WriteSettingsFile(const std::string& path, const SettingPairs& pairs, std::string* error);
