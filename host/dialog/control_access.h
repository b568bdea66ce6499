// Reading and setting the dialog's controls by their ids.
#pragma once

#include <windows.h>

#include <string>

std::wstring TextOf(HWND dialog, int id);
void SetText(HWND dialog, int id, const std::wstring& text);
// The selected entry of a drop-down list, -1 for none.
int Selection(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
void SetChecked(HWND dialog, int id, bool on);
// Adds an entry of the settings table's (UTF-8) to a drop-down list.
void AddListEntry(HWND dialog, int list, const char* text);
// Sets a path box's text and shows its end, where the file's name is: the box is narrower than
// most paths.
void SetPathShowingItsEnd(HWND dialog, int id, const std::wstring& path);
