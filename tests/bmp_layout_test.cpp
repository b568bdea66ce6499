// Where a BMP file's headers place its pixels, as the plug-in reads them before it lets the
// system's loader see a file: uncompressed rows past the file's end, and run-length codes that do
// not reach their end within the data.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/bmp_layout.h"
#include "support/bmp_fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct WalkCase {
    const char* name;
    bool fourBits;
    std::int64_t rows;
    Bytes codes;
    bool ended;
};

TEST(RunLengthWalk, EndsAtTheEndOfBitmapOrPastTheLastRowAndNowhereElse) {
    const WalkCase cases[] = {
        {"end of bitmap", false, 9, {3, 1, 0, 1}, true},
        {"ends of lines through the last row", false, 2, {3, 1, 0, 0, 2, 2, 0, 0}, true},
        {"a move down past the last row", false, 3, {0, 0, 0, 2, 1, 2}, true},
        {"codes after the end are not needed", false, 1, {0, 0, 9}, true},
        {"one row short", false, 3, {3, 1, 0, 0, 2, 2, 0, 0}, false},
        {"cut inside a run", false, 1, {3}, false},
        {"cut inside a move", false, 1, {0, 2, 1}, false},
        {"cut inside a literal", false, 1, {0, 4, 1, 2, 3}, false},
        {"a literal's padding is not a code", false, 1, {0, 3, 1, 2, 3, 0, 0, 0}, true},
        {"the padding missing", false, 1, {0, 3, 0, 0, 0}, false},
        {"RLE4 literal of 5 takes 3 bytes and a pad", true, 1, {0, 5, 0, 0, 0, 0, 0, 1}, true},
        {"RLE4 literal cut", true, 1, {0, 5, 0, 0, 0, 0, 0}, false},
        {"nothing", false, 1, {}, false},
    };
    for (const WalkCase& c : cases) {
        // Whole, and a byte at a time: where the pieces break must not matter.
        for (const bool bytewise : {false, true}) {
            bmp_layout::RunLengthWalk walk(bmp_layout::RunLengthData{0, c.fourBits, c.rows});
            if (bytewise) {
                for (const unsigned char byte : c.codes) walk.Feed(&byte, 1);
            } else {
                walk.Feed(c.codes.data(), c.codes.size());
            }
            EXPECT_EQ(walk.Ended(), c.ended) << c.name << (bytewise ? ", fed bytewise" : "");
        }
    }
}

// A file of `restSize` bytes of pixels (zeros) after its headers, its pixel data said to start at
// `pixelOffset` (0: after the colour table, as a file may say).
Bytes File(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression,
           std::uint32_t pixelOffset, std::size_t restSize) {
    const std::vector<std::uint8_t> made = fixtures::MakeBmp(
        width, height, bits, compression, {}, std::vector<std::uint8_t>(restSize, 0));
    Bytes out(made.begin(), made.end());
    for (int i = 0; i < 4; ++i) out[10 + i] = static_cast<unsigned char>(pixelOffset >> (8 * i));
    return out;
}

struct ExtentCase {
    const char* name;
    Bytes file;
    std::uint64_t claimedSize;  // 0: the file's own
    bool outside;
};

TEST(PixelDataOutsideFile, RowsMustLieInTheFileAndRunLengthDataMustStartThere) {
    const ExtentCase cases[] = {
        // 3 x 2 at 24 bpp: rows of 12 bytes with their padding.
        {"24 bpp whole", File(3, 2, 24, 0, 54, 24), 0, false},
        {"24 bpp without the last row's padding", File(3, 2, 24, 0, 54, 21), 0, true},
        {"32 bpp top-down whole", File(2, -2, 32, 0, 54, 16), 0, false},
        {"32 bpp half", File(2, 2, 32, 0, 54, 8), 0, true},
        {"a huge claim", File(32767, 2048, 32, 0, 54, 64), 0, true},
        {"bit fields without their masks", File(2, 1, 32, 3, 0, 4), 0, true},
        {"bit fields with masks and pixels", File(2, 1, 32, 3, 0, 12 + 8), 0, false},
        {"run-length data present", File(4, 4, 8, 1, 54, 2), 0, false},
        {"run-length data far away", File(4, 4, 8, 1, 0xFFFFFFF0u, 2), 0, true},
        {"not a BMP file is left to the loader", Bytes{'P', 'K', 3, 4}, 1 << 20, false},
        {"an unknown header is left to the loader", Bytes(14 + 4, 'B'), 0, false},
    };
    for (const ExtentCase& c : cases) {
        const std::uint64_t size = c.claimedSize != 0 ? c.claimedSize : c.file.size();
        const std::size_t head =
            c.file.size() < bmp_layout::kHeadBytes ? c.file.size() : bmp_layout::kHeadBytes;
        EXPECT_EQ(bmp_layout::PixelDataOutsideFile(c.file.data(), head, size), c.outside) << c.name;
    }
}

TEST(PixelsInsideFileHeader, AnOffsetOfOneToThirteen) {
    for (const std::uint32_t offset : {0u, 1u, 13u, 14u, 54u}) {
        Bytes file = File(2, 2, 24, 0, 54, 16);
        for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<unsigned char>(offset >> (8 * i));
        EXPECT_EQ(bmp_layout::PixelsInsideFileHeader(file.data(), file.size()),
                  offset >= 1 && offset <= 13)
            << "offset " << offset;
    }
    EXPECT_FALSE(bmp_layout::PixelsInsideFileHeader(Bytes{'B', 'M', 1}.data(), 3)) << "cut short";
}

}  // namespace
