// The watermark picture: loaded from its file on every paint, scaled in proportion to the sheet,
// clipped to the sheet's inside, tiled or placed once.
#include <cctype>
#include <cstdint>

#include "plugin/watermark_preview.h"
#include "render/drawing.h"
#include "render/gdi_guards.h"
#include "render/pixel_math.h"
#include "settings/numbers.h"
#include "settings/setting_keys.h"

namespace {

constexpr WString::size_type kExtensionLength = 4;

bool NamesBitmapFile(const WString& path) {
    WString extension;
    if (path.size() > kExtensionLength) extension = path.substr(path.size() - kExtensionLength);
    return ToLowerCopy(extension) == words::kBmpExtension;
}

}  // namespace

WString ToLowerCopy(const WString& text) {
    WString lower;
    try {
        for (const WCHAR unit : text) {
            lower.push_back(unit <= 255 ? static_cast<WCHAR>(std::tolower(unit)) : unit);
        }
    } catch (...) {
    }
    return lower;
}

void WatermarkPreview::DrawWatermarkImage(HDC dc, const RECT* sheet, const SIZE* paper,
                                          const POINT* offset) {
    if (dc == nullptr || sheet->bottom == 0 || sheet->left == 0 || sheet->right == 0 ||
        sheet->top == 0 || paper->cx == 0 || paper->cy == 0) {
        return;
    }
    const WString path = GetSetting(keys::kFilePath);
    if (!NamesBitmapFile(path)) return;

    // Declared in the reverse of the release order: the source device context goes first, then
    // the bitmap, then the region, and the clip is removed last, on every way out.
    const ClipRemover clip(memoryDC);
    const GdiObject<HRGN> region(CreateRectRgn(PixelSum(sheet->left, 1), PixelSum(sheet->top, 1),
                                               PixelDifference(sheet->right, 1),
                                               PixelDifference(sheet->bottom, 1)));
    if (!region) return;
    SelectClipRgn(memoryDC, region.get());

    const WString repeat = GetSetting(keys::kRepeat);
    const GdiObject<HBITMAP> bitmap(static_cast<HBITMAP>(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
    if (!bitmap) return;
    BITMAP picture = {};
    if (GetObjectW(bitmap.get(), sizeof(picture), &picture) == 0) return;
    const MemoryDC source(CreateCompatibleDC(memoryDC));
    if (!source) return;
    SelectObject(source.get(), bitmap.get());

    const int dpi = GetDeviceCaps(memoryDC, LOGPIXELSY);
    const std::int32_t sheetHeight = PixelDifference(sheet->bottom, sheet->top);
    const double scale = sheetHeight / ((paper->cy / 100.0) * dpi);
    SIZE drawn = {0, 0};
    drawn.cx = TruncateToPixel((ParseScaledNumber(GetSetting(keys::kSize), 0) / 100.0) *
                               (picture.bmWidth * scale));
    drawn.cy = TruncateToPixel((ParseScaledNumber(GetSetting(keys::kSize), 0) / 100.0) *
                               (picture.bmHeight * scale));

    const auto copyTo = [&](std::int64_t x, std::int64_t y) {
        StretchBlt(memoryDC, static_cast<int>(x), static_cast<int>(y), drawn.cx, drawn.cy,
                   source.get(), 0, 0, picture.bmWidth, picture.bmHeight, SRCCOPY);
    };
    if (repeat == words::kOn) {
        // A step below one pixel would never reach the sheet's far edge: no tiles then.
        if (drawn.cx < 1 || drawn.cy < 1) return;
        // Wide counters: an edge near the 32-bit limit must not wrap the stepping around.
        for (std::int64_t y = sheet->top; y < sheet->bottom; y += drawn.cy) {
            for (std::int64_t x = sheet->left; x < sheet->right; x += drawn.cx) copyTo(x, y);
        }
    } else {
        POINT origin = {0, 0};
        CalcImageOrigin(&origin, sheet, paper, &drawn, offset);
        copyTo(origin.x, origin.y);
    }
}
