#include <algorithm>
#include <memory>
#include <sstream>

#include "allocation_sweep/failing_allocator.h"
#include "allocation_sweep/process_tally.h"
#include "host/canvas.h"
#include "winlayer/testing.h"

namespace process_tally {

namespace {

constexpr DWORD kKinds[] = {OBJ_BITMAP, OBJ_PEN, OBJ_BRUSH, OBJ_REGION, OBJ_MEMDC};
constexpr const char* kKindNames[] = {"bitmaps", "pens", "brushes", "regions", "memory DCs"};

// The layer keeps the scaled image of a repeated StretchBlt mapping until a call with another
// mapping comes; one stretch of a freshly made bitmap, seen once, drops it.
void DropKeptStretch() {
    const std::unique_ptr<Canvas> target = Canvas::Create(2, 2);
    if (target == nullptr) return;
    const HDC source = CreateCompatibleDC(target->dc());
    const HBITMAP pixel = CreateCompatibleBitmap(target->dc(), 1, 1);
    const HGDIOBJ original = SelectObject(source, pixel);
    StretchBlt(target->dc(), 0, 0, 2, 2, source, 0, 0, 1, 1, SRCCOPY);
    SelectObject(source, original);
    DeleteObject(pixel);
    DeleteDC(source);
}

// The layer's queue of free handle slots takes and gives back its storage in blocks as it slides
// on with every creation and deletion, so one reading may count a block more or less than
// another. Over a full turn of the queue (a block holds at most 64 slots) the fewest blocks it
// needs show: the least reading over one pen made and deleted at a time.
long LeastAllocationsOverAQueueTurn() {
    constexpr int kTurn = 2 * 64;
    long least = allocation_seam::Alive();
    for (int i = 0; i < kTurn; ++i) {
        DeleteObject(CreatePen(PS_SOLID, 1, 0));
        least = std::min(least, allocation_seam::Alive());
    }
    return least;
}

}  // namespace

long SettledAllocations() {
    DropKeptStretch();
    return LeastAllocationsOverAQueueTurn();
}

bool GdiObjectsCountable(std::string*) { return true; }

GdiObjects CountGdiObjects() {
    GdiObjects objects;
    for (std::size_t i = 0; i < objects.alive.size(); ++i) {
        objects.alive[i] = WlObjectsAlive(kKinds[i]);
    }
    return objects;
}

std::string Describe(const GdiObjects& objects) {
    std::ostringstream text;
    for (std::size_t i = 0; i < objects.alive.size(); ++i) {
        text << (i == 0 ? "" : ", ") << objects.alive[i] << ' ' << kKindNames[i];
    }
    return text.str();
}

}  // namespace process_tally
