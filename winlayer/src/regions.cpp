// Rectangular regions and the clip region of a device context.
#include <algorithm>
#include <memory>
#include <new>

#include "draw_target.h"
#include "fault_seam.h"

namespace winlayer {

namespace {

int Complexity(const PixelBox& box) { return box.Empty() ? NULLREGION : SIMPLEREGION; }

}  // namespace

int SelectClipRegion(HandleTable& table, HDC handle, HRGN region) {
    DcData* dc = table.Get<DcData>(handle, OBJ_MEMDC);
    if (dc == nullptr) return ERROR;
    if (region == nullptr) {
        dc->hasClip = false;
        dc->clip = PixelBox();
        return SIMPLEREGION;
    }
    const RegionData* data = table.Get<RegionData>(region, OBJ_REGION);
    if (data == nullptr) return ERROR;
    // The device context keeps a copy: the region may be changed or deleted right after.
    dc->hasClip = true;
    dc->clip = data->box;
    return Complexity(dc->clip);
}

}  // namespace winlayer

using namespace winlayer;

WINLAYER_API HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
    std::unique_ptr<RegionData> region;
    try {
        FailAllocationIfAsked();
        region = std::make_unique<RegionData>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Corners in either order give the same region; no area at all is the empty region.
    region->box.left = std::min(left, right);
    region->box.right = std::max(left, right);
    region->box.top = std::min(top, bottom);
    region->box.bottom = std::max(top, bottom);
    if (region->box.Empty()) region->box = PixelBox();
    return static_cast<HRGN>(TableGuard()->Create(OBJ_REGION, std::move(region)));
}

WINLAYER_API int WINAPI SelectClipRgn(HDC dc, HRGN region) {
    FaultInCallIfAsked("SelectClipRgn");
    TableGuard table;
    if (table->TakeSelectionFailure(OBJ_REGION)) return ERROR;
    return SelectClipRegion(*table, dc, region);
}

WINLAYER_API int WINAPI GetClipRgn(HDC dc, HRGN region) {
    TableGuard table;
    const DcData* data = table->Get<DcData>(dc, OBJ_MEMDC);
    RegionData* target = table->Get<RegionData>(region, OBJ_REGION);
    if (data == nullptr || target == nullptr) return -1;
    if (!data->hasClip) return 0;
    target->box = data->clip;
    return 1;
}

WINLAYER_API int WINAPI GetRgnBox(HRGN region, RECT* box) {
    TableGuard table;
    const RegionData* data = table->Get<RegionData>(region, OBJ_REGION);
    if (data == nullptr || box == nullptr) return ERROR;
    *box = {data->box.left, data->box.top, data->box.right, data->box.bottom};
    return Complexity(data->box);
}
