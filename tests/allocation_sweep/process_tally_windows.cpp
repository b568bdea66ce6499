#include <sstream>

#include "allocation_sweep/failing_allocator.h"
#include "allocation_sweep/process_tally.h"
#include "platform/win32.h"

namespace process_tally {

// GDI keeps its objects outside this program's heap.
long SettledAllocations() { return allocation_seam::Alive(); }

// Windows counts the process's GDI objects of every kind together. Wine does not count them: it
// answers 0 and ERROR_CALL_NOT_IMPLEMENTED.
bool GdiObjectsCountable(std::string* why) {
    if (GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) != 0) return true;
    std::ostringstream text;
    text << "GetGuiResources(GR_GDIOBJECTS) gives 0 (error " << GetLastError()
         << "): the system does not count GDI objects";
    *why = text.str();
    return false;
}

GdiObjects CountGdiObjects() {
    GdiObjects objects;
    objects.alive[0] = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    return objects;
}

std::string Describe(const GdiObjects& objects) {
    std::ostringstream text;
    text << objects.alive[0] << " GDI objects";
    return text.str();
}

}  // namespace process_tally
