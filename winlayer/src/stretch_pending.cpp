// Temporary: replaced by the real raster code when the scaled copy is merged; delete this file
// then.
#include "stretch.h"

namespace winlayer {

bool StretchCopy(Surface&, const PixelBox&, int, int, int, int, const Surface&, int, int, int, int,
                 std::uint32_t, std::uint32_t) {
    return false;
}

}  // namespace winlayer
