// A device context resolved for drawing: its state, the pixels of its bitmap and the box that
// drawing may touch, which is the clip region limited to the bitmap at the moment of drawing.
#pragma once

#include <mutex>

#include "handle_table.h"

namespace winlayer {

struct DrawTarget {
    DcData* dc = nullptr;  // only while the table is locked
    SharedBitmap bitmap;   // kept alive after the table's lock is let go
    PixelBox clip;
};

// False for anything but a live device context. Call with the table locked.
bool ResolveTarget(HandleTable& table, HDC handle, DrawTarget* target);

// The pixels of one or two bitmaps held for a drawing call, after the table's lock is let go: a
// bitmap is drawn by one call at a time, as GDI locks a device context's objects for a call.
class PixelsInUse {
  public:
    explicit PixelsInUse(BitmapData& bitmap) : lock_(bitmap.pixelsLock) {}
    PixelsInUse(BitmapData& to, BitmapData& from)
        : lock_(to.pixelsLock, std::defer_lock), second_(from.pixelsLock, std::defer_lock) {
        if (&to == &from) {
            lock_.lock();
            second_.release();
        } else {
            std::lock(lock_, second_);
        }
    }

  private:
    std::unique_lock<std::mutex> lock_;
    std::unique_lock<std::mutex> second_;
};

}  // namespace winlayer
