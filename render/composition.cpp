// The thumbnail's background: white canvas, grey drop shadow, the sheet.
#include "render/composition.h"

#include "render/drawing.h"
#include "render/pixel_math.h"

namespace render {

namespace {

constexpr COLORREF kCanvasColour = 0xFFFFFF;
constexpr COLORREF kShadowOutline = 0x7F7F7F;
constexpr COLORREF kShadowFill = 0x7F7F7F;
constexpr COLORREF kSheetOutline = 0x010101;
constexpr COLORREF kSheetFill = 0xFAFAFA;

// The shadow falls 2 pixels right and 2 pixels down of the sheet.
constexpr LONG kShadowDistance = 2;

}  // namespace

void DrawCanvas(HDC dc, const SIZE& canvas) {
    const RECT whole = {0, 0, canvas.cx, canvas.cy};
    DrawFilledRect(dc, whole, kCanvasColour, kCanvasColour, 1, PS_SOLID);
}

void DrawSheetWithShadow(HDC dc, const RECT& sheet) {
    const RECT shadow = {
        PixelSum(sheet.left, kShadowDistance), PixelSum(sheet.top, kShadowDistance),
        PixelSum(sheet.right, kShadowDistance), PixelSum(sheet.bottom, kShadowDistance)};
    DrawFilledRect(dc, shadow, kShadowFill, kShadowOutline, 1, PS_SOLID);
    DrawFilledRect(dc, sheet, kSheetFill, kSheetOutline, 1, PS_SOLID);
}

}  // namespace render
