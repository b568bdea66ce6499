// The layer hands the large pixel blocks of freed bitmaps to new ones: what a new bitmap shows is
// still only what its maker put there, from whichever thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "support/bmp_fixtures.h"
#include "winlayer/testing.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 512;

// A 32 bpp DIB section of the given size and the pixels behind it.
struct Section {
    HBITMAP bitmap = nullptr;
    std::uint32_t* bits = nullptr;
    explicit Section(int width, int height) {
        BITMAPINFO info = fixtures::TopDown32BitInfo(width, height);
        void* pixels = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<std::uint32_t*>(pixels);
    }
    ~Section() {
        if (bitmap != nullptr) DeleteObject(bitmap);
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
};

long NonZero(const std::uint32_t* pixels, std::size_t count) {
    long found = 0;
    for (std::size_t i = 0; i < count; ++i) found += pixels[i] != 0 ? 1 : 0;
    return found;
}

TEST(PixelReuse, ANewSectionTakesAFreedBlockAndStartsZeroFilled) {
    const std::size_t count = std::size_t{kWidth} * kHeight;
    {
        Section first(kWidth, kHeight);
        ASSERT_NE(first.bits, nullptr);
        for (std::size_t i = 0; i < count; ++i)
            first.bits[i] = 0xff000000u | static_cast<std::uint32_t>(i);
    }
    const long reusedBefore = WlPixelBlocksReused();
    Section second(kWidth, kHeight);
    ASSERT_NE(second.bits, nullptr);
    EXPECT_EQ(WlPixelBlocksReused(), reusedBefore + 1) << "the freed block was not reused";
    EXPECT_EQ(NonZero(second.bits, count), 0);
}

// Run-length data need not code every pixel: a picture that ends after its first row is black
// below it, even in the block of a freed white bitmap.
TEST(PixelReuse, ARunLengthPictureInAFreedBlockIsBlackWhereItsCodesEnd) {
    const fixtures::TempDirectory directory;
    ASSERT_TRUE(directory.ok());
    const auto path = directory.path() / "one_row.bmp";
    std::vector<std::uint8_t> bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // File header, info header (RLE8, two colours: black and white), palette, codes.
    std::vector<std::uint8_t> codes;
    for (int left = kWidth; left > 0; left -= 255) {
        codes.push_back(static_cast<std::uint8_t>(left < 255 ? left : 255));
        codes.push_back(1);
    }
    codes.insert(codes.end(), {0, 1});  // end of bitmap
    const std::uint32_t dataOffset = 14 + 40 + 2 * 4;
    bytes.push_back('B');
    bytes.push_back('M');
    put(dataOffset + static_cast<std::uint32_t>(codes.size()), 4);
    put(0, 4);
    put(dataOffset, 4);
    put(40, 4);
    put(kWidth, 4);
    put(kHeight, 4);
    put(1, 2);
    put(8, 2);
    put(1, 4);  // BI_RLE8
    put(static_cast<std::uint32_t>(codes.size()), 4);
    put(2835, 4);
    put(2835, 4);
    put(2, 4);
    put(0, 4);
    put(0x000000, 4);
    put(0xffffff, 4);
    bytes.insert(bytes.end(), codes.begin(), codes.end());
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }
    {
        Section white(kWidth, kHeight);
        ASSERT_NE(white.bits, nullptr);
        for (std::size_t i = 0; i < std::size_t{kWidth} * kHeight; ++i) white.bits[i] = 0x00ffffff;
    }
    const long reusedBefore = WlPixelBlocksReused();
    const WString wide = fixtures::ToWide(path);
    const HANDLE picture = LoadImageW(nullptr, wide.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(WlPixelBlocksReused(), reusedBefore + 1) << "the freed block was not reused";
    // Read through a section the size of the picture (itself made from a fresh or freed block and
    // so all zero) after marking it.
    Section reader(kWidth, kHeight);
    ASSERT_NE(reader.bits, nullptr);
    for (std::size_t i = 0; i < std::size_t{kWidth} * kHeight; ++i) reader.bits[i] = 0xff111111u;
    const HDC from = CreateCompatibleDC(nullptr);
    const HDC to = CreateCompatibleDC(nullptr);
    const HGDIOBJ oldFrom = SelectObject(from, picture);
    const HGDIOBJ oldTo = SelectObject(to, reader.bitmap);
    EXPECT_EQ(BitBlt(to, 0, 0, kWidth, kHeight, from, 0, 0, SRCCOPY), TRUE);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(picture);
    // The file's first row is the picture's bottom row.
    long wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        const std::uint32_t expected = y == kHeight - 1 ? 0x00ffffffu : 0u;
        for (int x = 0; x < kWidth; ++x) wrong += reader.bits[y * kWidth + x] != expected ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PixelReuse, ThreadsMakingAndFreeingLargeBitmapsEachSeeOnlyZerosFirst) {
    std::atomic<long> dirty{0};
    const auto work = [&dirty](int thread) {
        // Two sizes per thread, so that blocks pass between threads and between sizes.
        for (int round = 0; round < 12; ++round) {
            const int height = kHeight + ((round + thread) % 2) * 64;
            Section section(kWidth, height);
            if (section.bits == nullptr) {
                ++dirty;
                continue;
            }
            const std::size_t count = std::size_t{kWidth} * height;
            dirty += NonZero(section.bits, count);
            for (std::size_t i = 0; i < count; ++i) section.bits[i] = 0x00808080u + thread;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(work, t);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(dirty.load(), 0);
}

// Threads painting side by side each get back their own last block, still in their core's caches,
// before one another thread gave back: here the other thread's block is the older and otherwise
// first choice.
TEST(PixelReuse, AThreadGetsBackItsOwnBlockBeforeAnotherThreads) {
    WlPassPixelPoolTime(60);  // what earlier tests kept is idle now
    DeleteObject(CreatePen(PS_SOLID, 1, 0));
    ASSERT_EQ(WlPixelBytesKept(), 0);
    std::optional<Section> mine(std::in_place, kWidth, kHeight);
    const std::uint32_t* const ours = mine->bits;
    const std::uint32_t* theirs = nullptr;
    std::thread([&theirs] {
        const Section section(kWidth, kHeight);
        theirs = section.bits;
    }).join();
    mine.reset();
    ASSERT_NE(ours, theirs) << "both blocks were held at once";
    const Section again(kWidth, kHeight);
    EXPECT_EQ(again.bits, ours);
}

// A freed big bitmap's block is kept for the next big one, and given back to the system once it has
// gone unused for two seconds, at the next object the layer makes or destroys: small repaints,
// which make no big bitmap, give it back too.
TEST(PixelReuse, AKeptBlockGoesBackWhenIdleAtTheNextSmallObject) {
    WlPassPixelPoolTime(60);  // what earlier tests kept is idle now
    DeleteObject(CreatePen(PS_SOLID, 1, 0));
    ASSERT_EQ(WlPixelBytesKept(), 0);
    { const Section big(kWidth, kHeight); }
    const long long kept = WlPixelBytesKept();
    EXPECT_GE(kept, static_cast<long long>(kWidth) * kHeight * 4) << "kept for the next one";
    DeleteObject(CreatePen(PS_SOLID, 1, 0));
    EXPECT_EQ(WlPixelBytesKept(), kept) << "not idle yet";
    WlPassPixelPoolTime(2);
    const HPEN pen = CreatePen(PS_SOLID, 1, 0);
    EXPECT_EQ(WlPixelBytesKept(), 0) << "given back at the next object made";
    DeleteObject(pen);
}

}  // namespace
