// Where each control of the settings dialog lies, in pixels at 96 dots per inch; the dialog
// scales them to its monitor's DPI. The order is the tab order, and every label comes just before
// the control its mnemonic moves to.
#pragma once

#include <windows.h>

#include <string>

#include "host/settings_table.h"

struct ControlSpec {
    int id;
    const wchar_t* windowClass;
    const wchar_t* text;
    DWORD style;
    DWORD extendedStyle;
    int x, y, width, height;
    // A setting's control shows the settings table's label instead of `text`: a number's with
    // its unit, a label with a colon.
    const char* label = nullptr;
    const NumberSetting* number = nullptr;
};

// The text a control is made with.
std::wstring ControlText(const ControlSpec& control);

// Every control of the dialog.
const ControlSpec* DialogControls(int* count);

// The preview control, border included: its client area is 300 x 424 at 96 DPI, wmpreview's
// default canvas.
constexpr int kPreviewX = 318;
constexpr int kPreviewY = 12;
constexpr int kPreviewWidth = 304;
constexpr int kPreviewHeight = 428;

// The width of the dialog's client area at 96 DPI. Its height is what the notes and the status
// line under the preview take (LayOutNotes).
constexpr int kDialogClientWidth = 630;

// The notes under the preview and the buttons take the dialog's whole width, each as tall as its
// text, one under the other, and the status line comes right under them.
constexpr int kMargin = 12;
constexpr int kNotesTop = 450;
constexpr int kNoteGap = 4;
constexpr int kStatusHeight = 22;

// Places every control for `dpi`, then the notes (LayOutNotes).
void PlaceControls(HWND dialog, int dpi);
// Gives each note the height of its text, puts the status line under them and makes the dialog
// as tall as that takes; what changed is painted anew.
void LayOutNotes(HWND dialog, int dpi);
