// Bitmap creation: compatible bitmaps, DIB sections and the pixels of loaded pictures.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "fault_seam.h"
#include "gdi_objects.h"
#include "handle_table.h"
#include "pixel_pool.h"
#include "size_limits.h"
#include "winlayer/testing.h"

namespace winlayer {

namespace {

bool ReasonableSize(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width * height <= kMaxBitmapPixels;
}

// A zero-filled bitmap's object, made and zeroed before the table is locked; null when memory
// runs out.
std::unique_ptr<BitmapData> ZeroedBitmap(std::int32_t width, std::int32_t height, int bitsPerPixel,
                                         bool dibSection, bool bottomUp) {
    try {
        FailAllocationIfAsked();
        auto bitmap = std::make_unique<BitmapData>();
        bitmap->dibSection = dibSection;
        bitmap->surface.width = width;
        bitmap->surface.height = height;
        bitmap->surface.bitsPerPixel = bitsPerPixel;
        bitmap->surface.bottomUp = bottomUp;
        bitmap->surface.pixels.assign(static_cast<std::size_t>(width) * height, 0);
        return bitmap;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

HBITMAP AdoptBitmap(Surface pixels) {
    TableGuard table;
    try {
        FailAllocationIfAsked();
        auto bitmap = std::make_unique<BitmapData>();
        bitmap->surface = std::move(pixels);
        return static_cast<HBITMAP>(table->Create(OBJ_BITMAP, std::move(bitmap)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace winlayer

using namespace winlayer;

WINLAYER_API HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
    bool mono = false;
    {
        TableGuard table;
        const DcData* data = table->Get<DcData>(dc, OBJ_MEMDC);
        if (data == nullptr) return nullptr;
        // A zero extent gets the one stock bitmap, not a new one; deleting it later does nothing.
        if (width == 0 || height == 0) return static_cast<HBITMAP>(table->StockBitmap());
        // The new bitmap has the format of the one the device context holds: monochrome beside
        // the stock bitmap, and beside a colour bitmap a 32 bpp bottom-up section, as Windows
        // makes it.
        mono = table->Get<BitmapData>(data->bitmap, OBJ_BITMAP)->surface.bitsPerPixel == 1;
    }
    // Compatible with a memory device context: a negative width is refused, a negative height
    // taken as its size.
    if (width < 0) return nullptr;
    const std::int64_t rows = std::llabs(static_cast<long long>(height));
    if (!ReasonableSize(width, rows)) return nullptr;
    std::unique_ptr<BitmapData> bitmap =
        ZeroedBitmap(width, static_cast<std::int32_t>(rows), mono ? 1 : 32, !mono, !mono);
    if (bitmap == nullptr) return nullptr;
    return static_cast<HBITMAP>(TableGuard()->Create(OBJ_BITMAP, std::move(bitmap)));
}

WINLAYER_API HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits,
                                             HANDLE section, DWORD) {
    if (bits != nullptr) *bits = nullptr;
    // Only what hosts of the plug-in make: 32 bpp, uncompressed, in process memory.
    if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biBitCount != 32 || header.biCompression != BI_RGB || header.biPlanes != 1) {
        return nullptr;
    }
    const std::int64_t rows = std::llabs(static_cast<long long>(header.biHeight));
    if (!ReasonableSize(header.biWidth, rows)) return nullptr;
    // A positive height stores the bottom row first.
    std::unique_ptr<BitmapData> bitmap = ZeroedBitmap(
        header.biWidth, static_cast<std::int32_t>(rows), 32, true, header.biHeight > 0);
    if (bitmap == nullptr) return nullptr;
    // The pixel vector is never resized, so this pointer stays valid for the bitmap's life.
    void* const pixels = bitmap->surface.pixels.data();
    const HGDIOBJ created = TableGuard()->Create(OBJ_BITMAP, std::move(bitmap));
    if (created != nullptr && bits != nullptr) *bits = pixels;
    return static_cast<HBITMAP>(created);
}

WINLAYER_API long WlPixelBlocksReused(void) { return pixel_pool::ThePool().Reused(); }

WINLAYER_API long long WlPixelBytesKept(void) {
    return static_cast<long long>(pixel_pool::ThePool().KeptBytes());
}

WINLAYER_API void WlPassPixelPoolTime(int seconds) { pixel_pool::ThePool().PassTime(seconds); }
