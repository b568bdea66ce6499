// The writer on its own: every format decodes to the rows it was given, whatever the row width
// (BMP pads rows to 4 bytes), the order the rows are stored in and the unused top byte; the PNG's
// chunks are well formed (the decoder does not check their CRCs, so this test does); both formats
// record the resolution the picture was painted at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/image_writer.h"

#if __has_include(<stb/stb_image.h>)
#include <stb/stb_image.h>
#else
#include <stb_image.h>
#endif

namespace {

// Colours that no filter and no compressor can flatten, with a top byte that must not reach the
// file.
Image NoisyImage(int width, int height) {
    Image image(width, height, 0);
    std::uint32_t state = 12345;
    for (std::uint32_t& pixel : image.pixels) {
        state = state * 1664525u + 1013904223u;
        pixel = state;
    }
    return image;
}

// The same pixels stored bottom row first, as a bottom-up DIB section holds them.
std::vector<std::uint32_t> BottomUp(const Image& image) {
    std::vector<std::uint32_t> stored;
    for (int y = image.height - 1; y >= 0; --y) {
        stored.insert(stored.end(),
                      image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width,
                      image.pixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * image.width);
    }
    return stored;
}

std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

::testing::AssertionResult DecodesTo(const std::string& path, const Image& expected) {
    int width = 0, height = 0, channels = 0;
    unsigned char* rgb = stbi_load(path.c_str(), &width, &height, &channels, 3);
    if (rgb == nullptr) return ::testing::AssertionFailure() << path << " does not decode";
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (width != expected.width || height != expected.height) {
        result = ::testing::AssertionFailure() << "size " << width << "x" << height;
    }
    for (size_t i = 0; result && i < expected.pixels.size(); ++i) {
        const std::uint32_t decoded = static_cast<std::uint32_t>(rgb[3 * i]) << 16 |
                                      static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8 |
                                      rgb[3 * i + 2];
        if (decoded != (expected.pixels[i] & 0xFFFFFFu)) {
            result = ::testing::AssertionFailure()
                     << "pixel " << i << " is " << std::hex << decoded << ", expected "
                     << (expected.pixels[i] & 0xFFFFFFu);
        }
    }
    stbi_image_free(rgb);
    return result;
}

std::uint32_t BigEndian(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

std::uint32_t Crc32(const unsigned char* data, size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The chunk types in file order; a chunk whose CRC is wrong or that overruns the file is "bad".
std::vector<std::string> PngChunks(const std::vector<unsigned char>& file) {
    std::vector<std::string> types;
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const size_t length = BigEndian(&file[at]);
        if (at + 12 + length > file.size() ||
            Crc32(&file[at + 4], 4 + length) != BigEndian(&file[at + 8 + length])) {
            types.push_back("bad");
            break;
        }
        types.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                           file.begin() + static_cast<std::ptrdiff_t>(at) + 8);
        at += 12 + length;
    }
    if (at != file.size()) types.push_back("trailing bytes");
    return types;
}

// The data of the first chunk of `type`; empty when there is none.
std::vector<unsigned char> PngChunkData(const std::vector<unsigned char>& file, const char* type) {
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t length = BigEndian(&file[at]);
        if (at + 12 + length > file.size()) break;
        if (std::equal(type, type + 4, file.begin() + static_cast<std::ptrdiff_t>(at) + 4)) {
            return std::vector<unsigned char>(
                file.begin() + static_cast<std::ptrdiff_t>(at) + 8,
                file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        }
        at += 12 + length;
    }
    return {};
}

std::uint32_t LittleEndian(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[3]) << 24 | static_cast<std::uint32_t>(bytes[2]) << 16 |
           static_cast<std::uint32_t>(bytes[1]) << 8 | bytes[0];
}

TEST(ImageWriter, PixelsPerMetreAreDotsPerInchOver0Point0254RoundedToTheNearest) {
    const struct {
        int dotsPerInch;
        std::uint32_t pixelsPerMetre;
    } cases[] = {{1, 39},     {72, 2835},  {96, 3780},    {120, 4724},
                 {144, 5669}, {192, 7559}, {4800, 188976}};
    for (const auto& c : cases) {
        EXPECT_EQ(PixelsPerMetre(c.dotsPerInch), c.pixelsPerMetre) << c.dotsPerInch;
    }
}

TEST(ImageWriter, BothFormatsRecordTheResolutionThePictureWasPaintedAt) {
    const Image image = NoisyImage(3, 2);
    for (const auto& c : {std::make_pair(96, 3780u), std::make_pair(144, 5669u)}) {
        const std::string what = std::to_string(c.first) + " dpi";
        std::string error;
        for (ImageFormat format : {ImageFormat::kBmp24, ImageFormat::kBmp32}) {
            ASSERT_TRUE(WriteImageFile("resolution.bmp", format, image.Rows(), c.first, &error))
                << error;
            const std::vector<unsigned char> bmp = ReadAll("resolution.bmp");
            ASSERT_GE(bmp.size(), 54u);
            EXPECT_EQ(LittleEndian(&bmp[38]), c.second) << what;  // biXPelsPerMeter
            EXPECT_EQ(LittleEndian(&bmp[42]), c.second) << what;  // biYPelsPerMeter
        }
        ASSERT_TRUE(
            WriteImageFile("resolution.png", ImageFormat::kPng, image.Rows(), c.first, &error))
            << error;
        const std::vector<unsigned char> phys = PngChunkData(ReadAll("resolution.png"), "pHYs");
        ASSERT_EQ(phys.size(), 9u) << what;
        EXPECT_EQ(BigEndian(&phys[0]), c.second) << what;
        EXPECT_EQ(BigEndian(&phys[4]), c.second) << what;
        EXPECT_EQ(phys[8], 1) << what << ": the unit is the metre";
    }
}

TEST(ImageWriter, EveryFormatDecodesToTheRowsItWasGiven) {
    const struct {
        ImageFormat format;
        const char* extension;
    } formats[] = {
        {ImageFormat::kPng, "png"}, {ImageFormat::kBmp24, "bmp"}, {ImageFormat::kBmp32, "bmp"}};
    // 1, 2 and 3 pixels leave 1, 2 and 3 bytes of padding in a 24-bit BMP row; 300 x 200 noisy
    // pixels compress to several IDAT chunks.
    const struct { int width, height; } sizes[] = {{1, 1}, {2, 3}, {3, 2}, {5, 7}, {300, 200}};
    for (const auto& size : sizes) {
        const Image image = NoisyImage(size.width, size.height);
        const std::vector<std::uint32_t> stored = BottomUp(image);
        const PixelRows topDown = image.Rows();
        const PixelRows bottomUp{
            size.width, size.height,
            stored.data() + static_cast<std::ptrdiff_t>(size.height - 1) * size.width, -size.width};
        for (const auto& format : formats) {
            for (const PixelRows& rows : {topDown, bottomUp}) {
                const std::string path = "writer." + std::string(format.extension);
                std::string error;
                ASSERT_TRUE(WriteImageFile(path, format.format, rows, 96, &error)) << error;
                EXPECT_TRUE(DecodesTo(path, image)) << size.width << "x" << size.height << " "
                                                    << (rows.stride < 0 ? "bottom-up" : "top-down");
            }
        }
    }
}

TEST(ImageWriter, PngChunksCarryTheirCrcsAndEndTheFile) {
    std::string error;
    ASSERT_TRUE(
        WriteImageFile("chunks.png", ImageFormat::kPng, NoisyImage(300, 200).Rows(), 96, &error))
        << error;
    const std::vector<unsigned char> file = ReadAll("chunks.png");
    ASSERT_GT(file.size(), 8u);
    const std::vector<std::string> chunks = PngChunks(file);
    ASSERT_GE(chunks.size(), 4u);
    EXPECT_EQ(chunks.front(), "IHDR");
    EXPECT_EQ(chunks[1], "pHYs");
    EXPECT_EQ(chunks.back(), "IEND");
    for (size_t i = 2; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i], "IDAT") << i;
}

TEST(ImageWriter, Bmp32KeepsTheUnusedByteZeroAndRowsBottomUp) {
    Image image(2, 2, 0);
    image.pixels = {0xFF102030u, 0x80405060u, 0x01708090u, 0xFFA0B0C0u};
    std::string error;
    ASSERT_TRUE(WriteImageFile("unused.bmp", ImageFormat::kBmp32, image.Rows(), 96, &error))
        << error;
    const std::vector<unsigned char> file = ReadAll("unused.bmp");
    ASSERT_EQ(file.size(), 54u + 16u);
    // The bottom row first, each pixel blue, green, red, 0.
    const std::vector<unsigned char> pixels(file.begin() + 54, file.end());
    EXPECT_EQ(pixels, (std::vector<unsigned char>{0x90, 0x80, 0x70, 0, 0xC0, 0xB0, 0xA0, 0, 0x30,
                                                  0x20, 0x10, 0, 0x60, 0x50, 0x40, 0}));
}

TEST(ImageWriter, AFileThatCannotBeCreatedIsAnErrorNamingIt) {
    std::string error;
    EXPECT_FALSE(WriteImageFile("no-such-folder/out.png", ImageFormat::kPng,
                                NoisyImage(2, 2).Rows(), 96, &error));
    EXPECT_NE(error.find("cannot write no-such-folder/out.png: "), std::string::npos) << error;
}

}  // namespace
