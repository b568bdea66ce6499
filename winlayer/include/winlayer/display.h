// Display settings of the Linux Windows layer, for hosts. On Windows a host gets these from the
// system's display settings; a host of this layer sets them here. Nothing like them exists on
// Windows.
#pragma once

#include "winlayer/win32_api.h"

// The range a display resolution may take: Windows offers 96 to 480 pixels per inch (100 % to
// 500 % scaling); the wider range leaves room for displays and hosts beyond that.
#define WL_MIN_DISPLAY_RESOLUTION 1
#define WL_MAX_DISPLAY_RESOLUTION 4800

// The resolution, in pixels per logical inch, that every device context reports from now on for
// LOGPIXELSX and LOGPIXELSY, as Windows reports the display's scaling: 96 at 100 %, 120 at 125 %,
// 144 at 150 %, 192 at 200 %. A host that never sets it gets 96. FALSE, and nothing changes, for a
// value outside WL_MIN_DISPLAY_RESOLUTION..WL_MAX_DISPLAY_RESOLUTION. It holds for the whole
// process, as the display's setting does on Windows; set it before painting, not during a paint
// on another thread.
WINLAYER_API BOOL WlSetDisplayResolution(int dotsPerInch);

// The resolution device contexts report now.
WINLAYER_API int WlDisplayResolution(void);
