// The settings dialog: the controls of every setting the plug-in reads beside the live preview.
// Modeless, so that the program's message loop and the tests drive the same window.
#pragma once

#include <windows.h>

#include <string>

#include "host/dialog/dialog_state.h"
#include "host/dialog/preview_control.h"
#include "host/dialog/window_basics.h"

// The controls' identifiers, for GetDlgItem; tests send them the messages a user's input would.
enum DialogControl : int {
    kPaperList = 100,
    kPaperWidth,
    kPaperHeight,
    kPortrait,
    kLandscape,
    kPagesList,
    kPerLogicalPage,
    kPicturePath,
    kBrowse,
    kSizeTrackbar,
    kSizeEdit,
    kTiled,
    kAnchorList,
    kOffsetX,
    kOffsetY,
    kSave,
    kClose,
    kPreview,
    kPictureNote,
    kInputNote,  // why a number box's text or a typed character was refused, in red
    kStatus,
    kFirstLabel = 200,  // labels take the numbers from here on
};

// Sent to the dialog, answered with the number of preview paints so far.
constexpr UINT kGetPaintCountMessage = WM_APP + 2;

// Creates the dialog, shown, with `state`; its one preview object is made with `calls` and
// released when the window is destroyed. Null when the plug-in makes no object or the window
// cannot be made, with `error` saying which. `onClose` is posted WM_QUIT when the user closes.
HWND CreateSettingsDialog(HINSTANCE instance, const PluginCalls& calls, const DialogState& state,
                          bool quitOnClose, std::string* error);

// What the controls hold now.
DialogState CurrentState(HWND dialog);

// What the Save button does once the user has named a file.
bool SaveDialogState(HWND dialog, const std::string& path, std::string* error);
