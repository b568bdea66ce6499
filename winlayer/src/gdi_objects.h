// What the rest of the layer asks of the object layer (the handle table, devices contexts and
// GDI objects live behind it).
#pragma once

#include "surface.h"
#include "winlayer/win32_api.h"

namespace winlayer {

// A new bitmap object holding these pixels, or null when the creation of a bitmap fails (also
// when a test has asked for that failure).
HBITMAP AdoptBitmap(Surface pixels);

}  // namespace winlayer
