#include "host/tests/gdi_object_count.h"

#include <windows.h>

int LiveGdiObjects() {
    const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (counted != 0) return static_cast<int>(counted);
    // A GDI handle's low 16 bits index the process's object table, the high 16 bits carry the
    // entry's generation. Wine takes a handle whose high half is 0 as naming whatever lives at
    // that index, so GetObjectType over every index finds every live object once. The tests
    // check this count against objects they make and delete themselves.
    int live = 0;
    for (UINT_PTR index = 1; index <= 0xFFFF; ++index) {
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++live;
    }
    return live;
}
