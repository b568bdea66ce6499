// Reuse of the last scaled copy: tiling draws the same whole picture at the same size many times
// in a row, and each fresh StretchCopy would shrink every source pixel again. The scaled image is
// kept once the same mapping comes twice in a row and then copied, clipped, for each later call.
#pragma once

#include <cstdint>

#include "pixel_stamp.h"
#include "raster.h"
#include "surface.h"

namespace winlayer {

// StretchCopy with the same arguments and the same pixels as a result, reusing the scaled image
// of the previous call when it had the same source stamp, source rectangle, extents and depth
// conversion. Only mappings with positive extents from a source rectangle inside the
// source bitmap, of a size no larger than the destination bitmap, are kept; everything else goes
// straight to StretchCopy. `src` must not be `dst`. Call with the handle table locked: the one
// cache is shared by all device contexts.
bool CachedStretchCopy(Surface& dst, const PixelBox& clip, int xd, int yd, int wd, int hd,
                       const Surface& src, PixelStamp srcStamp, int xs, int ys, int ws, int hs,
                       const DepthConversion& conversion);

}  // namespace winlayer
