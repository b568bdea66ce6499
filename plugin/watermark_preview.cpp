#include "plugin/watermark_preview.h"

#include <utility>

namespace {

// Deletes the off-screen bitmap that a paint displaced once the paint ends, however it ends:
// by then the new bitmap has taken its place in the memory device context.
class DisplacedBitmap {
  public:
    DisplacedBitmap() = default;
    DisplacedBitmap(const DisplacedBitmap&) = delete;
    DisplacedBitmap& operator=(const DisplacedBitmap&) = delete;
    ~DisplacedBitmap() {
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
    }
    void Take(HBITMAP bitmap) { bitmap_ = bitmap; }

  private:
    HBITMAP bitmap_ = nullptr;
};

}  // namespace

WatermarkPreview::~WatermarkPreview() noexcept(false) {
    // The device context goes first: a bitmap still selected into it could not be deleted.
    if (memoryDC != nullptr) {
        DeleteDC(memoryDC);
        memoryDC = nullptr;
    }
    if (offscreenBitmap != nullptr) {
        DeleteObject(offscreenBitmap);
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
    if (memoryDC == nullptr) memoryDC = CreateCompatibleDC(hostDC);

    SIZE size = {0, 0};
    GetCanvasSize(hostDC, &size);
    // For a zero extent GDI hands out the stock 1x1 bitmap that every memory device context in
    // the process shares; owning it or composing into it would scribble on all of them. The copy
    // would cover no pixel of the host's canvas anyway, so such a paint draws nothing.
    if (size.cx == 0 || size.cy == 0) return;

    DisplacedBitmap displaced;
    const HBITMAP created = CreateCompatibleBitmap(hostDC, size.cx, size.cy);
    if (created != nullptr) {
        SelectObject(memoryDC, created);
        displaced.Take(offscreenBitmap);
        offscreenBitmap = created;
    }
    // With no off-screen bitmap of its own (the first one could not be made), the memory device
    // context still holds the shared stock bitmap: nothing of ours to draw into or copy from.
    if (offscreenBitmap == nullptr) return;
    DrawPreview(memoryDC);
    BitBlt(hostDC, 0, 0, size.cx, size.cy, memoryDC, 0, 0, SRCCOPY);
}

void WatermarkPreview::GetCanvasSize(HDC dc, SIZE* size) {
    try {
        if (dc == nullptr) return;
        const HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
        BITMAP description = {};
        if (GetObjectW(bitmap, sizeof(description), &description) == 0) return;
        size->cx = description.bmWidth;
        size->cy = description.bmHeight;
    } catch (...) {
    }
}
