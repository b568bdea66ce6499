// Owners of the GDI objects that one drawing operation creates; each releases its object when the
// operation ends, whichever way it ends.
#pragma once

#include "platform/system_calls.h"
#include "platform/win32.h"

template <typename Handle, typename Release>
class OwnedHandle {
  public:
    explicit OwnedHandle(Handle handle) : handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() {
        if (handle_ != nullptr) Release{}(handle_);
    }
    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Hands the object on: the caller owns it from here.
    Handle release() {
        const Handle handed = handle_;
        handle_ = nullptr;
        return handed;
    }

  private:
    Handle handle_;
};

struct DeleteGdiObject {
    void operator()(HGDIOBJ object) const { sys::DeleteObject(object); }
};
struct DeleteMemoryDC {
    void operator()(HDC dc) const { sys::DeleteDC(dc); }
};

template <typename Handle>
using GdiObject = OwnedHandle<Handle, DeleteGdiObject>;
using MemoryDC = OwnedHandle<HDC, DeleteMemoryDC>;

// Leaves the device context without a clip region.
class ClipRemover {
  public:
    explicit ClipRemover(HDC dc) : dc_(dc) {}
    ClipRemover(const ClipRemover&) = delete;
    ClipRemover& operator=(const ClipRemover&) = delete;
    ~ClipRemover() { sys::SelectClipRgn(dc_, nullptr); }

  private:
    HDC dc_;
};
