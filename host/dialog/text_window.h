// A window that shows text laid out in columns of characters, as a console shows it: in a
// fixed-pitch font at the monitor's DPI, every line whole where the screen has room. For what a
// command-line program prints when it was started without a console (wmdialog's --help).
#pragma once

#include <windows.h>

#include <string>

// The read-only box that holds the text, for GetDlgItem.
constexpr int kTextWindowText = 100;

// Shows `text` (UTF-8, lines ending in '\n') and returns when the user closes the window: OK,
// Enter, Escape or the close box. False when the window cannot be made.
bool ShowTextWindow(const std::wstring& title, const std::string& text);
