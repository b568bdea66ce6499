// A canvas's pixels as values, top row first, for comparing whole paints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/canvas.h"

inline std::vector<std::uint32_t> PixelsOf(const Canvas& canvas) {
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(canvas.width()) *
                   static_cast<std::size_t>(canvas.height()));
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) pixels.push_back(canvas.Pixel(x, y));
    }
    return pixels;
}
