// Memory device contexts and the calls that select, describe and delete objects.
#include <cstring>
#include <memory>

#include "display_resolution.h"
#include "draw_target.h"
#include "fault_seam.h"
#include "raster.h"

namespace winlayer {

namespace {

// Device capabilities that describe the screen: a memory device context reports the screen's,
// whatever bitmap it holds.
constexpr int kTechnology = 2;
constexpr int kHorizontalResolution = 8;
constexpr int kVerticalResolution = 10;
constexpr int kBitsPerPixel = 12;
constexpr int kPlanes = 14;
constexpr int kRasterDisplay = 1;
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// The row length GDI reports: device bitmaps pad rows to 16 bits, DIB sections to 32 bits.
LONG WidthBytes(const BitmapData& bitmap) {
    const long bits = static_cast<long>(bitmap.surface.width) * bitmap.surface.bitsPerPixel;
    if (bitmap.dibSection) return static_cast<LONG>((bits + 31) / 32 * 4);
    return static_cast<LONG>((bits + 15) / 16 * 2);
}

// Puts `object` into the slot of the device context that holds objects of its kind and returns
// what it replaces, or null when the object cannot go there.
HGDIOBJ Replace(HandleTable& table, HGDIOBJ& slot, HGDIOBJ object) {
    const HGDIOBJ previous = slot;
    if (previous == object) return previous;
    table.Selected(object);
    slot = object;
    table.Deselected(previous);
    return previous;
}

HGDIOBJ SelectBitmap(HandleTable& table, DcData& dc, HGDIOBJ bitmap) {
    // A bitmap lives in one device context at a time; only the stock bitmap is shared.
    if (bitmap != dc.bitmap && table.Selections(bitmap) > 0 && !table.IsStock(bitmap)) {
        return nullptr;
    }
    return Replace(table, dc.bitmap, bitmap);
}

// Sets one of the device context's colours and returns the one it had.
COLORREF SwapDcColor(HDC handle, COLORREF DcData::*member, COLORREF color) {
    TableGuard table;
    DcData* data = table->Get<DcData>(handle, OBJ_MEMDC);
    if (data == nullptr) return CLR_INVALID;
    const COLORREF previous = data->*member;
    data->*member = color;
    return previous;
}

}  // namespace

bool ResolveTarget(HandleTable& table, HDC handle, DrawTarget* target) {
    DcData* dc = table.Get<DcData>(handle, OBJ_MEMDC);
    if (dc == nullptr) return false;
    target->dc = dc;
    target->bitmap = table.Share<BitmapData>(dc->bitmap, OBJ_BITMAP);
    target->clip = Bounds(target->bitmap->surface);
    if (dc->hasClip) target->clip = Intersect(target->clip, dc->clip);
    return true;
}

// Shared with the region calls: SelectObject of a region sets the clip as SelectClipRgn does.
int SelectClipRegion(HandleTable& table, HDC handle, HRGN region);

}  // namespace winlayer

using namespace winlayer;

WINLAYER_API HDC WINAPI CreateCompatibleDC(HDC dc) {
    TableGuard table;
    // A new memory device context takes nothing from the one it is made compatible with.
    if (dc != nullptr && table->Get<DcData>(dc, OBJ_MEMDC) == nullptr) return nullptr;
    std::unique_ptr<DcData> data;
    try {
        FailAllocationIfAsked();
        data = std::make_unique<DcData>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    data->bitmap = table->StockBitmap();
    data->pen = table->StockPen();
    data->brush = table->StockBrush();
    const HGDIOBJ created = table->Create(OBJ_MEMDC, std::move(data));
    if (created == nullptr) return nullptr;
    table->Selected(table->StockBitmap());
    table->Selected(table->StockPen());
    table->Selected(table->StockBrush());
    return static_cast<HDC>(created);
}

WINLAYER_API BOOL WINAPI DeleteDC(HDC dc) {
    FaultInCallIfAsked("DeleteDC");
    return TableGuard()->DeleteDc(dc);
}

WINLAYER_API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    FaultInCallIfAsked("SelectObject");
    TableGuard table;
    DcData* data = table->Get<DcData>(dc, OBJ_MEMDC);
    if (data == nullptr) return nullptr;
    if (table->TakeSelectionFailure(table->TypeOf(object))) return nullptr;
    switch (table->TypeOf(object)) {
        case OBJ_BITMAP:
            return SelectBitmap(*table, *data, object);
        case OBJ_PEN:
            return Replace(*table, data->pen, object);
        case OBJ_BRUSH:
            return Replace(*table, data->brush, object);
        case OBJ_REGION: {
            // Windows answers a region's selection with the complexity of the new clip.
            const int complexity = SelectClipRegion(*table, dc, static_cast<HRGN>(object));
            return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(complexity));
        }
        default:
            return nullptr;
    }
}

WINLAYER_API BOOL WINAPI DeleteObject(HGDIOBJ object) {
    FaultInCallIfAsked("DeleteObject");
    return TableGuard()->Delete(object);
}

WINLAYER_API HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type) {
    TableGuard table;
    const DcData* data = table->Get<DcData>(dc, OBJ_MEMDC);
    if (data == nullptr) return nullptr;
    switch (type) {
        case OBJ_BITMAP:
            return data->bitmap;
        case OBJ_PEN:
            return data->pen;
        case OBJ_BRUSH:
            return data->brush;
        default:
            return nullptr;
    }
}

WINLAYER_API int WINAPI GetObjectW(HANDLE object, int size, LPVOID buffer) {
    TableGuard table;
    const BitmapData* bitmap = table->Get<BitmapData>(object, OBJ_BITMAP);
    if (bitmap == nullptr) return 0;
    // Even a DIB section answers with a plain BITMAP record to a buffer of that size.
    constexpr int kSize = static_cast<int>(sizeof(BITMAP));
    if (buffer == nullptr) return kSize;
    if (size < kSize) return 0;
    BITMAP description = {};
    description.bmType = 0;
    description.bmWidth = bitmap->surface.width;
    description.bmHeight = bitmap->surface.height;  // positive also for a top-down section
    description.bmWidthBytes = WidthBytes(*bitmap);
    description.bmPlanes = 1;
    description.bmBitsPixel = static_cast<WORD>(bitmap->surface.bitsPerPixel);
    description.bmBits =
        bitmap->dibSection ? const_cast<std::uint32_t*>(bitmap->surface.pixels.data()) : nullptr;
    std::memcpy(buffer, &description, sizeof(description));
    return kSize;
}

WINLAYER_API DWORD WINAPI GetObjectType(HGDIOBJ object) { return TableGuard()->TypeOf(object); }

WINLAYER_API int WINAPI GetDeviceCaps(HDC dc, int index) {
    TableGuard table;
    if (table->Get<DcData>(dc, OBJ_MEMDC) == nullptr) return 0;
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY:
            return CurrentResolution();
        case kBitsPerPixel:
            return 32;
        case kPlanes:
            return 1;
        case kHorizontalResolution:
            return kScreenWidth;
        case kVerticalResolution:
            return kScreenHeight;
        case kTechnology:
            return kRasterDisplay;
        default:
            return 0;
    }
}

WINLAYER_API COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    return SwapDcColor(dc, &DcData::textColor, color);
}

WINLAYER_API COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
    return SwapDcColor(dc, &DcData::bkColor, color);
}

WINLAYER_API COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    DrawTarget target;
    if (!ResolveTarget(*TableGuard(), dc, &target)) return CLR_INVALID;
    // A pixel outside the bitmap or outside the clip cannot be read.
    if (x < target.clip.left || x >= target.clip.right || y < target.clip.top ||
        y >= target.clip.bottom) {
        return CLR_INVALID;
    }
    const PixelsInUse inUse(*target.bitmap);
    const Surface& surface = target.bitmap->surface;
    return ColorFromPixel(surface, surface.Row(y)[x]);
}

WINLAYER_API BOOL WINAPI DisableThreadLibraryCalls(HMODULE) {
    // This layer sends no thread notifications to anybody: there is nothing to switch off.
    return TRUE;
}
