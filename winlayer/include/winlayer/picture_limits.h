/* The largest picture the layer's BMP reader makes, for the reader and for whoever checks a
 * picture before it is loaded (the hosts' picture check, on every target): one place for the
 * limits. A watermark thumbnail never needs more; the limit bounds the memory a hostile header can
 * make the reader allocate to 256 MiB of 32-bit pixels, at any shape, and a side to what a 16-bit
 * coordinate holds, as the drawing code's GDI coordinates are. Header-only, with nothing of the
 * layer's interface. */
#pragma once

#include <cstdint>

namespace winlayer {

constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 26;
constexpr std::int64_t kMaxPictureSide = 32767;

}  // namespace winlayer
