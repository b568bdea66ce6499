// Owners of the GDI objects that one drawing operation creates; each releases its object when the
// operation ends, whichever way it ends, and a fault in the release fails the request instead of
// leaving the destructor (sys::release).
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
    void operator()(HGDIOBJ object) const noexcept { sys::release::DeleteObject(object); }
};
struct DeleteMemoryDC {
    void operator()(HDC dc) const noexcept { sys::release::DeleteDC(dc); }
};

template <typename Handle>
using GdiObject = OwnedHandle<Handle, DeleteGdiObject>;
using MemoryDC = OwnedHandle<HDC, DeleteMemoryDC>;

// Keeps an object selected into a device context while it stands, and then puts back the one
// it replaced. Declared after the object's owner, so that the object is out of the device
// context before it is deleted.
class Selection {
  public:
    // Nothing is selected without a device context or an object.
    Selection(HDC dc, HGDIOBJ object)
        : dc_(dc),
          replaced_(dc != nullptr && object != nullptr ? sys::SelectObject(dc, object) : nullptr) {}
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() {
        if (replaced_ != nullptr) sys::release::SelectObject(dc_, replaced_);
    }
    explicit operator bool() const { return replaced_ != nullptr; }

  private:
    HDC dc_;
    HGDIOBJ replaced_;
};

// Leaves the device context without a clip region.
class ClipRemover {
  public:
    explicit ClipRemover(HDC dc) : dc_(dc) {}
    ClipRemover(const ClipRemover&) = delete;
    ClipRemover& operator=(const ClipRemover&) = delete;
    ~ClipRemover() { sys::release::SelectClipRgn(dc_, nullptr); }

  private:
    HDC dc_;
};
