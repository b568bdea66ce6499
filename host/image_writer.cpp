#include "host/image_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "host/stb_write.h"
#include "host/system.h"

namespace {

void AppendLittleEndian(std::vector<unsigned char>* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<unsigned char> EncodePng(const Image& image) {
    std::vector<unsigned char> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (std::uint32_t pixel : image.pixels) {
        rgb.push_back(static_cast<unsigned char>(pixel >> 16));
        rgb.push_back(static_cast<unsigned char>(pixel >> 8));
        rgb.push_back(static_cast<unsigned char>(pixel));
    }
    std::vector<unsigned char> png;
    if (!stbi_write_png_to_func(AppendBytes, &png, image.width, image.height, 3, rgb.data(),
                                image.width * 3)) {
        png.clear();
    }
    return png;
}

std::vector<unsigned char> EncodeBmp(const Image& image, int bitsPerPixel) {
    const std::uint32_t bytesPerPixel = bitsPerPixel == 32 ? 4 : 3;
    const std::uint32_t rowSize =
        (static_cast<std::uint32_t>(image.width) * bytesPerPixel + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowSize * static_cast<std::uint32_t>(image.height);
    const std::uint32_t headerSize = 14 + 40;
    std::vector<unsigned char> bmp;
    bmp.reserve(headerSize + pixelBytes);
    bmp.push_back('B');
    bmp.push_back('M');
    AppendLittleEndian(&bmp, headerSize + pixelBytes, 4);
    AppendLittleEndian(&bmp, 0, 4);  // reserved
    AppendLittleEndian(&bmp, headerSize, 4);
    AppendLittleEndian(&bmp, 40, 4);  // BITMAPINFOHEADER
    AppendLittleEndian(&bmp, static_cast<std::uint32_t>(image.width), 4);
    AppendLittleEndian(&bmp, static_cast<std::uint32_t>(image.height), 4);  // bottom-up
    AppendLittleEndian(&bmp, 1, 2);
    AppendLittleEndian(&bmp, static_cast<std::uint32_t>(bitsPerPixel), 2);
    AppendLittleEndian(&bmp, 0, 4);  // BI_RGB
    AppendLittleEndian(&bmp, pixelBytes, 4);
    AppendLittleEndian(&bmp, 3780, 4);  // 96 dpi, the resolution the preview is painted at
    AppendLittleEndian(&bmp, 3780, 4);
    AppendLittleEndian(&bmp, 0, 4);
    AppendLittleEndian(&bmp, 0, 4);
    for (int y = image.height - 1; y >= 0; --y) {
        const size_t rowStart = bmp.size();
        for (int x = 0; x < image.width; ++x) {
            // Blue, green, red in file order: the little-endian bytes of 0x00RRGGBB.
            AppendLittleEndian(&bmp, image.At(x, y) & 0x00FFFFFFu, static_cast<int>(bytesPerPixel));
        }
        bmp.resize(rowStart + rowSize, 0);
    }
    return bmp;
}

bool WriteImageFile(const std::string& path, ImageFormat format, const Image& image,
                    std::string* error) {
    const std::vector<unsigned char> bytes = format == ImageFormat::kPng     ? EncodePng(image)
                                             : format == ImageFormat::kBmp32 ? EncodeBmp(image, 32)
                                                                             : EncodeBmp(image, 24);
    if (bytes.empty()) {
        *error = "cannot encode the picture for " + path;
        return false;
    }
    std::FILE* file = OpenFileUtf8(path, "wb");
    if (file == nullptr) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        *error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
        std::remove(path.c_str());
        return false;
    }
    return true;
}
