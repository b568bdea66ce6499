// Pens, brushes and the drawing calls: resolve the handles, clip once, hand boxes to the raster
// code.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "draw_target.h"
#include "fault_seam.h"
#include "raster.h"
#include "stretch.h"

namespace winlayer {

namespace {

template <typename Data>
HGDIOBJ CreateObject(DWORD type, Data data) {
    try {
        FailAllocationIfAsked();
        auto object = std::make_unique<Data>(std::move(data));
        return TableGuard()->Create(type, std::move(object));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// One axis of a block transfer with a negative extent covers the pixels before its origin, not
// mirrored: origin + extent + 1 up to the origin.
void TurnNegativeExtentForward(std::int64_t& destination, std::int64_t& source,
                               std::int64_t& extent) {
    if (extent >= 0) return;
    destination += extent + 1;
    source += extent + 1;
    extent = -extent;
}

// The destination box of a plain copy, limited to the clip and to what the source holds.
PixelBox CopyBoxFor(const PixelBox& clip, const Surface& src, std::int64_t x, std::int64_t y,
                    std::int64_t width, std::int64_t height, std::int64_t xs, std::int64_t ys) {
    const std::int64_t left = std::max({x, std::int64_t{clip.left}, x - xs});
    const std::int64_t top = std::max({y, std::int64_t{clip.top}, y - ys});
    const std::int64_t right =
        std::min({x + width, std::int64_t{clip.right}, x - xs + std::int64_t{src.width}});
    const std::int64_t bottom =
        std::min({y + height, std::int64_t{clip.bottom}, y - ys + std::int64_t{src.height}});
    if (left >= right || top >= bottom) return PixelBox();
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
            static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
}

// How pixels change depth from one device context's bitmap to another's, the same for every
// block transfer: a monochrome source takes the destination's text (0) and background (1)
// colours, and into monochrome the source's background colour becomes 1 and every other 0.
DepthConversion ConversionBetween(const DrawTarget& to, const DrawTarget& from) {
    const Surface& destination = to.bitmap->surface;
    DepthConversion conversion;
    conversion.monoZero = PixelFromColor(destination, to.dc->textColor);
    conversion.monoOne = PixelFromColor(destination, to.dc->bkColor);
    conversion.colorForOne = PixelFromColor(from.bitmap->surface, from.dc->bkColor);
    return conversion;
}

// The two device contexts of a block transfer and the depth conversion between them, taken with
// the table locked; the pixels are then worked on without it.
bool ResolveTransfer(HDC dst, HDC src, DrawTarget* to, DrawTarget* from,
                     DepthConversion* conversion) {
    TableGuard table;
    if (!ResolveTarget(*table, dst, to) || !ResolveTarget(*table, src, from)) return false;
    *conversion = ConversionBetween(*to, *from);
    return true;
}

}  // namespace

}  // namespace winlayer

using namespace winlayer;

WINLAYER_API HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    // Only solid pens are drawn here; the plug-in uses no other style.
    if (style != PS_SOLID) return nullptr;
    PenData pen;
    pen.style = style;
    pen.width = width;
    pen.color = color;
    return static_cast<HPEN>(CreateObject(OBJ_PEN, pen));
}

WINLAYER_API HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    BrushData brush;
    brush.color = color;
    return static_cast<HBRUSH>(CreateObject(OBJ_BRUSH, brush));
}

WINLAYER_API BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
    DrawTarget target;
    COLORREF penColor = 0;
    COLORREF brushColor = 0;
    {
        TableGuard table;
        if (!ResolveTarget(*table, dc, &target)) return FALSE;
        penColor = table->Get<PenData>(target.dc->pen, OBJ_PEN)->color;
        brushColor = table->Get<BrushData>(target.dc->brush, OBJ_BRUSH)->color;
    }
    const PixelBox frame = {std::min(left, right), std::min(top, bottom), std::max(left, right),
                            std::max(top, bottom)};
    const std::int64_t width = std::int64_t{frame.right} - frame.left;
    const std::int64_t height = std::int64_t{frame.bottom} - frame.top;
    // Windows draws nothing for a rectangle without area, nor for a single pixel.
    if (width == 0 || height == 0 || (width == 1 && height == 1)) return TRUE;
    if (target.clip.Empty()) return TRUE;
    const PixelsInUse inUse(*target.bitmap);
    Surface& surface = target.bitmap->surface;
    FrameAndFill(surface, frame, target.clip, PixelFromColor(surface, penColor),
                 PixelFromColor(surface, brushColor));
    return TRUE;
}

WINLAYER_API BOOL WINAPI BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc,
                                int ySrc, DWORD rop) {
    if (rop != SRCCOPY) return FALSE;
    DrawTarget to;
    DrawTarget from;
    DepthConversion conversion;
    if (!ResolveTransfer(dst, src, &to, &from, &conversion)) return FALSE;
    std::int64_t xd = x, yd = y, w = width, h = height, xs = xSrc, ys = ySrc;
    TurnNegativeExtentForward(xd, xs, w);
    TurnNegativeExtentForward(yd, ys, h);
    const Surface& source = from.bitmap->surface;
    Surface& destination = to.bitmap->surface;
    const PixelBox box = CopyBoxFor(to.clip, source, xd, yd, w, h, xs, ys);
    if (box.Empty()) return TRUE;
    const PixelsInUse inUse(*to.bitmap, *from.bitmap);
    CopyBox(destination, box, source, static_cast<std::int32_t>(xs - xd),
            static_cast<std::int32_t>(ys - yd), conversion);
    return TRUE;
}

namespace {

// GDI takes the destination extent times the source extent in 32 bits and reads the sign of that
// product as the sign of the destination's direction. Where the product wraps round to the other
// sign, the axis draws its first source index alone: on the one destination index at the origin
// for a positive extent, on the two beside the origin (origin - 1 and origin) for a negative one.
// A product that wraps round to its own sign draws as any other. So a picture drawn hundreds of
// millions of pixels wide is either a line at its origin or its first pixel over the whole sheet.
// Measured under Wine for source extents that lie within the source bitmap, as the plug-in's
// always do; other sources keep the general rules.
void KeepScaledExtentIn32Bits(int* destinationOrigin, int* destinationExtent, int sourceOrigin,
                              int* sourceExtent, std::int32_t sourceLength) {
    const std::int64_t product = std::int64_t{*destinationExtent} * *sourceExtent;
    if (product >= INT32_MIN && product <= INT32_MAX) return;
    if (*sourceExtent <= 0 || sourceOrigin < 0 ||
        std::int64_t{sourceOrigin} + *sourceExtent > sourceLength) {
        return;
    }
    const auto wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(product));
    if ((wrapped < 0) == (*destinationExtent < 0)) return;
    if (*destinationExtent < 0) {
        *destinationOrigin = *destinationOrigin == INT32_MIN ? INT32_MIN : *destinationOrigin - 1;
        *destinationExtent = 2;
    } else {
        *destinationExtent = 1;
    }
    *sourceExtent = 1;
}

}  // namespace

WINLAYER_API BOOL WINAPI StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc,
                                    int ySrc, int widthSrc, int heightSrc, DWORD rop) {
    if (rop != SRCCOPY) return FALSE;
    DrawTarget to;
    DrawTarget from;
    DepthConversion conversion;
    if (!ResolveTransfer(dst, src, &to, &from, &conversion)) return FALSE;
    Surface& destination = to.bitmap->surface;
    const Surface& source = from.bitmap->surface;
    KeepScaledExtentIn32Bits(&x, &width, xSrc, &widthSrc, source.width);
    KeepScaledExtentIn32Bits(&y, &height, ySrc, &heightSrc, source.height);
    const StretchRequest request = {
        {x, y, width, height}, {xSrc, ySrc, widthSrc, heightSrc}, to.clip};
    // The raster code's plans and snapshots take memory; running out of it fails the call, as
    // on Windows, rather than throwing through a C interface.
    try {
        const PixelsInUse inUse(*to.bitmap, *from.bitmap);
        return StretchCopy(destination, source, request, conversion);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}
