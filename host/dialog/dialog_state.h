// What the settings dialog edits, as its controls show it, and the settings pairs the plug-in and
// wmpreview take. The pairs the dialog sends are always complete: every key the plug-in reads,
// each once, so what is on the screen is exactly what a saved file renders.
#pragma once

#include <string>

#include "host/settings_input.h"
#include "host/settings_table.h"

struct DialogState {
    int paperWidth = kWidthSetting.defaultValue;  // hundredths of a millimetre, upright
    int paperHeight = kHeightSetting.defaultValue;
    bool landscape = false;
    int pagesPerSheet = 1;  // one of kPagesPerSheet
    bool perLogicalPage = false;
    std::string picturePath;               // UTF-8
    int size = kSizeSetting.defaultValue;  // tenths of a percent: 1000 is the picture's own size
    bool tiled = false;
    int anchor = kDefaultAnchor;                     // an index of kAnchors, or kCustomAnchor
    int offsetX = kOffsetRightSetting.defaultValue;  // on the paper, right positive
    int offsetY = kOffsetDownSetting.defaultValue;   // on the paper, down positive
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

// A box of the dialog holds a number setting in the unit a user thinks in.
using NumberBox = NumberSetting;

// The setting a box's text gives: true with `value` for a number in the box's range; otherwise
// false with `note` saying what the box takes and that the setting stays `kept`.
bool ReadNumberBox(const NumberBox& box, const std::wstring& text, int kept, int* value,
                   std::wstring* note);
// Whether typing `c` into the box is taken; control characters (editing keys) always are.
bool TypableIn(const NumberBox& box, wchar_t c);
// What the box says when a character is refused.
std::wstring RefusedCharacterNote(const NumberBox& box);

// Writes the pairs as a settings file wmpreview reads (-s FILE), a relative picture path made
// absolute. False with `error` on failure.
bool WriteSettingsFile(const std::string& path, const SettingPairs& pairs, std::string* error);
