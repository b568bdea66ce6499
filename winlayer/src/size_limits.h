// The largest bitmaps and pictures the layer makes, in one place: both are policy, and the
// picture's limit is deliberately the smaller, so a loaded picture is always a bitmap this layer
// could have made.
#pragma once

#include <cstdint>

#include "winlayer/picture_limits.h"

namespace winlayer {

// The largest bitmap CreateCompatibleBitmap and CreateDIBSection make: 2^27 pixels, 512 MiB at
// 32 bpp. Windows has no fixed limit (a 32-bit process runs out of address space somewhere above
// 12000 x 12000); this one keeps the bitmaps that Windows makes in a 32-bit process (a million
// pixels wide and one high, or 8193 x 8193) and refuses the sizes that it refuses there (16384 x
// 16384 and beyond).
constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 27;

// The largest picture the BMP reader makes: kMaxPicturePixels and kMaxPictureSide, in
// winlayer/picture_limits.h, which the hosts' picture check includes too.

static_assert(kMaxPicturePixels <= static_cast<std::uint64_t>(kMaxBitmapPixels),
              "every picture the reader makes is a bitmap the layer can hold");

}  // namespace winlayer
