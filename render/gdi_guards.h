// Owners of the GDI objects that one drawing operation creates; each releases its object when the
// operation ends, whichever way it ends.
#pragma once

#include "platform/win32.h"

template <typename Handle>
class GdiObject {
  public:
    explicit GdiObject(Handle handle) : handle_(handle) {}
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    ~GdiObject() {
        if (handle_ != nullptr) DeleteObject(handle_);
    }
    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    Handle handle_;
};

class MemoryDC {
  public:
    explicit MemoryDC(HDC dc) : dc_(dc) {}
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    ~MemoryDC() {
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

  private:
    HDC dc_;
};

// Leaves the device context without a clip region.
class ClipRemover {
  public:
    explicit ClipRemover(HDC dc) : dc_(dc) {}
    ClipRemover(const ClipRemover&) = delete;
    ClipRemover& operator=(const ClipRemover&) = delete;
    ~ClipRemover() { SelectClipRgn(dc_, nullptr); }

  private:
    HDC dc_;
};
