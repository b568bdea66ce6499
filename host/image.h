// A picture in memory as the host handles it: rows top to bottom, each pixel 0x00RRGGBB, the
// same word a 32-bit DIB section holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Rows of pixel words read where they lie, a canvas's DIB section or an Image, so that a writer
// needs no copy of the whole picture. The top byte of each word is ignored.
struct PixelRows {
    int width = 0;
    int height = 0;
    const std::uint32_t* top = nullptr;  // the first pixel of the top row
    std::ptrdiff_t stride = 0;           // words from a row to the one below; negative bottom-up
    const std::uint32_t* Row(int y) const { return top + y * stride; }
};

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
    PixelRows Rows() const { return PixelRows{width, height, pixels.data(), width}; }
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
