#include "plugin/watermark_preview.h"

#include <optional>
#include <utility>

#include "platform/system_calls.h"
#include "render/anchor.h"
#include "render/composition.h"
#include "render/drawing.h"
#include "render/owners.h"
#include "render/paper_geometry.h"
#include "render/watermark_image.h"
#include "settings/numbers.h"
#include "settings/setting_keys.h"
#include "settings/setting_reader.h"

namespace {

// Whether `dc` holds the one 1x1 monochrome bitmap that every fresh memory device context of the
// process starts with. Composing into it, or copying into it, would change what every new memory
// device context of the host shows. GDI hands the same bitmap out for a zero extent, makes nothing
// new for it, and deleting it does nothing.
bool HoldsSharedStockBitmap(HDC dc) {
    const render::GdiObject<HBITMAP> stock(sys::CreateCompatibleBitmap(dc, 0, 0));
    return stock && sys::GetCurrentObject(dc, OBJ_BITMAP) == stock.get();
}

// The drawing code's view of the object's settings: every read goes through GetSetting, when the
// drawing needs the value.
class PreviewSettings final : public SettingReader {
  public:
    explicit PreviewSettings(WatermarkPreview& preview) : preview_(preview) {}
    WString Read(const WString& key) const override { return preview_.GetSetting(key); }

  private:
    WatermarkPreview& preview_;
};

}  // namespace

WatermarkPreview::~WatermarkPreview() noexcept(false) {
    // The device context goes first: a bitmap still selected into it could not be deleted.
    if (memoryDC != nullptr) {
        sys::release::DeleteDC(memoryDC);
        memoryDC = nullptr;
    }
    if (offscreenBitmap != nullptr) {
        sys::release::DeleteObject(offscreenBitmap);
        offscreenBitmap = nullptr;
    }
}

void WatermarkPreview::Initialize() {}

void WatermarkPreview::SetSettings(SettingsMap newSettings) {
    settings.clear();
    try {
        for (const auto& pair : newSettings) settings.insert(pair);
    } catch (...) {
        // A half-copied map is no request's settings: leave none.
        settings.clear();
        throw;
    }
}

WString WatermarkPreview::GetSetting(const WString& key) {
    WString result;
    const auto found = settings.find(key);
    if (found != settings.end()) result = found->second;
    return result;
}

void WatermarkPreview::Paint(HDC hostDC) {
    if (hostDC == nullptr) return;
    if (memoryDC == nullptr) memoryDC = sys::CreateCompatibleDC(hostDC);

    SIZE size = {0, 0};
    GetCanvasSize(hostDC, &size);
    // For a zero extent GDI hands out the stock 1x1 bitmap that every memory device context in
    // the process shares; owning it or composing into it would scribble on all of them. The copy
    // would cover no pixel of the host's canvas anyway, so such a paint draws nothing. A host
    // canvas that is that stock bitmap is drawn nowhere, for the same reason.
    if (size.cx == 0 || size.cy == 0 || HoldsSharedStockBitmap(hostDC)) return;

    // The off-screen bitmap a new one displaces goes once the paint ends, however it ends: by then
    // the new bitmap has taken its place in the memory device context.
    render::GdiObject<HBITMAP> displaced;
    render::GdiObject<HBITMAP> created(sys::CreateCompatibleBitmap(hostDC, size.cx, size.cy));
    // Only a bitmap the memory device context took is the off-screen bitmap; one it refused is
    // deleted, and the earlier one, if any, stays.
    if (created && sys::SelectObject(memoryDC, created.get()) != nullptr) {
        displaced.adopt(offscreenBitmap);
        offscreenBitmap = created.release();
    }
    // With no off-screen bitmap of its own (the first one could not be made or selected), the
    // memory device context still holds the shared stock bitmap: nothing of ours to draw into or
    // copy from.
    if (offscreenBitmap == nullptr) return;
    // Each paint starts without a clip, whatever the last one's last call did: a clip whose
    // removal failed then would confine this paint to it. Where even this removal fails, the
    // context's state is not known, and nothing is drawn.
    if (sys::SelectClipRgn(memoryDC, nullptr) == ERROR) return;
    DrawPreview(memoryDC);
    sys::BitBlt(hostDC, 0, 0, size.cx, size.cy, memoryDC, 0, 0, SRCCOPY);
}

void WatermarkPreview::GetCanvasSize(HDC dc, SIZE* size) {
    try {
        if (dc == nullptr) return;
        if (const std::optional<SIZE> measured = render::GetCanvasSize(dc)) *size = *measured;
    } catch (...) {
    }
}

// The drawing operations: each reads the settings it needs and hands them, with the geometry,
// to the drawing code in render/.

void WatermarkPreview::DrawPreview(HDC dc) {
    if (dc == nullptr) return;

    SIZE canvas = {0, 0};
    GetCanvasSize(dc, &canvas);
    render::DrawCanvas(dc, canvas);

    SIZE paper = {0, 0};
    GetPaperSize(&paper);
    RECT sheet = {0, 0, 0, 0};
    CalcPaperRect(&canvas, &paper, &sheet);
    render::DrawSheetWithShadow(dc, sheet);

    POINT offset = {0, 0};
    offset.x = ParseScaledNumber(GetSetting(keys::kPositionXInch), 0);
    offset.y = ParseScaledNumber(GetSetting(keys::kPositionYInch), 0);

    DrawWatermarkImage(dc, &sheet, &paper, &offset);
}

void WatermarkPreview::DrawWatermarkImage(HDC dc, const RECT* sheet, const SIZE* paper,
                                          const POINT* offset) {
    render::DrawWatermarkImage(dc, memoryDC, *sheet, *paper, *offset, PreviewSettings(*this));
}

void WatermarkPreview::GetPaperSize(SIZE* paper) {
    render::DocumentSettings document;
    document.width = GetSetting(keys::kDocumentSizeX);
    document.height = GetSetting(keys::kDocumentSizeY);
    document.orientation = GetSetting(keys::kOrientation);
    document.layout = GetSetting(keys::kLayout);
    document.perLogicalPage = GetSetting(keys::kPerLogicalPage);
    *paper = render::GetPaperSize(document);
}

void WatermarkPreview::CalcPaperRect(const SIZE* canvas, const SIZE* paper, RECT* sheet) {
    if (const std::optional<RECT> fitted = render::CalcPaperRect(*canvas, *paper)) *sheet = *fitted;
}

POINT* WatermarkPreview::CalcImageOrigin(POINT* origin, const RECT* sheet, const SIZE* paper,
                                         const SIZE* drawn, const POINT* offset) {
    *origin = render::CalcImageOrigin(memoryDC, GetSetting(keys::kPosition), *sheet, *paper, *drawn,
                                      *offset);
    return origin;
}
