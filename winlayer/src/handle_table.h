// The one table of GDI handles and the objects behind them. Every call of the layer locks it and
// resolves its handles here (index, generation and type are checked in this file and nowhere
// else). The lock guards the table and the objects' state; pixels are worked on after it is let
// go, under the bitmap's own lock, with the bitmap held alive by a shared reference, so that
// threads drawing into bitmaps of their own draw in parallel.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "surface.h"
#include "winlayer/win32_api.h"

namespace winlayer {

struct GdiObjectData {
    virtual ~GdiObjectData() = default;
};

struct BitmapData : GdiObjectData {
    Surface surface;          // its size never changes; its pixels only under pixelsLock
    bool dibSection = false;  // its bits are the caller's to read (bmBits); else a device bitmap
    std::mutex pixelsLock;
};

using SharedBitmap = std::shared_ptr<BitmapData>;

struct PenData : GdiObjectData {
    int style = PS_SOLID;
    int width = 1;  // kept as given; outlines are drawn one pixel wide
    COLORREF color = 0;
};

struct BrushData : GdiObjectData {
    COLORREF color = 0;
};

// A region is one rectangle; an empty region is the all-zero box.
struct RegionData : GdiObjectData {
    PixelBox box;
};

struct DcData : GdiObjectData {
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    bool hasClip = false;
    PixelBox clip;  // device coordinates, not yet limited to the bitmap
};

// Access to the table while its lock is held; obtained through a TableGuard.
class HandleTable {
  public:
    // A new handle for a new object of this kind (OBJ_BITMAP, OBJ_PEN, OBJ_BRUSH, OBJ_REGION or
    // OBJ_MEMDC), or null when a test asked this creation to fail.
    HGDIOBJ Create(DWORD type, std::unique_ptr<GdiObjectData> data);

    // The object behind a live handle of this kind, or null for anything else.
    template <typename Data>
    Data* Get(HGDIOBJ handle, DWORD type) {
        const std::shared_ptr<GdiObjectData>* found = Find(handle, type);
        return found != nullptr ? static_cast<Data*>(found->get()) : nullptr;
    }
    // The same, kept alive by the caller's reference after the lock is let go.
    template <typename Data>
    std::shared_ptr<Data> Share(HGDIOBJ handle, DWORD type) {
        const std::shared_ptr<GdiObjectData>* found = Find(handle, type);
        return found != nullptr ? std::static_pointer_cast<Data>(*found) : nullptr;
    }
    // The kind of a live handle, 0 for anything else.
    DWORD TypeOf(HGDIOBJ handle);
    bool IsStock(HGDIOBJ handle);

    // DeleteObject: FALSE for a dead handle or a device context; a stock object stays; an object
    // still selected somewhere goes when it is last deselected.
    BOOL Delete(HGDIOBJ handle);
    // DeleteDC: drops the device context's selections, destroying what waited for that.
    BOOL DeleteDc(HDC dc);

    // One more or one fewer device context holds this object.
    void Selected(HGDIOBJ handle);
    void Deselected(HGDIOBJ handle);
    // How many device contexts hold this object now.
    int Selections(HGDIOBJ handle);

    HGDIOBJ StockBitmap() const { return stockBitmap_; }
    HGDIOBJ StockPen() const { return stockPen_; }
    HGDIOBJ StockBrush() const { return stockBrush_; }

    // Test hooks.
    long Created(DWORD type) const;
    long Destroyed(DWORD type) const;
    void FailNextCreations(DWORD type, int count);
    void FailSelections(DWORD type, int first, int count);
    // True when a test asked for this selection of an object of `type` to fail (and counts it).
    bool TakeSelectionFailure(DWORD type);

  private:
    friend HandleTable& TableInstance();
    struct Entry;
    HandleTable();
    ~HandleTable();
    // The live object's reference, not copied: most calls only look at the object under the lock.
    const std::shared_ptr<GdiObjectData>* Find(HGDIOBJ handle, DWORD type);
    Entry* Resolve(HGDIOBJ handle);
    HGDIOBJ Insert(DWORD type, std::unique_ptr<GdiObjectData> data, bool stock);
    void Destroy(Entry& entry);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    HGDIOBJ stockBitmap_ = nullptr;
    HGDIOBJ stockPen_ = nullptr;
    HGDIOBJ stockBrush_ = nullptr;
};

// The table with its lock held until the returned guard goes.
class TableGuard {
  public:
    TableGuard();
    HandleTable& operator*() { return table_; }
    HandleTable* operator->() { return &table_; }

  private:
    std::unique_lock<std::mutex> lock_;
    HandleTable& table_;
};

}  // namespace winlayer
