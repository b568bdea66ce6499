// Where each control of the settings dialog lies, in pixels at 96 dots per inch; the dialog
// scales them to its monitor's DPI. The order is the tab order, and every label comes just before
// the control its mnemonic moves to.
#pragma once

#include <windows.h>

struct ControlSpec {
    int id;
    const wchar_t* windowClass;
    const wchar_t* text;
    DWORD style;
    DWORD extendedStyle;
    int x, y, width, height;
};

// Every control of the dialog.
const ControlSpec* DialogControls(int* count);

// The preview control, border included: its client area is 300 x 424 at 96 DPI, wmpreview's
// default canvas.
constexpr int kPreviewX = 318;
constexpr int kPreviewY = 12;
constexpr int kPreviewWidth = 304;
constexpr int kPreviewHeight = 428;

// The client area of the dialog at 96 DPI.
constexpr int kDialogClientWidth = 630;
constexpr int kDialogClientHeight = 530;
