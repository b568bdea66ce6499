#include "handle_table.h"

#include <array>
#include <deque>
#include <new>
#include <utility>
#include <vector>

#include "pixel_pool.h"
#include "winlayer/display.h"
#include "winlayer/testing.h"

namespace winlayer {

namespace {

// A handle's value is (index + 1) << 16 | generation: never null, and a handle that outlived its
// object no longer matches the slot's generation once the slot is reused.
constexpr int kGenerationBits = 16;
constexpr std::uintptr_t kGenerationMask = (std::uintptr_t{1} << kGenerationBits) - 1;
constexpr std::size_t kMaxEntries = std::size_t{1} << 24;
constexpr std::size_t kKinds = 16;

// Memory device contexts are the only device contexts here; OBJ_DC names the same counter.
std::size_t KindIndex(DWORD type) {
    if (type == OBJ_DC) type = OBJ_MEMDC;
    return type < kKinds ? type : 0;
}

}  // namespace

struct HandleTable::Entry {
    std::uint16_t generation = 0;
    DWORD type = 0;  // 0: the slot is free
    bool stock = false;
    bool deletePending = false;
    int selections = 0;
    std::shared_ptr<GdiObjectData> data;
};

struct HandleTable::Impl {
    std::vector<Entry> entries;
    // Freed slots wait in line, so that a freshly deleted handle's value is not handed out again
    // by the very next creation.
    std::deque<std::size_t> freeSlots;
    std::array<long, kKinds> created{};
    std::array<long, kKinds> destroyed{};
    std::array<int, kKinds> failures{};
    std::array<int, kKinds> selectionsBeforeFailing{};
    std::array<int, kKinds> selectionFailures{};
};

HandleTable& TableInstance() {
    // Never destroyed: hosts and plug-ins may still release objects while the process exits.
    static HandleTable* const table = new HandleTable();
    return *table;
}

std::mutex& TableMutex() {
    static std::mutex* const mutex = new std::mutex();
    return *mutex;
}

TableGuard::TableGuard() : lock_(TableMutex()), table_(TableInstance()) {}

HandleTable::HandleTable() : impl_(new Impl()) {
    auto bitmap = std::make_unique<BitmapData>();
    bitmap->surface.width = 1;
    bitmap->surface.height = 1;
    bitmap->surface.bitsPerPixel = 1;
    bitmap->surface.pixels.assign(1, 0);
    stockBitmap_ = Insert(OBJ_BITMAP, std::move(bitmap), true);
    auto pen = std::make_unique<PenData>();
    pen->color = RGB(0, 0, 0);
    stockPen_ = Insert(OBJ_PEN, std::move(pen), true);
    auto brush = std::make_unique<BrushData>();
    brush->color = RGB(255, 255, 255);
    stockBrush_ = Insert(OBJ_BRUSH, std::move(brush), true);
}

HandleTable::~HandleTable() = default;

HGDIOBJ HandleTable::Create(DWORD type, std::unique_ptr<GdiObjectData> data) {
    int& failures = impl_->failures[KindIndex(type)];
    if (failures > 0) {
        --failures;
        return nullptr;
    }
    const HGDIOBJ handle = Insert(type, std::move(data), false);
    pixel_pool::ReleaseIdle();
    return handle;
}

HGDIOBJ HandleTable::Insert(DWORD type, std::unique_ptr<GdiObjectData> data, bool stock) {
    // Both the shared reference's count and a new slot take memory; running out of it fails the
    // creation, with the table as it was.
    std::shared_ptr<GdiObjectData> shared;
    try {
        shared = std::move(data);
        if (impl_->freeSlots.empty()) {
            if (impl_->entries.size() >= kMaxEntries) return nullptr;
            impl_->entries.emplace_back();
            impl_->freeSlots.push_back(impl_->entries.size() - 1);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const std::size_t index = impl_->freeSlots.front();
    impl_->freeSlots.pop_front();
    Entry& entry = impl_->entries[index];
    entry.type = type;
    entry.stock = stock;
    entry.deletePending = false;
    entry.selections = 0;
    entry.data = std::move(shared);
    if (!stock) ++impl_->created[KindIndex(type)];
    const std::uintptr_t value = ((index + 1) << kGenerationBits) | entry.generation;
    return reinterpret_cast<HGDIOBJ>(value);
}

HandleTable::Entry* HandleTable::Resolve(HGDIOBJ handle) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    const std::uintptr_t slot = value >> kGenerationBits;
    if (slot == 0 || slot > impl_->entries.size()) return nullptr;
    Entry& entry = impl_->entries[slot - 1];
    if (entry.type == 0 || entry.generation != (value & kGenerationMask)) return nullptr;
    return &entry;
}

const std::shared_ptr<GdiObjectData>* HandleTable::Find(HGDIOBJ handle, DWORD type) {
    const Entry* entry = Resolve(handle);
    if (entry == nullptr || entry->type != type) return nullptr;
    return &entry->data;
}

DWORD HandleTable::TypeOf(HGDIOBJ handle) {
    const Entry* entry = Resolve(handle);
    return entry != nullptr ? entry->type : 0;
}

bool HandleTable::IsStock(HGDIOBJ handle) {
    const Entry* entry = Resolve(handle);
    return entry != nullptr && entry->stock;
}

void HandleTable::Destroy(Entry& entry) {
    // The one kind with a delete hook of substance: a device context lets go of what it holds,
    // which may finish an object whose deletion waited for that.
    if (entry.type == OBJ_MEMDC) {
        const auto* dc = static_cast<const DcData*>(entry.data.get());
        const HGDIOBJ held[] = {dc->bitmap, dc->pen, dc->brush};
        for (const HGDIOBJ object : held) Deselected(object);
    }
    ++impl_->destroyed[KindIndex(entry.type)];
    entry.data.reset();
    pixel_pool::ReleaseIdle();
    entry.type = 0;
    entry.deletePending = false;
    entry.selections = 0;
    ++entry.generation;
    // Deleting never fails for want of memory, as GDI's does not: a slot that cannot be queued
    // for reuse is simply not reused.
    try {
        impl_->freeSlots.push_back(static_cast<std::size_t>(&entry - impl_->entries.data()));
    } catch (const std::bad_alloc&) {
    }
}

BOOL HandleTable::Delete(HGDIOBJ handle) {
    Entry* entry = Resolve(handle);
    if (entry == nullptr || entry->type == OBJ_MEMDC) return FALSE;
    if (entry->stock) return TRUE;
    // A selected object stays usable through the device contexts that hold it; it goes when
    // the last of them lets go of it.
    if (entry->selections > 0) {
        entry->deletePending = true;
        return TRUE;
    }
    Destroy(*entry);
    return TRUE;
}

BOOL HandleTable::DeleteDc(HDC dc) {
    Entry* entry = Resolve(dc);
    if (entry == nullptr || entry->type != OBJ_MEMDC) return FALSE;
    Destroy(*entry);
    return TRUE;
}

void HandleTable::Selected(HGDIOBJ handle) {
    Entry* entry = Resolve(handle);
    if (entry != nullptr) ++entry->selections;
}

void HandleTable::Deselected(HGDIOBJ handle) {
    Entry* entry = Resolve(handle);
    if (entry == nullptr || entry->selections == 0) return;
    --entry->selections;
    if (entry->selections == 0 && entry->deletePending && !entry->stock) Destroy(*entry);
}

int HandleTable::Selections(HGDIOBJ handle) {
    const Entry* entry = Resolve(handle);
    return entry != nullptr ? entry->selections : 0;
}

long HandleTable::Created(DWORD type) const { return impl_->created[KindIndex(type)]; }

long HandleTable::Destroyed(DWORD type) const { return impl_->destroyed[KindIndex(type)]; }

void HandleTable::FailNextCreations(DWORD type, int count) {
    impl_->failures[KindIndex(type)] = count > 0 ? count : 0;
}

void HandleTable::FailSelections(DWORD type, int first, int count) {
    impl_->selectionsBeforeFailing[KindIndex(type)] = first > 1 ? first - 1 : 0;
    impl_->selectionFailures[KindIndex(type)] = count > 0 ? count : 0;
}

bool HandleTable::TakeSelectionFailure(DWORD type) {
    int& failures = impl_->selectionFailures[KindIndex(type)];
    if (failures == 0) return false;
    int& before = impl_->selectionsBeforeFailing[KindIndex(type)];
    if (before > 0) {
        --before;
        return false;
    }
    --failures;
    return true;
}

}  // namespace winlayer

using winlayer::TableGuard;

WINLAYER_API long WlObjectsCreated(DWORD objectType) { return TableGuard()->Created(objectType); }

WINLAYER_API long WlObjectsDestroyed(DWORD objectType) {
    return TableGuard()->Destroyed(objectType);
}

WINLAYER_API long WlObjectsAlive(DWORD objectType) {
    TableGuard table;
    return table->Created(objectType) - table->Destroyed(objectType);
}

WINLAYER_API void WlFailNextCreations(DWORD objectType, int count) {
    TableGuard()->FailNextCreations(objectType, count);
}

WINLAYER_API void WlFailSelections(DWORD objectType, int first, int count) {
    TableGuard()->FailSelections(objectType, first, count);
}

WINLAYER_API HBITMAP WlStockBitmap(void) {
    return static_cast<HBITMAP>(TableGuard()->StockBitmap());
}
