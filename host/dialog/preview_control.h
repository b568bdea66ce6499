// The dialog's preview: a child window that asks the plug-in for the preview on every WM_PAINT,
// as a printer driver's settings dialog does. The control paints into a memory device context
// with a bitmap compatible with the window, of the control's client size in device pixels, and
// copies the result to the window.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "host/plugin_loader.h"
#include "host/settings_input.h"

// The exports as a driver's dialog resolves them: by ordinal.
struct PluginCalls {
    PVW_CreateObjectFn create = nullptr;
    PVW_PaintImageFn paint = nullptr;
    PVW_ReleaseObjectFn release = nullptr;
};
bool ResolveByOrdinal(const PluginLibrary& library, PluginCalls* calls, std::string* error);

// What one paint of the preview was: what PVW_PaintImage returned (0 when it was not called),
// how long the paint took, and the resolution the plug-in saw: LOGPIXELSY of the memory device
// context it painted into. The plug-in scales the picture by that number, and it is the system's
// resolution even where the window's monitor has another, so the dialog reports this one.
struct PreviewPaint {
    int result = 0;
    long long microseconds = 0;
    int dotsPerInch = 0;  // 0 when no memory device context could be made
};

// Sent (not posted) to the parent at the end of every paint: lParam points to the paint's
// PreviewPaint, valid during the call.
constexpr UINT kPreviewPaintedMessage = WM_APP + 1;

// Registers the control's window class once per process; false when the system refuses.
bool RegisterPreviewClass(HINSTANCE instance);
constexpr wchar_t kPreviewClassName[] = L"WatermarkPreviewControl";

// A new preview control that paints with `object` through `calls`; both outlive the window.
HWND CreatePreviewControl(HWND parent, int id, const PluginCalls& calls, void* object);

// The complete settings of the next paint; the control is invalidated.
void SetPreviewSettings(HWND preview, const SettingPairs& pairs);
