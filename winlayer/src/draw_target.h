// A device context resolved for drawing: its state, the pixels of its bitmap and the box that
// drawing may touch, which is the clip region limited to the bitmap at the moment of drawing.
#pragma once

#include "handle_table.h"

namespace winlayer {

struct DrawTarget {
    DcData* dc = nullptr;
    BitmapData* bitmap = nullptr;
    PixelBox clip;
};

// False for anything but a live device context. Call with the table locked.
bool ResolveTarget(HandleTable& table, HDC handle, DrawTarget* target);

}  // namespace winlayer
