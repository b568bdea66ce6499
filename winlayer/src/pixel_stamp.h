// What the object table and the raster code's kept scaled copy share: a name for one state of a
// bitmap's pixels. The table stamps its bitmaps; only the raster code reads the stamps.
#pragma once

#include <cstdint>

namespace winlayer {

// A stamp names one state of one bitmap's pixels: every bitmap gets a fresh one when it is made
// and again whenever anything draws into it, and stamps are never reused in the process, so two
// equal stamps always mean the same pixels. A bitmap whose pixels the application can write
// directly (a DIB section) has no trustworthy stamp: it is passed as kUnstampedPixels.
using PixelStamp = std::uint64_t;
constexpr PixelStamp kUnstampedPixels = 0;
PixelStamp NewPixelStamp();

}  // namespace winlayer
