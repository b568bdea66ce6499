// Scaled block transfer, SRCCOPY in the default BLACKONWHITE mode.
#pragma once

#include "surface.h"

namespace winlayer {

// Copies the source rectangle (xs, ys, ws, hs) of `src` onto the destination rectangle
// (xd, yd, wd, hd) of `dst`, writing only pixels inside `clip` (already within dst's bounds).
// Negative extents mirror; a zero extent draws nothing. Shrinking ANDs the source pixels that
// fall together. A monochrome source's pixels become `monoZero` (bit 0) and `monoOne` (bit 1)
// before the AND. Returns what GDI returns.
bool StretchCopy(Surface& dst, const PixelBox& clip, int xd, int yd, int wd, int hd,
                 const Surface& src, int xs, int ys, int ws, int hs, std::uint32_t monoZero,
                 std::uint32_t monoOne);

}  // namespace winlayer
