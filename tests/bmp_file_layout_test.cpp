// Where a BMP file's headers place its run-length codes and how far those go, as the verdict on a
// file reads them before the plug-in lets the system's loader see it: codes that do not reach
// their end within the data, and the header's length of them against the file's size.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "bmpfile/layout.h"
#include "bmpfile/verdict.h"
#include "support/bmp_fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

// What a header that gives no bound of its own would say: more than any case feeds.
constexpr std::uint64_t kUnbounded = 0xffffffffu;

struct WalkCase {
    const char* name;
    bool fourBits;
    std::int64_t rows;
    Bytes codes;
    bool ended;
    std::uint64_t length = kUnbounded;  // the header's image size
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
        // The header's length of the codes: bytes past it are no codes.
        {"the end of bitmap inside the length", false, 9, {3, 1, 0, 1}, true, 4},
        {"the end of bitmap cut off by the length", false, 9, {3, 1, 0, 1}, false, 3},
        {"ends of lines past the length", false, 2, {3, 1, 0, 0, 2, 2, 0, 0}, false, 6},
        {"a length of 0", false, 1, {0, 1}, false, 0},
        {"a literal running past the length", false, 1, {0, 3, 1, 2, 3, 0, 0, 1}, false, 5},
    };
    for (const WalkCase& c : cases) {
        // Whole, and a byte at a time: where the pieces break must not matter.
        for (const bool bytewise : {false, true}) {
            bmp_file::RunLengthWalk walk(
                bmp_file::RunLengthData{0, c.fourBits, c.rows, c.length, false});
            if (bytewise) {
                for (const unsigned char byte : c.codes) walk.Feed(&byte, 1);
            } else {
                walk.Feed(c.codes.data(), c.codes.size());
            }
            EXPECT_EQ(walk.Ended(), c.ended) << c.name << (bytewise ? ", fed bytewise" : "");
            // Only a walk that neither ended nor used up the header's length wants more.
            EXPECT_EQ(walk.WantsMore(), !c.ended && c.length > c.codes.size())
                << c.name << (bytewise ? ", fed bytewise" : "");
        }
    }
}

// A file of `restSize` zero bytes of pixels after its headers, its pixels said to start at
// `pixelOffset`.
Bytes File(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression,
           std::uint32_t pixelOffset, std::size_t restSize) {
    return fixtures::MakeBmpWithPixelOffset(width, height, bits, compression, pixelOffset,
                                            restSize);
}

// The headers as the verdict on the file read them.
bmp_file::Headers HeadersOf(const Bytes& file) {
    return bmp_file::FileJudge(file.data(), file.size(), file.size()).Result().headers;
}

TEST(RunLengthDataOf, TakesTheLengthAndTheRowOrderFromTheHeader) {
    struct Case {
        std::int32_t height;
        std::uint32_t compression;
        std::size_t codes;
    };
    for (const Case& c : {Case{4, 1, 16}, Case{-4, 2, 8}, Case{3, 1, 0}}) {
        const Bytes file = File(4, c.height, c.compression == 1 ? 8 : 4, c.compression, 0, c.codes);
        const bmp_file::Headers headers = HeadersOf(file);
        ASSERT_TRUE(bmp_file::IsRunLength(headers)) << "height " << c.height;
        const bmp_file::RunLengthData data = bmp_file::RunLengthDataOf(headers);
        EXPECT_EQ(data.offset, 14u + 40u + 4u * (c.compression == 1 ? 256u : 16u));
        EXPECT_EQ(data.length, c.codes) << "biSizeImage, as the file's writer set it";
        EXPECT_EQ(data.fourBits, c.compression == 2);
        EXPECT_EQ(data.rows, c.height < 0 ? -c.height : c.height);
        EXPECT_EQ(data.topDown, c.height < 0);
    }
    EXPECT_FALSE(bmp_file::IsRunLength(HeadersOf(File(2, 2, 24, 0, 54, 16))))
        << "uncompressed rows";
}

TEST(CodesLengthInsideFile, AllOfTheHeadersLengthFromTheOffsetMustLieInTheFile) {
    struct Case {
        std::uint64_t offset;
        std::uint64_t length;
        std::uint64_t fileSize;
        bool inside;
    };
    const Case cases[] = {
        {100, 16, 116, true},
        {100, 16, 115, false},
        {100, 0, 100, true},
        {100, 0, 99, false},
        {100, 8, 116, true},
        {0xfffffff0u, 8, 200, false},
        {100, 0xffffffffu, 1000, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bmp_file::CodesLengthInsideFile(
                      bmp_file::RunLengthData{c.offset, false, 4, c.length, false}, c.fileSize),
                  c.inside)
            << c.length << " bytes at " << c.offset << " of a file of " << c.fileSize;
    }
}

}  // namespace
