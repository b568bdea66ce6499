// Pixel work on surfaces: filling and copying already-clipped boxes. Nothing here knows a handle
// or a device context; callers clip once and these helpers assert what they were promised.
#pragma once

#include <cstdint>

#include "surface.h"
#include "winlayer/win32_api.h"

namespace winlayer {

// The intersection of two boxes; empty boxes stay empty.
PixelBox Intersect(const PixelBox& a, const PixelBox& b);

// The whole of a surface as a box.
PixelBox Bounds(const Surface& surface);

// The pixel a COLORREF becomes on a surface of this depth. On 32 bpp GDI stores 0x00RRGGBB with
// the top byte cleared. On a monochrome surface a colour is white (1) when its channels add up to
// at least half of full white, black (0) otherwise: the plug-in never draws into monochrome
// bitmaps, so the simplest rule that keeps black black and white white is enough.
std::uint32_t PixelFromColor(const Surface& surface, COLORREF color);

// The COLORREF of a stored pixel: a monochrome bit reads as black or white.
COLORREF ColorFromPixel(const Surface& surface, std::uint32_t pixel);

// Writes `value` into every pixel of `box`, which lies inside the surface and is not empty.
void FillBox(Surface& surface, const PixelBox& box, std::uint32_t value);

// How pixels change depth on the way from source to destination.
struct DepthConversion {
    std::uint32_t monoZero = 0;  // a 0 bit of a monochrome source (the destination's text colour)
    std::uint32_t monoOne = 0;   // a 1 bit of a monochrome source (the destination's bk colour)
    std::uint32_t colorForOne = 0;  // into monochrome: this source pixel becomes 1, others 0

    bool operator==(const DepthConversion& other) const {
        return monoZero == other.monoZero && monoOne == other.monoOne &&
               colorForOne == other.colorForOne;
    }
};

// The pixel a source pixel becomes on the destination's depth: unchanged at the same depth, a
// monochrome bit takes its colour, and into monochrome only `colorForOne` becomes 1.
inline std::uint32_t ConvertPixel(const Surface& dst, const Surface& src, std::uint32_t pixel,
                                  const DepthConversion& conversion) {
    if (src.bitsPerPixel == dst.bitsPerPixel) return pixel;
    if (src.bitsPerPixel == 1) return pixel != 0 ? conversion.monoOne : conversion.monoZero;
    return (pixel & 0x00FFFFFFu) == conversion.colorForOne ? 1u : 0u;
}

// Copies the pixels of `box` (destination coordinates, inside `dst` and non-empty) from `src`,
// where destination (x, y) takes source (x + dx, y + dy), which must lie inside `src`. `src` may
// be `dst` itself, with overlapping boxes.
void CopyBox(Surface& dst, const PixelBox& box, const Surface& src, std::int32_t dx,
             std::int32_t dy, const DepthConversion& conversion);

// The outlined, filled rectangle of the pixel box `frame` (not clipped: it may reach outside the
// surface), writing only inside `clip` (within the surface). A frame one pixel thick is all
// outline.
void FrameAndFill(Surface& surface, const PixelBox& frame, const PixelBox& clip,
                  std::uint32_t outline, std::uint32_t fill);

}  // namespace winlayer
