#include "display_resolution.h"

#include <atomic>

#include "winlayer/display.h"
#include "winlayer/testing.h"

namespace winlayer {
namespace {

// Read by every GetDeviceCaps call on any thread, set rarely: it needs no lock of the handle
// table's.
std::atomic<int> resolution{96};

}  // namespace

int CurrentResolution() { return resolution.load(std::memory_order_relaxed); }

}  // namespace winlayer

WINLAYER_API void WlForceResolutionForTests(int dotsPerInch) {
    winlayer::resolution.store(dotsPerInch, std::memory_order_relaxed);
}

WINLAYER_API BOOL WlSetDisplayResolution(int dotsPerInch) {
    if (dotsPerInch < WL_MIN_DISPLAY_RESOLUTION || dotsPerInch > WL_MAX_DISPLAY_RESOLUTION)
        return FALSE;
    WlForceResolutionForTests(dotsPerInch);
    return TRUE;
}

WINLAYER_API int WlDisplayResolution(void) { return winlayer::CurrentResolution(); }
