/*
 * Turns canvases into images of 0xAARRGGBB values and keeps them as PNG files for comparison.
 * WriteOrCompare chooses the path: with a write directory set it stores the picture and compares
 * nothing, otherwise it reads the golden and lets Describe report the difference. An empty string
 * means success in both cases. The stb code is compiled into this unit without stdio, so encoded
 * bytes pass through memory and C++ streams do the file access.
 */
#include "support/golden_image.h"

#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <system_error>

#include "host/canvas.h"
#include "support/canvas_pixels.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_WRITE_NO_STDIO
#include "stb_image.h"
#include "stb_image_write.h"

namespace golden {

namespace {

// The encoder may deliver its output in pieces, so each call appends; `context` is the vector that
// WritePng passes in.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::string Hex(std::uint32_t pixel) {
    std::ostringstream out;
    // setw applies only to the next item, so it must follow the prefix: 0xFF00 becomes 0x0000FF00.
    out << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << pixel;
    return out.str();
}

}  // namespace

Image FromCanvas(const Canvas& canvas) {
    Image image;
    image.width = canvas.width();
    image.height = canvas.height();
    image.pixels = PixelsOf(canvas);
    return image;
}

bool WritePng(const std::filesystem::path& file, const Image& image) {
    std::vector<unsigned char> rgba;
    rgba.reserve(image.pixels.size() * 4);
    // PNG stores red, green, blue, alpha, so 0x80112233 goes out as 11 22 33 80.
    for (const std::uint32_t pixel : image.pixels) {
        rgba.push_back(static_cast<unsigned char>(pixel >> 16));
        rgba.push_back(static_cast<unsigned char>(pixel >> 8));
        rgba.push_back(static_cast<unsigned char>(pixel));
        rgba.push_back(static_cast<unsigned char>(pixel >> 24));
    }
    std::vector<unsigned char> png;
    if (stbi_write_png_to_func(AppendBytes, &png, image.width, image.height, 4, rgba.data(),
                               image.width * 4) == 0) {
        return false;
    }
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(png.data()),
                 static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(stream);
}

std::optional<Image> ReadPng(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    const std::vector<unsigned char> png((std::istreambuf_iterator<char>(stream)),
                                         std::istreambuf_iterator<char>());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Asking for four channels yields RGBA whatever the file holds, which is why the loop can step
    // by four; `channels` receives the file's own count.
    unsigned char* rgba = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width,
                                                &height, &channels, 4);
    if (rgba == nullptr) return std::nullopt;
    Image image;
    image.width = width;
    image.height = height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    image.pixels.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* p = rgba + 4 * i;
        // Reverses the order used in WritePng. Widening to 32 unsigned bits first keeps an alpha
        // of 128 or more from shifting into the sign bit of an int.
        image.pixels.push_back(std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 |
                               std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]});
    }
    stbi_image_free(rgba);
    return image;
}

std::string Describe(const Image& expected, const Image& actual) {
    std::ostringstream out;
    // Must come first: the loops below use the expected size for both images and would reach
    // outside a smaller actual one.
    if (expected.width != actual.width || expected.height != actual.height) {
        out << "size " << actual.width << "x" << actual.height << ", expected " << expected.width
            << "x" << expected.height;
        return out.str();
    }
    long differing = 0;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            if (expected.At(x, y) == actual.At(x, y)) continue;
            // Only the first mismatch in row order is spelled out and the rest are counted;
            // identical images leave the text empty.
            if (differing == 0) {
                out << "first differing pixel (" << x << ", " << y << "): expected "
                    << Hex(expected.At(x, y)) << ", actual " << Hex(actual.At(x, y));
            }
            ++differing;
        }
    }
    if (differing > 0) out << "; " << differing << " pixels differ";
    return out.str();
}

// Feeds each pixel low byte first, so the result does not depend on the processor's byte order.
// Passing an earlier result as `hash` chains several images. The dimensions are not mixed in: 2 x
// 3 and 3 x 2 images with the same pixel sequence hash alike.
std::uint64_t Fnv1a64(const Image& image, std::uint64_t hash) {
    for (const std::uint32_t pixel : image.pixels) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (pixel >> shift) & 0xFF;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

std::filesystem::path Directory() { return std::filesystem::path(WMP_GOLDEN_DIR); }

std::filesystem::path WriteDirectory() {
    const char* dir = std::getenv("WMP_WRITE_GOLDENS");
    return dir == nullptr ? std::filesystem::path() : std::filesystem::path(dir);
}

std::string WriteOrCompare(const std::filesystem::path& name, const Image& actual) {
    const std::filesystem::path writeTo = WriteDirectory();
    if (!writeTo.empty()) {
        const std::filesystem::path file = writeTo / name;
        std::error_code error;
        // `name` may contain subdirectories. The error is not examined here, because a missing
        // directory makes WritePng fail and that is reported.
        std::filesystem::create_directories(file.parent_path(), error);
        return WritePng(file, actual) ? "" : "cannot write " + file.string();
    }
    const std::filesystem::path file = Directory() / name;
    const std::optional<Image> expected = ReadPng(file);
    // ReadPng gives nothing both for a file that cannot be opened and for one that does not
    // decode, so this message covers either.
    if (!expected) return "no golden " + file.string();
    return Describe(*expected, actual);
}

}  // namespace golden
