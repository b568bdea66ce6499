// Small drawing and text routines of the thumbnail.
#include "render/drawing.h"

#include "platform/system_calls.h"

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

WString ToLowerCopy(const WString& text) {
    WString lower;
    try {
        for (const WCHAR unit : text) {
            lower.push_back(unit <= 255 ? static_cast<WCHAR>(sys::tolower(unit)) : unit);
        }
    } catch (...) {
    }
    return lower;
}
