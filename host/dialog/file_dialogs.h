// The system's file dialogs the settings dialog opens: a picture to show, a settings file to save.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The bitmap file the user picks, starting from `current`; none when the dialog is cancelled.
std::optional<std::wstring> AskForPicture(HWND owner, const std::wstring& current);
// The settings file the user names to save into; none when the dialog is cancelled.
std::optional<std::wstring> AskWhereToSaveSettings(HWND owner);
