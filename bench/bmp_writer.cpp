#include "bench/bmp_writer.h"

#include <algorithm>
#include <cstdio>

namespace bench {
namespace {

// A small xorshift generator: the same pictures on both targets, whatever the C library.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed == 0 ? 0x9e3779b9u : seed) {}
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

  private:
    std::uint32_t state_;
};

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    Put16(out, at, value & 0xffff);
    Put16(out, at + 2, value >> 16);
}

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;

// File and info headers; the caller appends palette and pixels and then calls FinishHeaders.
std::vector<std::uint8_t> Headers(int width, int height, int bitCount, std::uint32_t compression,
                                  std::uint32_t paletteEntries) {
    std::vector<std::uint8_t> out(kFileHeader + kInfoHeader, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 10, static_cast<std::uint32_t>(kFileHeader + kInfoHeader + 4 * paletteEntries));
    Put32(out, 14, kInfoHeader);
    Put32(out, 18, static_cast<std::uint32_t>(width));
    Put32(out, 22, static_cast<std::uint32_t>(height));
    Put16(out, 26, 1);
    Put16(out, 28, static_cast<std::uint32_t>(bitCount));
    Put32(out, 30, compression);
    Put32(out, 38, 3780);  // 96 dpi
    Put32(out, 42, 3780);
    Put32(out, 46, paletteEntries);
    return out;
}

void FinishHeaders(std::vector<std::uint8_t>& out, std::size_t pixelBytes) {
    Put32(out, 2, static_cast<std::uint32_t>(out.size()));
    Put32(out, 34, static_cast<std::uint32_t>(pixelBytes));
}

// Gradients with a little noise: neighbouring pixels differ, as in a photograph, so no scaling
// shortcut can hide behind uniform areas.
void Colour(int x, int y, int width, int height, Noise& noise, std::uint8_t* bgr) {
    const std::uint32_t n = noise.Next();
    bgr[0] = static_cast<std::uint8_t>(x * 255 / (width > 1 ? width - 1 : 1) ^ (n & 0x0f));
    bgr[1] = static_cast<std::uint8_t>(y * 255 / (height > 1 ? height - 1 : 1) ^ (n >> 8 & 0x0f));
    bgr[2] = static_cast<std::uint8_t>(((x + y) & 0xff) ^ (n >> 16 & 0x1f));
}

std::vector<std::uint8_t> EncodeRgb(int width, int height, int bytesPerPixel, std::uint32_t seed) {
    std::vector<std::uint8_t> out = Headers(width, height, bytesPerPixel * 8, kRgb, 0);
    const std::size_t stride = (static_cast<std::size_t>(width) * bytesPerPixel + 3) / 4 * 4;
    const std::size_t start = out.size();
    out.resize(start + stride * static_cast<std::size_t>(height), 0);
    Noise noise(seed);
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;  // bottom-up
        std::uint8_t* line = out.data() + start + stride * static_cast<std::size_t>(row);
        for (int x = 0; x < width; ++x)
            Colour(x, y, width, height, noise, line + x * bytesPerPixel);
    }
    FinishHeaders(out, stride * static_cast<std::size_t>(height));
    return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp24(int width, int height, std::uint32_t seed) {
    return EncodeRgb(width, height, 3, seed);
}

std::vector<std::uint8_t> EncodeBmp32(int width, int height, std::uint32_t seed) {
    return EncodeRgb(width, height, 4, seed);
}

// Rows of horizontal bands of random lengths (encoded runs) broken by short stretches of noise
// (absolute mode), so the decoder meets both kinds of record on every row.
std::vector<std::uint8_t> EncodeBmp8Rle(int width, int height, std::uint32_t seed) {
    std::vector<std::uint8_t> out = Headers(width, height, 8, kRle8, 256);
    for (int i = 0; i < 256; ++i) {
        out.push_back(static_cast<std::uint8_t>(i));
        out.push_back(static_cast<std::uint8_t>(255 - i));
        out.push_back(static_cast<std::uint8_t>(i * 7));
        out.push_back(0);
    }
    const std::size_t start = out.size();
    Noise noise(seed);
    for (int row = 0; row < height; ++row) {
        int x = 0;
        while (x < width) {
            const std::uint32_t n = noise.Next();
            const int left = width - x;
            if ((n & 3) != 0) {
                const int run = std::min(left, 8 + static_cast<int>(n >> 8 & 0x7f));
                out.push_back(static_cast<std::uint8_t>(run));
                out.push_back(static_cast<std::uint8_t>((row / 4 + x / 16 + (n >> 20)) & 0xff));
                x += run;
            } else {
                // Absolute mode needs at least 3 pixels; pad its bytes to a 16-bit boundary.
                const int count = std::min(left, 3 + static_cast<int>(n >> 8 & 0x1f));
                if (count < 3) {
                    out.push_back(static_cast<std::uint8_t>(count));
                    out.push_back(static_cast<std::uint8_t>(n >> 16));
                } else {
                    out.push_back(0);
                    out.push_back(static_cast<std::uint8_t>(count));
                    for (int i = 0; i < count; ++i) {
                        out.push_back(static_cast<std::uint8_t>(noise.Next()));
                    }
                    if (count % 2 != 0) out.push_back(0);
                }
                x += count;
            }
        }
        out.push_back(0);  // end of line
        out.push_back(0);
    }
    out.push_back(0);  // end of bitmap
    out.push_back(1);
    FinishHeaders(out, out.size() - start);
    return out;
}

std::vector<std::uint8_t> EncodeBmp8RleEndOnly(int width, int height) {
    std::vector<std::uint8_t> out = Headers(width, height, 8, kRle8, 1);
    out.insert(out.end(), {0x40, 0x80, 0xc0, 0});
    const std::size_t start = out.size();
    out.insert(out.end(), {0, 1});  // end of bitmap
    FinishHeaders(out, out.size() - start);
    return out;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes->clear();
    std::uint8_t buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        bytes->insert(bytes->end(), buffer, buffer + got);
    }
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

}  // namespace bench
