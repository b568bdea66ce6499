// Under Windows the resolution is the display's scaling (under Wine the prefix's LogPixels): a
// program can only read it.
#include "platform/win32.h"
#include "support/display_resolution.h"

namespace display {

bool ChooseResolution(int) { return false; }

bool CanChooseResolution() { return false; }

void RestoreResolution() {}

std::optional<ScreenResolution> Screen() {
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) return std::nullopt;
    const ScreenResolution resolution = {GetDeviceCaps(screen, LOGPIXELSX),
                                         GetDeviceCaps(screen, LOGPIXELSY)};
    ReleaseDC(nullptr, screen);
    return resolution;
}

}  // namespace display
