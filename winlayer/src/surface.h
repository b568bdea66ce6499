// Pixel storage of one bitmap, as the raster code sees it: no handles, no device contexts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace winlayer {

// A 32-bit pixel is 0xAARRGGBB, exactly as a 32 bpp BI_RGB DIB holds it; a monochrome bitmap holds
// 0 or 1 per pixel (1 = the background colour when drawn into colour).
struct Surface {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bitsPerPixel = 32;  // 32 or 1
    bool bottomUp = false;  // rows stored bottom row first (a DIB section's memory layout)
    std::vector<std::uint32_t> pixels;

    std::uint32_t* Row(std::int32_t y) {
        return pixels.data() + static_cast<std::ptrdiff_t>(bottomUp ? height - 1 - y : y) * width;
    }
    const std::uint32_t* Row(std::int32_t y) const {
        return pixels.data() + static_cast<std::ptrdiff_t>(bottomUp ? height - 1 - y : y) * width;
    }
};

// A half-open rectangle of device pixels: left and top inclusive, right and bottom exclusive.
struct PixelBox {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
};

}  // namespace winlayer
