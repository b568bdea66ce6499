// A picture in memory as the host handles it: rows top to bottom, each pixel 0x00RRGGBB, the
// same word a 32-bit DIB section holds.
#pragma once

#include <cstdint>
#include <vector>

struct Image {
    Image() = default;
    Image(int w, int h, std::uint32_t fill)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
    std::uint32_t& At(int x, int y) {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
