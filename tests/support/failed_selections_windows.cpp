// The stand-ins sit in the test program's own import address table: the slot the loader filled
// with GDI32's function for each import is overwritten once, on the first Fail, and the stand-in
// calls the function the slot held.
#include "support/failed_selections.h"

#include <atomic>
#include <cstring>

namespace failed_selections {

namespace {

struct Countdown {
    std::atomic<int> before{0};
    std::atomic<int> failures{0};
    // Whether this selection is one to fail, counting it.
    bool Take() {
        if (failures.load() == 0) return false;
        if (before.load() > 0) {
            --before;
            return false;
        }
        --failures;
        return true;
    }
};

Countdown bitmaps;
Countdown clips;

using SelectObjectFunction = HGDIOBJ(WINAPI*)(HDC, HGDIOBJ);
using SelectClipRgnFunction = int(WINAPI*)(HDC, HRGN);
SelectObjectFunction realSelectObject = nullptr;
SelectClipRgnFunction realSelectClipRgn = nullptr;

HGDIOBJ WINAPI FailingSelectObject(HDC dc, HGDIOBJ object) {
    if (GetObjectType(object) == OBJ_BITMAP && bitmaps.Take()) return nullptr;
    return realSelectObject(dc, object);
}

int WINAPI FailingSelectClipRgn(HDC dc, HRGN region) {
    if (clips.Take()) return ERROR;
    return realSelectClipRgn(dc, region);
}

// The import address table slot of `module`'s import of `function` from GDI32, or null.
void** ImportSlot(HMODULE module, const char* function) {
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
        if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), "gdi32.dll") != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
    }
    return nullptr;
}

// Puts `replacement` in the slot; what it held, or null where there is no such import.
void* Redirect(const char* function, void* replacement) {
    void** slot = ImportSlot(GetModuleHandleW(nullptr), function);
    if (slot == nullptr) return nullptr;
    DWORD protection = 0;
    if (!VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &protection)) return nullptr;
    void* held = *slot;
    *slot = replacement;
    VirtualProtect(slot, sizeof(*slot), protection, &protection);
    return held;
}

bool RedirectOnce() {
    static const bool redirected = [] {
        realSelectObject = reinterpret_cast<SelectObjectFunction>(
            Redirect("SelectObject", reinterpret_cast<void*>(&FailingSelectObject)));
        realSelectClipRgn = reinterpret_cast<SelectClipRgnFunction>(
            Redirect("SelectClipRgn", reinterpret_cast<void*>(&FailingSelectClipRgn)));
        return realSelectObject != nullptr && realSelectClipRgn != nullptr;
    }();
    return redirected;
}

}  // namespace

bool Fail(DWORD kind, int first, int count) {
    if (!RedirectOnce()) return false;
    Countdown& countdown = kind == OBJ_REGION ? clips : bitmaps;
    countdown.failures = 0;
    countdown.before = first > 1 ? first - 1 : 0;
    countdown.failures = count > 0 ? count : 0;
    return true;
}

}  // namespace failed_selections
