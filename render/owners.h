// The owners of what a request makes: GDI objects, memory device contexts and open files, each
// released when the owner goes, whichever way the request ends, and the selections and the clip
// put back. A release never throws: a fault in it fails the request instead of leaving the
// destructor (sys::release).
#pragma once

#include "platform/system_calls.h"
#include "platform/win32.h"

namespace render {

// Owns one handle from its making until it is released or handed on. `Release` says how the
// handle is given back and which values hold nothing.
template <typename Handle, typename Release>
class OwnedHandle {
  public:
    explicit OwnedHandle(Handle handle = nullptr) : handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() {
        if (*this) Release{}(handle_);
    }
    Handle get() const { return handle_; }
    explicit operator bool() const { return Release::Holds(handle_); }
    // Takes on a handle that the caller owned until now; this owner holds nothing before.
    void adopt(Handle handle) { handle_ = handle; }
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
    static bool Holds(HGDIOBJ object) { return object != nullptr; }
};
struct DeleteMemoryDC {
    void operator()(HDC dc) const noexcept { sys::release::DeleteDC(dc); }
    static bool Holds(HDC dc) { return dc != nullptr; }
};
// CreateFileW fails with INVALID_HANDLE_VALUE, not null.
struct CloseFile {
    void operator()(HANDLE file) const noexcept { sys::release::CloseHandle(file); }
    static bool Holds(HANDLE file) { return file != nullptr && file != INVALID_HANDLE_VALUE; }
};

template <typename Handle>
using GdiObject = OwnedHandle<Handle, DeleteGdiObject>;
using MemoryDC = OwnedHandle<HDC, DeleteMemoryDC>;
using FileHandle = OwnedHandle<HANDLE, CloseFile>;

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

}  // namespace render
