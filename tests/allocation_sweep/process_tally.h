// What the allocation sweep compares before and after each run: the allocations alive, with the
// Windows layer's caches settled, and the GDI objects alive where the platform can count them.
#pragma once

#include <array>
#include <string>

namespace process_tally {

// The allocations alive, read once the drawing layer has let go of what it keeps between calls
// for speed alone: equal readings mean that nothing a run allocated is left over.
long SettledAllocations();

// GDI objects alive, per kind where the platform tells kinds apart.
struct GdiObjects {
    std::array<long, 5> alive{};
    bool operator==(const GdiObjects& other) const { return alive == other.alive; }
};

// Whether this platform can count the process's GDI objects here; `why` says why not.
bool GdiObjectsCountable(std::string* why);
GdiObjects CountGdiObjects();
std::string Describe(const GdiObjects& objects);

}  // namespace process_tally
