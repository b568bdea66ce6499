// The BMP file reader behind LoadImageW(..., IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "surface.h"

namespace winlayer {

// The picture in a BMP file's bytes, at the file's own size: monochrome for a 1 bpp file whose
// palette is black then white, 32 bpp otherwise. Nothing, with `reason` saying why, when the bytes
// are no picture this reader takes.
std::optional<Surface> DecodeBmp(const std::uint8_t* data, std::size_t size, std::string* reason);

}  // namespace winlayer
