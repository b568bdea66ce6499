#include "support/bmp_fixtures.h"

#include <chrono>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

namespace fixtures {

namespace {

// Shifting makes the order independent of the host: 0x0102 in two bytes gives 02, then 01. `bytes`
// must not exceed four, the width of the value.
void PutLittleEndian(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

bool WriteBmp24(const std::filesystem::path& file, int width, int height,
                const PixelPattern& pattern) {
    // Rounds the row up to a multiple of four: width 5 needs 15 bytes, 15 + 3 is 18, and clearing
    // the low two bits leaves 16.
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = stride * static_cast<std::uint32_t>(height);
    const std::uint32_t headersBytes = 14 + 40;
    std::vector<unsigned char> out;
    out.reserve(headersBytes + imageBytes);
    out.push_back('B');
    out.push_back('M');
    PutLittleEndian(out, headersBytes + imageBytes, 4);
    PutLittleEndian(out, 0, 4);  // reserved
    PutLittleEndian(out, headersBytes, 4);
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(width), 4);
    // Positive height: bottom-up rows. Top-down files load black under Wine.
    PutLittleEndian(out, static_cast<std::uint32_t>(height), 4);
    PutLittleEndian(out, 1, 2);   // planes
    PutLittleEndian(out, 24, 2);  // bits per pixel
    PutLittleEndian(out, 0, 4);   // BI_RGB
    PutLittleEndian(out, imageBytes, 4);
    PutLittleEndian(out, 2835, 4);  // 72 dpi; the loader ignores it
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 0, 4);
    for (int row = height - 1; row >= 0; --row) {
        // Padding is counted from here, not from the start of the file, because the 54 header
        // bytes are not a multiple of four.
        const std::size_t rowStart = out.size();
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = pattern(x, row);
            out.push_back(static_cast<unsigned char>(rgb));        // blue
            out.push_back(static_cast<unsigned char>(rgb >> 8));   // green
            out.push_back(static_cast<unsigned char>(rgb >> 16));  // red
        }
        while (out.size() - rowStart < stride) out.push_back(0);
    }
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(out.data()),
                 static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(stream);
}

std::uint32_t FramedGradient(int width, int height, int x, int y) {
    // The frame wins over the gradient, so a picture one or two pixels wide or high is all frame.
    if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return 0x00E01020;
    // Each channel wraps at 256. Inner pixel (10, 4) gives red 54, green 76 and blue 14 * 7 = 98,
    // hence 0x00364C62.
    const std::uint32_t red = static_cast<std::uint32_t>(x * 5 + y) & 0xFF;
    const std::uint32_t green = static_cast<std::uint32_t>(y * 3 + 0x40) & 0xFF;
    const std::uint32_t blue = static_cast<std::uint32_t>((x ^ y) * 7) & 0xFF;
    return red << 16 | green << 8 | blue;
}

BITMAPINFO TopDown32BitInfo(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // The negative height is what marks the rows as top-down; biSizeImage may stay zero for
    // BI_RGB.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

WString ToWide(const std::filesystem::path& file) {
    const std::u16string units = file.u16string();
    return WString(units.begin(), units.end());
}

TempDirectory::TempDirectory() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return;
    // Mixing the clock with the random device makes it unlikely that test processes running side
    // by side draw the same names.
    std::mt19937_64 names(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        std::random_device{}());
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path candidate =
            base / ("wmp-scenes-" + std::to_string(names() % 100000000u));
        // An existing directory yields false without an error, so the loop tries another name and
        // the destructor removes only a directory made here.
        if (std::filesystem::create_directory(candidate, error) && !error) {
            path_ = candidate;
            return;
        }
    }
}

TempDirectory::~TempDirectory() {
    if (path_.empty()) return;
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing a filesystem error out of
    // the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> MakeBmp(std::int32_t width, std::int32_t height, int bitCount,
                                  std::uint32_t compression,
                                  const std::vector<std::uint32_t>& table,
                                  const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // The table shifts the pixels: two entries put them at 54 + 8 = 62.
    const std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(table.size());
    put('B' | 'M' << 8, 2);
    put(offset + static_cast<std::uint32_t>(data.size()), 4);
    put(0, 4);
    put(offset, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(width), 4);
    // A negative height passes through as its two's complement bits and so describes a top-down
    // bitmap. No field is checked against `data`, whose rows the caller must already have padded.
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(bitCount), 2);
    put(compression, 4);
    put(static_cast<std::uint32_t>(data.size()), 4);
    put(2835, 4);
    put(2835, 4);
    const bool indexed = bitCount <= 8;
    // Colours are counted only for indexed depths. Three masks at 16 bpp leave this field zero,
    // though their 12 bytes still count in the offset.
    put(indexed ? static_cast<std::uint32_t>(table.size()) : 0, 4);
    put(0, 4);
    for (const std::uint32_t entry : table) put(entry, 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::uint8_t> MakeBmpWithPixelOffset(std::int32_t width, std::int32_t height,
                                                 int bitCount, std::uint32_t compression,
                                                 std::uint32_t pixelOffset,
                                                 std::size_t pixelBytes) {
    std::vector<std::uint8_t> file =
        MakeBmp(width, height, bitCount, compression, {}, std::vector<std::uint8_t>(pixelBytes, 0));
    for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<std::uint8_t>(pixelOffset >> (8 * i));
    return file;
}

std::vector<std::uint8_t> FourRunLengthRows(bool fourBits, std::uint32_t length, bool topDown) {
    const std::vector<std::uint32_t> palette = {0x808080, 0xff0000, 0x00ff00, 0x0000ff, 0xffff00};
    std::vector<std::uint8_t> codes;
    for (std::uint8_t index = 1; index <= 4; ++index) {
        const std::uint8_t pair = static_cast<std::uint8_t>(index << 4 | index);
        codes.insert(codes.end(), {4, fourBits ? pair : index, 0,
                                   index == 4 ? std::uint8_t{1} : std::uint8_t{0}});
    }
    std::vector<std::uint8_t> file = MakeBmp(4, topDown ? -4 : 4, fourBits ? 4 : 8,
                                             fourBits ? BI_RLE4 : BI_RLE8, palette, codes);
    for (int i = 0; i < 4; ++i) file[34 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    return file;
}

bool WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(stream);
}

}  // namespace fixtures
