// The Linux layer's resolution is a host setting (winlayer/display.h); this layer has no screen.
#include "support/display_resolution.h"
#include "winlayer/display.h"

namespace display {

namespace {

std::optional<int> saved;

}  // namespace

bool ChooseResolution(int dotsPerInch) {
    const int before = WlDisplayResolution();
    if (!WlSetDisplayResolution(dotsPerInch)) return false;
    if (!saved) saved = before;
    return true;
}

bool CanChooseResolution() { return true; }

void RestoreResolution() {
    if (!saved) return;
    WlSetDisplayResolution(*saved);
    saved.reset();
}

std::optional<ScreenResolution> Screen() { return std::nullopt; }

}  // namespace display
