// Conversions of computed geometry to canvas pixels with defined results for every input.
#pragma once

#include <cstdint>

#include "settings/numbers.h"

namespace render {

// Every pixel coordinate and extent the thumbnail computes is held within +-2^29. Sums and
// differences of up to four such values then stay inside 32 bits, so an extreme setting (a
// negative document size, a huge offset or size) moves the picture far off the canvas instead of
// wrapping around.
constexpr std::int32_t kPixelLimit = 1 << 29;

// x truncated toward zero, held within +-kPixelLimit; 0 for not-a-number.
inline std::int32_t TruncateToPixel(double x) {
    return TruncateClamped(x, -kPixelLimit, kPixelLimit);
}

// a + b and a - b for pixel values, computed wide and held within +-kPixelLimit, for the places
// where an edge read back from a RECT is moved.
inline std::int32_t PixelSum(std::int64_t a, std::int64_t b) {
    const std::int64_t sum = a + b;
    return sum < -kPixelLimit  ? -kPixelLimit
           : sum > kPixelLimit ? kPixelLimit
                               : static_cast<std::int32_t>(sum);
}
inline std::int32_t PixelDifference(std::int64_t a, std::int64_t b) { return PixelSum(a, -b); }

}  // namespace render
