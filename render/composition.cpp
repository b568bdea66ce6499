// The whole thumbnail: white canvas, grey drop shadow, the sheet, then the watermark picture.
#include "plugin/watermark_preview.h"
#include "platform/system_calls.h"
#include "render/drawing.h"
#include "render/pixel_math.h"
#include "settings/numbers.h"
#include "settings/setting_keys.h"

namespace {

constexpr COLORREF kCanvasColour = 0xFFFFFF;
constexpr COLORREF kShadowOutline = 0x7F7F7F;
constexpr COLORREF kShadowFill = 0x7F7F7F;
constexpr COLORREF kSheetOutline = 0x010101;
constexpr COLORREF kSheetFill = 0xFAFAFA;

// The shadow falls 2 pixels right and 2 pixels down of the sheet.
constexpr LONG kShadowDistance = 2;

}  // namespace

void DrawFilledRect(HDC dc, const RECT& rect, const COLORREF& fill, const COLORREF& outline,
                    int width, int penStyle) {
    const HPEN pen = sys::CreatePen(penStyle, width, outline);
    const HBRUSH brush = sys::CreateSolidBrush(fill);
    if (pen != nullptr && brush != nullptr) {
        const HGDIOBJ oldPen = sys::SelectObject(dc, pen);
        const HGDIOBJ oldBrush = sys::SelectObject(dc, brush);
        sys::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
        sys::SelectObject(dc, oldPen);
        sys::SelectObject(dc, oldBrush);
    }
    if (pen != nullptr) sys::DeleteObject(pen);
    if (brush != nullptr) sys::DeleteObject(brush);
}

bool MeasureSelectedBitmap(HDC dc, SIZE* size) {
    BITMAP description = {};
    const HGDIOBJ bitmap = sys::GetCurrentObject(dc, OBJ_BITMAP);
    if (sys::GetObjectW(bitmap, sizeof(description), &description) == 0) return false;
    size->cx = description.bmWidth;
    size->cy = description.bmHeight;
    return true;
}

void WatermarkPreview::DrawPreview(HDC dc) {
    if (dc == nullptr) return;

    SIZE canvas = {0, 0};
    GetCanvasSize(dc, &canvas);
    const RECT whole = {0, 0, canvas.cx, canvas.cy};
    DrawFilledRect(dc, whole, kCanvasColour, kCanvasColour, 1, PS_SOLID);

    SIZE paper = {0, 0};
    GetPaperSize(&paper);
    RECT sheet = {0, 0, 0, 0};
    CalcPaperRect(&canvas, &paper, &sheet);

    const RECT shadow = {
        PixelSum(sheet.left, kShadowDistance), PixelSum(sheet.top, kShadowDistance),
        PixelSum(sheet.right, kShadowDistance), PixelSum(sheet.bottom, kShadowDistance)};
    DrawFilledRect(dc, shadow, kShadowFill, kShadowOutline, 1, PS_SOLID);
    DrawFilledRect(dc, sheet, kSheetFill, kSheetOutline, 1, PS_SOLID);

    POINT offset = {0, 0};
    offset.x = ParseScaledNumber(GetSetting(keys::kPositionXInch), 0);
    offset.y = ParseScaledNumber(GetSetting(keys::kPositionYInch), 0);

    DrawWatermarkImage(dc, &sheet, &paper, &offset);
}
