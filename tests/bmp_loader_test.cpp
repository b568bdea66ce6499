// LoadImageW(NULL, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE) as the Windows loader does it: the
// bmpsuite files against the loader's measured size, depth and pixels, and small crafted files
// for the rules the suite does not pin down. The same checks run against the real loader under
// Wine and against ours on Linux; where the two are meant to differ the table says why.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "platform/win32.h"
#include "support/bmp_fixtures.h"

namespace {

#if defined(_WIN32)
constexpr bool kRealLoader = true;
#else
constexpr bool kRealLoader = false;
#endif

namespace fs = std::filesystem;

WString WidePath(const fs::path& path) {
    const std::u16string units = path.u16string();
    return WString(units.begin(), units.end());
}

struct Loaded {
    bool ok = false;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<std::uint32_t> pixels;  // after BitBlt into a 32 bpp canvas, top row first
};

// Loads a file and draws it with the default DC colours into a canvas prefilled with a marker,
// so a pixel the blit leaves untouched shows.
Loaded Load(const WString& path) {
    Loaded result;
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (bitmap == nullptr) return result;
    BITMAP info{};
    EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    result.ok = true;
    result.width = info.bmWidth;
    result.height = info.bmHeight;
    result.bitsPerPixel = info.bmBitsPixel;
    auto canvas = Canvas::Create(info.bmWidth, info.bmHeight);
    EXPECT_NE(canvas, nullptr);
    if (canvas != nullptr) {
        canvas->Fill(0x5a5a5a5au);
        HDC source = CreateCompatibleDC(canvas->dc());
        HGDIOBJ old = SelectObject(source, bitmap);
        EXPECT_TRUE(BitBlt(canvas->dc(), 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY));
        SelectObject(source, old);
        DeleteDC(source);
        for (int y = 0; y < canvas->height(); ++y) {
            for (int x = 0; x < canvas->width(); ++x) result.pixels.push_back(canvas->Pixel(x, y));
        }
    }
    EXPECT_TRUE(DeleteObject(bitmap));
    return result;
}

// FNV-1a 64 over the little-endian DWORDs, as the measured table was hashed: that table starts
// from 1469598103934665603, the usual offset basis 14695981039346656037 without its last digit,
// so this does too and the measured values compare directly.
std::uint64_t Fnv1a64(const std::vector<std::uint32_t>& pixels) {
    std::uint64_t hash = 1469598103934665603u;
    for (const std::uint32_t pixel : pixels) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash = (hash ^ ((pixel >> shift) & 0xffu)) * 0x100000001b3u;
        }
    }
    return hash;
}

// What differs between the real loader and ours for a file, by intent.
enum class Here {
    kSame,
    kRefused,  // we refuse this questionable or bad file; the real loader makes a black bitmap
    kProper,   // top-down: the real loader (Wine) leaves it black; we decode it as documented
};

struct SuiteFile {
    const char* name;
    int width;  // 0: the real loader refuses the file
    int height;
    int bitsPerPixel;
    std::uint64_t hash;
    Here here;
};

// The Windows loader's measured results (Wine 8, 32-bit).
constexpr std::uint64_t kBlack127x64 = 0xb6fe1546f799f783u;  // bits never set: all zero
constexpr std::uint64_t kPal8 = 0xc68e1bf4e7df6fd6u;         // the pal8 picture
constexpr std::uint64_t kPal1 = 0x08e6945238d34aa3u;
constexpr std::uint64_t kRgb24 = 0x9040977225e50d3du;
constexpr std::uint64_t kRgb16 = 0xe7131c50f46e6806u;
constexpr std::uint64_t kRgb565 = 0x59a66cf5cb275930u;
constexpr std::uint64_t kPal4 = 0x6ed746d245af2013u;

const SuiteFile kSuite[] = {
    // Unsupported encodings the real loader turns into a black bitmap: refused here.
    {"b/badbitcount.bmp", 127, 64, 32, kBlack127x64, Here::kRefused},
    {"b/badwidth.bmp", 127, 64, 1, kBlack127x64, Here::kRefused},
    {"b/rletopdown.bmp", 127, 64, 32, kBlack127x64, Here::kRefused},
    {"q/pal2.bmp", 127, 64, 32, kBlack127x64, Here::kRefused},
    {"q/pal2color.bmp", 127, 64, 32, kBlack127x64, Here::kRefused},
    {"q/rgb24jpeg.bmp", 127, 64, 32, kBlack127x64, Here::kRefused},
    {"q/rgb24png.bmp", 127, 64, 32, kBlack127x64, Here::kRefused},
    {"q/rgba32abf.bmp", 127, 64, 32, kBlack127x64, Here::kRefused},
    {"q/rgba64.bmp", 127, 64, 32, kBlack127x64, Here::kRefused},
    // Top-down is a documented layout: ours shows the pal8 picture it holds.
    {"g/pal8topdown.bmp", 127, 64, 32, kBlack127x64, Here::kProper},
    // Refused by both.
    {"b/badheadersize.bmp", 0, 0, 0, 0, Here::kSame},
    {"b/reallybig.bmp", 0, 0, 0, 0, Here::kSame},
    {"q/pal1huffmsb.bmp", 0, 0, 0, 0, Here::kSame},
    {"q/pal8os2v2-16.bmp", 0, 0, 0, 0, Here::kSame},
    {"q/pal8os2v2-sz.bmp", 0, 0, 0, 0, Here::kSame},
    {"q/pal8os2v2.bmp", 0, 0, 0, 0, Here::kSame},
    {"q/rgb24rle24.bmp", 0, 0, 0, 0, Here::kSame},
    {"q/rgb32h52.bmp", 0, 0, 0, 0, Here::kSame},
    {"q/rgba32h56.bmp", 0, 0, 0, 0, Here::kSame},
    // Loaded alike.
    {"b/badbitssize.bmp", 127, 64, 1, kPal1, Here::kSame},
    {"b/baddens1.bmp", 127, 64, 1, kPal1, Here::kSame},
    {"b/baddens2.bmp", 127, 64, 1, kPal1, Here::kSame},
    {"b/badfilesize.bmp", 127, 64, 1, kPal1, Here::kSame},
    {"b/badpalettesize.bmp", 127, 64, 32, kPal8, Here::kSame},
    {"b/badplanes.bmp", 127, 64, 1, kPal1, Here::kSame},
    {"b/badrle.bmp", 127, 64, 32, 0x903ca7d072740135u, Here::kSame},
    {"b/badrle4.bmp", 127, 64, 32, 0x9f3bf0630f38a006u, Here::kSame},
    {"b/badrle4bis.bmp", 127, 64, 32, 0xbb28502328d6dbfcu, Here::kSame},
    {"b/badrle4ter.bmp", 127, 64, 32, 0x7315f48e594e3afbu, Here::kSame},
    {"b/badrlebis.bmp", 127, 64, 32, 0x6ce342a8e765721du, Here::kSame},
    {"b/badrleter.bmp", 127, 64, 32, 0xfbbc947122392acbu, Here::kSame},
    {"b/pal8badindex.bmp", 127, 64, 32, 0x47d0a2e4252e6d2du, Here::kSame},
    {"b/rgb16-880.bmp", 127, 64, 32, 0x68cc0bb9f2a755b0u, Here::kSame},
    {"b/shortfile.bmp", 127, 64, 1, 0xfc9317e0613b794eu, Here::kSame},
    {"g/pal1.bmp", 127, 64, 1, kPal1, Here::kSame},
    {"g/pal1bg.bmp", 127, 64, 32, 0xb8f29f7105c4db1bu, Here::kSame},
    {"g/pal1wb.bmp", 127, 64, 32, kPal1, Here::kSame},
    {"g/pal4.bmp", 127, 64, 32, kPal4, Here::kSame},
    {"g/pal4gs.bmp", 127, 64, 32, 0x86f1024cca6999b4u, Here::kSame},
    {"g/pal4rle.bmp", 127, 64, 32, kPal4, Here::kSame},
    {"g/pal8-0.bmp", 127, 64, 32, kPal8, Here::kSame},
    {"g/pal8.bmp", 127, 64, 32, kPal8, Here::kSame},
    {"g/pal8gs.bmp", 127, 64, 32, 0x4d42e30947707d3du, Here::kSame},
    {"g/pal8nonsquare.bmp", 127, 32, 32, 0xc0a3cfe8431c7256u, Here::kSame},
    {"g/pal8os2.bmp", 127, 64, 32, kPal8, Here::kSame},
    {"g/pal8rle.bmp", 127, 64, 32, kPal8, Here::kSame},
    {"g/pal8v4.bmp", 127, 64, 32, kPal8, Here::kSame},
    {"g/pal8v5.bmp", 127, 64, 32, kPal8, Here::kSame},
    {"g/pal8w124.bmp", 124, 61, 32, 0x002899b0f6717077u, Here::kSame},
    {"g/pal8w125.bmp", 125, 62, 32, 0x943f190d55373389u, Here::kSame},
    {"g/pal8w126.bmp", 126, 63, 32, 0xb774998638dc4c37u, Here::kSame},
    {"g/rgb16-565.bmp", 127, 64, 32, kRgb565, Here::kSame},
    {"g/rgb16-565pal.bmp", 127, 64, 32, kRgb565, Here::kSame},
    {"g/rgb16.bmp", 127, 64, 32, kRgb16, Here::kSame},
    {"g/rgb16bfdef.bmp", 127, 64, 32, kRgb16, Here::kSame},
    {"g/rgb24.bmp", 127, 64, 32, kRgb24, Here::kSame},
    {"g/rgb24pal.bmp", 127, 64, 32, kRgb24, Here::kSame},
    {"g/rgb32.bmp", 127, 64, 32, kRgb24, Here::kSame},
    {"g/rgb32bf.bmp", 127, 64, 32, kRgb24, Here::kSame},
    {"g/rgb32bfdef.bmp", 127, 64, 32, kRgb24, Here::kSame},
    {"q/pal1p1.bmp", 127, 64, 32, 0xd7139c913b91d583u, Here::kSame},
    {"q/pal4rlecut.bmp", 127, 64, 32, 0x3ce7cc70e1cd51a3u, Here::kSame},
    {"q/pal4rletrns.bmp", 127, 64, 32, 0x0d6e9e698d4577bbu, Here::kSame},
    {"q/pal8offs.bmp", 127, 64, 32, kPal8, Here::kSame},
    {"q/pal8os2-hs.bmp", 127, 64, 32, kPal8, Here::kSame},
    {"q/pal8os2-sz.bmp", 127, 64, 32, kPal8, Here::kSame},
    {"q/pal8os2sp.bmp", 127, 64, 32, kPal8, Here::kSame},
    {"q/pal8os2v2-40sz.bmp", 127, 64, 32, kPal8, Here::kSame},
    {"q/pal8oversizepal.bmp", 127, 64, 32, kPal8, Here::kSame},
    {"q/pal8rlecut.bmp", 127, 64, 32, 0x4227407955892227u, Here::kSame},
    {"q/pal8rletrns.bmp", 127, 64, 32, 0xd411e0de8f742f8au, Here::kSame},
    {"q/rgb16-231.bmp", 127, 64, 32, 0x55ec9312720b9e37u, Here::kSame},
    {"q/rgb16-3103.bmp", 127, 64, 32, 0x7cc619eb193b874eu, Here::kSame},
    {"q/rgb16faketrns.bmp", 127, 64, 32, kRgb16, Here::kSame},
    {"q/rgb24largepal.bmp", 127, 64, 32, kRgb24, Here::kSame},
    {"q/rgb24lprof.bmp", 127, 64, 32, kRgb24, Here::kSame},
    {"q/rgb24prof.bmp", 127, 64, 32, kRgb24, Here::kSame},
    {"q/rgb24prof2.bmp", 127, 64, 32, 0x63016604c6a25b2bu, Here::kSame},
    {"q/rgb32-111110.bmp", 127, 64, 32, 0xa49d2a583222d183u, Here::kSame},
    {"q/rgb32-7187.bmp", 127, 64, 32, 0xf512b7030202c209u, Here::kSame},
    {"q/rgb32-xbgr.bmp", 127, 64, 32, kRgb24, Here::kSame},
    {"q/rgb32fakealpha.bmp", 127, 64, 32, 0x000daaf08b1976f1u, Here::kSame},
    {"q/rgba16-1924.bmp", 127, 64, 32, 0xd840fcdb588d338bu, Here::kSame},
    {"q/rgba16-4444.bmp", 127, 64, 32, 0x64836ec1b8846ccfu, Here::kSame},
    {"q/rgba16-5551.bmp", 127, 64, 32, kRgb16, Here::kSame},
    {"q/rgba32-1.bmp", 127, 64, 32, 0xbbdcce967521bb4fu, Here::kSame},
    {"q/rgba32-1010102.bmp", 127, 64, 32, 0x11198a39d51dc959u, Here::kSame},
    {"q/rgba32-2.bmp", 127, 64, 32, 0xe43673cc8e1a6abbu, Here::kSame},
    {"q/rgba32-61754.bmp", 127, 64, 32, 0xa32fb2a34cab69f4u, Here::kSame},
    {"q/rgba32-81284.bmp", 127, 64, 32, 0x687a2611aad23ab2u, Here::kSame},
};

TEST(LoadImageBmpSuite, MatchesTheWindowsLoaderFileByFile) {
    const fs::path suite = WMP_BMPSUITE_DIR;
    if (!fs::is_directory(suite / "g")) GTEST_SKIP() << "no BMP corpus at " << suite.string();
    for (const SuiteFile& file : kSuite) {
        SCOPED_TRACE(file.name);
        // The corpus leaves out the files that embed third-party ICC profiles.
        if (!fs::exists(suite / file.name)) continue;
        const Loaded loaded = Load(WidePath(suite / file.name));
        const bool refused = file.width == 0 || (!kRealLoader && file.here == Here::kRefused);
        EXPECT_EQ(loaded.ok, !refused) << (refused ? "refused" : "loaded") << " expected";
        if (refused || !loaded.ok) continue;
        EXPECT_EQ(loaded.width, file.width);
        EXPECT_EQ(loaded.height, file.height);
        EXPECT_EQ(loaded.bitsPerPixel, file.bitsPerPixel);
        const std::uint64_t expected =
            !kRealLoader && file.here == Here::kProper ? kPal8 : file.hash;
        EXPECT_EQ(Fnv1a64(loaded.pixels), expected) << std::hex << "hash 0x" << expected;
    }
}

using fixtures::MakeBmp;

class CraftedBmp : public ::testing::Test {
  protected:
    void SetUp() override {
        // A name of its own per run, so test programs running at once do not share files.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        dir_ = fs::temp_directory_path() / ("bmp_loader_test_" + std::to_string(stamp));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    Loaded LoadBytes(const std::vector<std::uint8_t>& bytes) {
        const fs::path path = dir_ / "crafted.bmp";
        {
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        return Load(WidePath(path));
    }
    fs::path dir_;
};

struct ChannelCase {
    int bitCount;
    std::uint32_t mask;
    std::vector<std::uint32_t> values;    // channel values, one pixel each
    std::vector<std::uint32_t> expected;  // the red byte each becomes
};

TEST_F(CraftedBmp, BitfieldChannelsWidenByReplicationAndNarrowByTruncation) {
    const ChannelCase cases[] = {
        {16, 0x1u << 15, {0, 1}, {0x00, 0xc0}},  // 1 bit: one repetition only, not 0xff
        {16, 0x3u << 14, {0, 1, 2, 3}, {0x00, 0x50, 0xa0, 0xf0}},
        {16, 0x7u << 13, {1, 2, 7}, {0x24, 0x48, 0xfc}},
        {16, 0xfu << 12, {1, 0xa, 0xf}, {0x11, 0xaa, 0xff}},
        {16, 0x1fu << 10, {1, 4, 0x1f}, {0x08, 0x21, 0xff}},
        {16, 0x3fu << 5, {0x0f, 0x10, 0x3f}, {0x3c, 0x41, 0xff}},
        {16, 0x3ffu, {0x3ff, 0x200, 0x3}, {0xff, 0x80, 0x00}},          // 10 bits: truncated
        {32, 0xfffu << 20, {0xfff, 0x0ff, 0x010}, {0xff, 0x0f, 0x01}},  // 12 bits
        {32, 0xffffffu, {0xffffff, 0x123456}, {0xff, 0x12}},            // 24 bits
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.bitCount << " bpp, red mask 0x" << std::hex << c.mask);
        const int width = static_cast<int>(c.values.size());
        std::vector<std::uint8_t> row;
        for (const std::uint32_t value : c.values) {
            std::uint32_t pixel = value << __builtin_ctz(c.mask);
            // Bits outside every mask must not leak into any channel.
            pixel |= ~c.mask & (c.bitCount == 16 ? 0xffffu : 0xffffffffu);
            for (int i = 0; i < c.bitCount / 8; ++i)
                row.push_back(static_cast<std::uint8_t>(pixel >> (8 * i)));
        }
        while (row.size() % 4 != 0) row.push_back(0);
        // Green and blue masks are zero: those channels read as 0.
        const Loaded loaded =
            LoadBytes(MakeBmp(width, 1, c.bitCount, BI_BITFIELDS, {c.mask, 0, 0}, row));
        ASSERT_TRUE(loaded.ok);
        ASSERT_EQ(loaded.pixels.size(), c.values.size());
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(loaded.pixels[x], c.expected[x] << 16) << "pixel " << x;
        }
    }
}

TEST_F(CraftedBmp, RleSkippedPixelsAreBlackNotIndexZero) {
    const std::vector<std::uint32_t> palette = {0x112233, 0xff0000, 0x00ff00};
    const std::vector<std::uint8_t> rle = {
        6, 1, 0, 0,              // bottom row: a run of 6 on a 4-wide row; the rest is dropped
        0, 2, 2, 0, 1, 2, 0, 0,  // middle row: move right by 2, one green, end of line
        1, 0, 0, 1,              // top row: one index-0 pixel, end of bitmap
    };
    const Loaded loaded = LoadBytes(MakeBmp(4, 3, 8, BI_RLE8, palette, rle));
    ASSERT_TRUE(loaded.ok);
    const std::vector<std::uint32_t> expected = {
        0x112233, 0,        0,        0,  //
        0,        0,        0x00ff00, 0,  //
        0xff0000, 0xff0000, 0xff0000, 0xff0000,
    };
    EXPECT_EQ(loaded.pixels, expected);
}

TEST_F(CraftedBmp, Rle4RunsAlternateTheirTwoIndicesFromWhereTheyStart) {
    const std::vector<std::uint32_t> palette = {0x112233, 0xff0000, 0x00ff00};
    const std::vector<std::uint8_t> rle = {
        5, 0x12, 0, 0,  // bottom row: 1 2 1 2 1, end of line
        2, 0x10,        // top row: 1 0
        4, 0x21,        // then 2 1 2, and one dropped past the row's end
        0, 1,           // end of bitmap
    };
    const Loaded loaded = LoadBytes(MakeBmp(5, 2, 4, BI_RLE4, palette, rle));
    ASSERT_TRUE(loaded.ok);
    const std::vector<std::uint32_t> expected = {
        0xff0000, 0x112233, 0x00ff00, 0xff0000, 0x00ff00,  //
        0xff0000, 0x00ff00, 0xff0000, 0x00ff00, 0xff0000,
    };
    EXPECT_EQ(loaded.pixels, expected);
}

// A run-length file cut at any byte decodes as if zero bytes followed: the code it ends in is
// completed with zeros (a run of index 0, a literal's missing indices 0, a move of 0) and then only
// ends of lines follow. (In a small file: the system's loader reads on past the end, and past the
// end of the last page of the file it reads whatever memory lies there.)
TEST_F(CraftedBmp, RunLengthDataCutShortDecodesAsIfZerosFollowed) {
    const std::vector<std::uint32_t> palette = {0x112233, 0xff0000, 0x00ff00, 0x0000ff};
    const std::vector<std::uint8_t> rle8 = {
        3, 1, 0, 4, 2, 3, 1, 2, 0, 0,  // a run of 3, a literal of 4 (padded), end of line
        0, 2, 1, 0, 2, 3, 0, 0,        // move right 1, a run of 2, end of line
        0, 3, 3, 2, 1, 0, 5, 2, 0, 1,  // a literal of 3 with its pad, a run of 5, end of bitmap
    };
    const std::vector<std::uint8_t> rle4 = {3, 0x12, 0, 4, 0x31, 0x23, 0, 0, 2, 0x30, 0, 1};
    for (const bool four : {false, true}) {
        const std::vector<std::uint8_t>& codes = four ? rle4 : rle8;
        for (std::size_t cut = 1; cut < codes.size(); ++cut) {
            SCOPED_TRACE(::testing::Message() << (four ? "RLE4" : "RLE8") << ", cut after " << cut);
            // The headers are those of the whole file, as in a file cut while it was copied.
            std::vector<std::uint8_t> file =
                MakeBmp(8, 3, four ? 4 : 8, four ? BI_RLE4 : BI_RLE8, palette, codes);
            file.resize(file.size() - codes.size() + cut);
            const Loaded cutShort = LoadBytes(file);
            file.resize(file.size() + 16, 0);
            const Loaded padded = LoadBytes(file);
            ASSERT_TRUE(padded.ok && cutShort.ok);
            EXPECT_EQ(cutShort.pixels, padded.pixels);
        }
    }
}

// The header's image size is the length of run-length codes: the loader reads none past it (with
// 0, none at all), and the runs and literals drawn since a row began or the cursor last moved show
// only once an end of line, a move or the end of the bitmap follows them inside that length; the
// rest is black. Measured under Wine at every length of these codes, the same for x86, x64 and
// ARM64; the cases are the lengths where the picture changes.
TEST_F(CraftedBmp, RunLengthCodesEndAtTheHeadersLength) {
    const std::vector<std::uint8_t> codes = {
        2, 1, 0, 2, 1, 0, 1, 2, 0, 0,  // bottom row: two red, a move right by 1, one green
        0, 3, 3, 1, 2, 0, 0, 1,        // top row: blue, red, green (a literal), end of bitmap
    };
    const auto eightBits = [&codes](std::uint32_t length) {
        std::vector<std::uint8_t> file =
            MakeBmp(4, 2, 8, BI_RLE8, {0x808080, 0xff0000, 0x00ff00, 0x0000ff}, codes);
        for (int i = 0; i < 4; ++i) file[34 + i] = static_cast<std::uint8_t>(length >> (8 * i));
        return file;
    };
    // Four rows of four (RLE4), red, green, blue and yellow from the bottom: 16 bytes of codes.
    const auto fourRows = [](std::uint32_t length) {
        return fixtures::FourRunLengthRows(true, length, false);
    };
    constexpr std::uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff;
    constexpr std::uint32_t kYellow = 0xffff00;
    const std::vector<std::uint32_t> firstRun = {0, 0, 0, 0, kRed, kRed, 0, 0};
    const std::vector<std::uint32_t> bottomRow = {0, 0, 0, 0, kRed, kRed, 0, kGreen};
    const std::vector<std::uint32_t> whole = {kBlue, kRed, kGreen, 0, kRed, kRed, 0, kGreen};
    const std::vector<std::uint32_t> red(4, kRed), green(4, kGreen), blue(4, kBlue),
        yellow(4, kYellow), black(4, 0);
    const auto rows = [](std::initializer_list<std::vector<std::uint32_t>> top) {
        std::vector<std::uint32_t> pixels;
        for (const std::vector<std::uint32_t>& row : top) {
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
        return pixels;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::vector<std::uint32_t> expected;  // top row first
    };
    const Case cases[] = {
        {"no codes", eightBits(0), std::vector<std::uint32_t>(8, 0)},
        {"a run with nothing after it", eightBits(2), std::vector<std::uint32_t>(8, 0)},
        {"the move's second byte cut off", eightBits(3), std::vector<std::uint32_t>(8, 0)},
        {"the move shows the run before it, its steps cut off", eightBits(4), firstRun},
        {"the run after the move, nothing after it", eightBits(8), firstRun},
        {"the end of line shows it", eightBits(10), bottomRow},
        {"a literal, nothing after it", eightBits(16), bottomRow},
        {"the end of bitmap's second byte cut off", eightBits(17), bottomRow},
        {"all the codes", eightBits(18), whole},
        {"a length past the file's end, which the codes do not reach", eightBits(0xffffffffu),
         whole},
        {"RLE4, no codes", fourRows(0), rows({black, black, black, black})},
        {"RLE4, the second row without its end of line", fourRows(6),
         rows({black, black, black, red})},
        {"RLE4, half the codes", fourRows(8), rows({black, black, green, red})},
        {"RLE4, all the codes", fourRows(16), rows({yellow, blue, green, red})},
    };
    for (const Case& c : cases) {
        const Loaded loaded = LoadBytes(c.file);
        ASSERT_TRUE(loaded.ok) << c.what;
        EXPECT_EQ(loaded.pixels, c.expected) << c.what;
    }
}

TEST_F(CraftedBmp, PixelDataCutShortReadsAsIndexZero) {
    const std::vector<std::uint32_t> palette = {0x123456, 0xff0000, 0x0000ff};
    const Loaded loaded = LoadBytes(MakeBmp(4, 2, 8, BI_RGB, palette, {1, 2}));  // 2 of 8 bytes
    ASSERT_TRUE(loaded.ok);
    const std::vector<std::uint32_t> expected = {
        0x123456, 0x123456, 0x123456, 0x123456,  // top row: entirely missing
        0xff0000, 0x0000ff, 0x123456, 0x123456,  // bottom row: cut after two pixels
    };
    EXPECT_EQ(loaded.pixels, expected);
}

// A pixel offset of 14, the first byte of the info header, reads as one of 0: the pixels right
// after the colour table (the true picture), as the Windows loaders read it. Any other offset is
// taken as it stands.
TEST_F(CraftedBmp, APixelOffsetAtTheInfoHeaderReadsAfterTheTable) {
    const std::vector<std::uint32_t> palette = {0x112233, 0xff0000};
    struct Case {
        const char* what;
        int bitCount;
        std::vector<std::uint32_t> table;
        std::vector<std::uint8_t> rows;  // bottom row first, each padded to 4 bytes
    };
    const Case cases[] = {
        {"1 bpp", 1, palette, {0x80, 0, 0, 0, 0x40, 0, 0, 0}},
        {"8 bpp", 8, palette, {1, 0, 0, 0, 0, 1, 0, 0}},
        {"24 bpp",
         24,
         {},
         {0x33, 0x22, 0x11, 0, 0, 0xff, 0, 0, 0, 0, 0xff, 0x33, 0x22, 0x11, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> file = MakeBmp(2, 2, c.bitCount, BI_RGB, c.table, c.rows);
        const Loaded truePicture = LoadBytes(file);
        ASSERT_TRUE(truePicture.ok);
        std::vector<std::uint8_t> atInfoHeader = file;
        atInfoHeader[10] = 14;
        atInfoHeader[11] = atInfoHeader[12] = atInfoHeader[13] = 0;
        const Loaded loaded = LoadBytes(atInfoHeader);
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.pixels, truePicture.pixels);
    }
}

TEST_F(CraftedBmp, MalformedHeadersAreRefused) {
    const std::vector<std::uint8_t> valid =
        MakeBmp(2, 2, 24, BI_RGB, {}, std::vector<std::uint8_t>(16, 0x80));
    std::vector<std::uint8_t> cutInHeader(valid.begin(), valid.begin() + 30);
    std::vector<std::uint8_t> noSignature = valid;
    noSignature[0] = 'X';
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool realLoaderRefuses;
    };
    const Case cases[] = {
        // The real loader reads the missing header bytes as zeros and loads this; refusing a
        // file whose header is not whole is our choice.
        {"cut inside the info header", cutInHeader, false},
        {"no BM signature", noSignature, true},
        {"3000000x2000000 claimed by a tiny file",
         MakeBmp(3000000, 2000000, 24, BI_RGB, {}, {1, 2, 3}), true},
        {"empty file", {}, true},
    };
    ASSERT_TRUE(LoadBytes(valid).ok) << "the unmodified file loads";
    for (const Case& c : cases) {
        if (kRealLoader && !c.realLoaderRefuses) continue;
        EXPECT_FALSE(LoadBytes(c.bytes).ok) << c.what;
    }
}

}  // namespace
