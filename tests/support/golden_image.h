// Expected canvases kept as PNG files: RGBA with A = the pixel's top byte, so all 32 bits of every
// pixel are kept and compared.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class Canvas;

namespace golden {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row 0 first
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

Image FromCanvas(const Canvas& canvas);

bool WritePng(const std::filesystem::path& file, const Image& image);
std::optional<Image> ReadPng(const std::filesystem::path& file);

// Empty when the images agree; otherwise the first differing pixel in row order (or the sizes)
// and the number of differing pixels.
std::string Describe(const Image& expected, const Image& actual);

// FNV-1a 64 over the pixels as little-endian 32-bit words, top row first.
std::uint64_t Fnv1a64(const Image& image, std::uint64_t hash = 0xcbf29ce484222325ull);

// The checked-in goldens, and the directory named by WMP_WRITE_GOLDENS when the goldens are being
// made instead of compared (empty otherwise).
std::filesystem::path Directory();
std::filesystem::path WriteDirectory();

// The golden at `name` (a path under the goldens' directory): `actual` is written there when the
// goldens are being made, else compared with it. Empty when written or equal; otherwise what went
// wrong or what differs.
std::string WriteOrCompare(const std::filesystem::path& name, const Image& actual);

}  // namespace golden
