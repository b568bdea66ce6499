/*
 * Fills, copies and frames boxes of pixels, each stored as one 32-bit word even on a monochrome
 * surface. FrameAndFill cuts its edges and interior to the clip through FillClipped, which ends in
 * FillBox. FillBox and CopyBox do not clip: they only assert that their boxes lie inside, so
 * clipping comes first. Fill values are stored pixels, not COLORREFs, so a colour goes through
 * PixelFromColor beforehand.
 */
#include "raster.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

namespace winlayer {

namespace {

// Compared with the sum of three channels: grey 128 adds up to 384 and turns white, grey 127 gives
// 381 and turns black.
constexpr std::uint32_t kMonoWhiteThreshold = 3 * 128;

// Only asserts call this, so a build with NDEBUG leaves it unused.
[[maybe_unused]] bool Inside(const Surface& surface, const PixelBox& box) {
    return !box.Empty() && box.left >= 0 && box.top >= 0 && box.right <= surface.width &&
           box.bottom <= surface.height;
}

void FillClipped(Surface& surface, PixelBox box, const PixelBox& clip, std::uint32_t value) {
    box = Intersect(box, clip);
    if (!box.Empty()) FillBox(surface, box, value);
}

}  // namespace

PixelBox Intersect(const PixelBox& a, const PixelBox& b) {
    PixelBox result;
    result.left = std::max(a.left, b.left);
    result.top = std::max(a.top, b.top);
    result.right = std::min(a.right, b.right);
    result.bottom = std::min(a.bottom, b.bottom);
    // Boxes that do not meet give crossed edges here; they are replaced by the default box.
    if (result.Empty()) return PixelBox();
    return result;
}

PixelBox Bounds(const Surface& surface) {
    PixelBox box;
    box.right = surface.width;
    box.bottom = surface.height;
    return box;
}

std::uint32_t PixelFromColor(const Surface& surface, COLORREF color) {
    const std::uint32_t red = GetRValue(color);
    const std::uint32_t green = GetGValue(color);
    const std::uint32_t blue = GetBValue(color);
    if (surface.bitsPerPixel == 1) return red + green + blue >= kMonoWhiteThreshold ? 1u : 0u;
    // A COLORREF keeps red in its low byte, so red and blue trade places: RGB(1, 2, 3) is
    // 0x00030201 and becomes 0x00010203.
    return (red << 16) | (green << 8) | blue;
}

COLORREF ColorFromPixel(const Surface& surface, std::uint32_t pixel) {
    if (surface.bitsPerPixel == 1) return pixel != 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

void FillBox(Surface& surface, const PixelBox& box, std::uint32_t value) {
    assert(Inside(surface, box));
    for (std::int32_t y = box.top; y < box.bottom; ++y) {
        std::uint32_t* row = surface.Row(y);
        std::fill(row + box.left, row + box.right, value);
    }
}

void CopyBox(Surface& dst, const PixelBox& box, const Surface& src, std::int32_t dx,
             std::int32_t dy, const DepthConversion& conversion) {
    assert(Inside(dst, box));
    PixelBox from = {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
    assert(Inside(src, from));
    (void)from;
    // Rows go in the order that never reads a row already overwritten, and each row moves as a
    // whole, so a copy within one bitmap (source and destination the same DC) moves pixels
    // correctly.
    const std::int32_t width = box.right - box.left;
    // With dy = 1 each row reads the one below it, so going down reads it before it is
    // overwritten; with dy = -1 it reads the one above, so the copy starts at the bottom.
    const bool topDown = &dst != &src || dy >= 0;
    const bool sameDepth = dst.bitsPerPixel == src.bitsPerPixel;
    std::vector<std::uint32_t> buffer(sameDepth ? 0 : static_cast<std::size_t>(width));
    for (std::int32_t i = 0; i < box.bottom - box.top; ++i) {
        const std::int32_t y = topDown ? box.top + i : box.bottom - 1 - i;
        const std::uint32_t* in = src.Row(y + dy) + box.left + dx;
        std::uint32_t* out = dst.Row(y) + box.left;
        if (sameDepth) {
            // Pixels of the same depth copy unchanged; memmove copes with a row that overlaps
            // itself.
            std::memmove(out, in, static_cast<std::size_t>(width) * sizeof(std::uint32_t));
            continue;
        }
        std::copy(in, in + width, buffer.begin());
        for (std::int32_t x = 0; x < width; ++x)
            out[x] = ConvertPixel(dst, src, buffer[x], conversion);
    }
}

void FrameAndFill(Surface& surface, const PixelBox& frame, const PixelBox& clip,
                  std::uint32_t outline, std::uint32_t fill) {
    assert(!frame.Empty());
    // The edges are derived from the unclipped frame, so where the clip cuts through it no false
    // outline appears along the cut.
    const PixelBox top = {frame.left, frame.top, frame.right, frame.top + 1};
    const PixelBox bottom = {frame.left, frame.bottom - 1, frame.right, frame.bottom};
    const PixelBox left = {frame.left, frame.top, frame.left + 1, frame.bottom};
    const PixelBox right = {frame.right - 1, frame.top, frame.right, frame.bottom};
    // A 3 x 3 frame leaves one inner pixel; at a width or height of 2 the edges already cover
    // everything and this box is empty.
    const PixelBox inside = {frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
    FillClipped(surface, top, clip, outline);
    FillClipped(surface, bottom, clip, outline);
    FillClipped(surface, left, clip, outline);
    FillClipped(surface, right, clip, outline);
    if (!inside.Empty()) FillClipped(surface, inside, clip, fill);
}

}  // namespace winlayer
