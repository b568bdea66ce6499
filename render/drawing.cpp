// Small drawing routines of the thumbnail.
#include "render/drawing.h"

#include "platform/system_calls.h"
#include "render/owners.h"

namespace render {

void DrawFilledRect(HDC dc, const RECT& rect, const COLORREF& fill, const COLORREF& outline,
                    int width, int penStyle) {
    const GdiObject<HPEN> pen(sys::CreatePen(penStyle, width, outline));
    const GdiObject<HBRUSH> brush(sys::CreateSolidBrush(fill));
    if (!pen || !brush) return;
    const Selection penSelected(dc, pen.get());
    const Selection brushSelected(dc, brush.get());
    sys::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
}

std::optional<SIZE> GetCanvasSize(HDC dc) {
    BITMAP description = {};
    const HGDIOBJ bitmap = sys::GetCurrentObject(dc, OBJ_BITMAP);
    if (sys::GetObjectW(bitmap, sizeof(description), &description) == 0) return std::nullopt;
    return SIZE{description.bmWidth, description.bmHeight};
}

}  // namespace render
