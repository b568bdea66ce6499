// What the program's windows share: the resolution of the monitor a window is on, the system's
// fonts at that resolution, and an empty dialog template whose controls are made in code.
#pragma once

#include <windows.h>

// Makes the process per-monitor DPI aware where the system can; older systems and Wine without
// the call keep their own scaling.
void BecomeDpiAware();

// The resolution of the monitor `window` is on; the system's where the system cannot say.
int WindowDpi(HWND window);

// `pixels` at 96 DPI, at `dpi`.
inline int Scale(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

// The system's message font at `dpi`, or null; the caller deletes it.
HFONT MessageFont(int dpi);
// A fixed-pitch font as tall as the message font at `dpi`, for text laid out in columns of
// characters, or null; the caller deletes it.
HFONT FixedPitchFont(int dpi);

// A dialog template without controls, title or font: the controls are made in WM_INITDIALOG and
// laid out in pixels for the monitor's DPI rather than in dialog units.
struct alignas(4) EmptyDialogTemplate {
    explicit EmptyDialogTemplate(DWORD style);
    DLGTEMPLATE header = {};
    WORD menu = 0;
    WORD windowClass = 0;
    WORD title = 0;
};
