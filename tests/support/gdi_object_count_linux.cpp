// The count of live GDI objects on Linux: the layer's counters of objects made and destroyed.
#include <initializer_list>

#include "host/tests/gdi_object_count.h"
#include "winlayer/testing.h"

int LiveGdiObjects() {
    long live = 0;
    for (const DWORD kind : {OBJ_BITMAP, OBJ_PEN, OBJ_BRUSH, OBJ_REGION, OBJ_MEMDC}) {
        live += WlObjectsCreated(kind) - WlObjectsDestroyed(kind);
    }
    return static_cast<int>(live);
}
