// Scaled block transfer, SRCCOPY in the default BLACKONWHITE mode.
#pragma once

#include <cstdint>

#include "raster.h"
#include "surface.h"

namespace winlayer {

// A rectangle as StretchBlt takes it: an origin and signed extents (a negative one mirrors).
struct SignedRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One StretchBlt call, resolved once where the layer takes it: the source rectangle, the
// destination rectangle, and the destination's clip (within its bitmap), the one place the clip is
// applied.
struct StretchRequest {
    SignedRect destination;
    SignedRect source;
    PixelBox clip;
    // A zero extent on either side draws nothing.
    bool DrawsNothing() const {
        return destination.width == 0 || destination.height == 0 || source.width == 0 ||
               source.height == 0;
    }
};

// Copies the request's source rectangle of `src` onto its destination rectangle of `dst`,
// writing only pixels inside its clip. Shrinking ANDs the source pixels that fall together. Each
// source pixel changes depth as `conversion` says (see ConvertPixel) before the AND. Returns what
// GDI returns.
bool StretchCopy(Surface& dst, const Surface& src, const StretchRequest& request,
                 const DepthConversion& conversion);

}  // namespace winlayer
