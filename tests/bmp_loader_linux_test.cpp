// LoadImageW on Linux: how a path becomes a file, and which files are never read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "platform/win32.h"
#include "winlayer/testing.h"

namespace {

namespace fs = std::filesystem;

// A 1x1 24 bpp picture of one red pixel.
const std::uint8_t kRedPixel[] = {
    'B', 'M', 58,   0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                           // file header
    40,  0,   0,    0, 1, 0, 0, 0, 1, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0,  // info header
    0,   0,   0,    0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0,              // ...
    0,   0,   0xff, 0,                                                          // B G R, padding
};

class LoadImagePath : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("bmp_loader_linux_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // Writes the red pixel under a raw (UTF-8 or not) file name in the temporary directory.
    std::string WritePicture(const std::string& name) {
        const std::string path = dir_.string() + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(kRedPixel), sizeof kRedPixel);
        return path;
    }
    WString Wide(const std::string& ascii) const { return WString(ascii.begin(), ascii.end()); }
    HANDLE Load(const WString& path, UINT type = IMAGE_BITMAP, int size = 0,
                UINT flags = LR_LOADFROMFILE) {
        return LoadImageW(nullptr, path.c_str(), type, size, size, flags);
    }
    fs::path dir_;
};

TEST_F(LoadImagePath, OnlyRegularFilesAreRead) {
    const std::string fifo = dir_.string() + "/fifo.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string directory = dir_.string() + "/directory.bmp";
    fs::create_directory(directory);
    // A FIFO with no writer would block an ordinary open or read for ever; /dev/zero never ends.
    for (const std::string& path : {fifo, directory, std::string("/dev/zero")}) {
        EXPECT_EQ(Load(Wide(path)), nullptr) << path;
    }
    HANDLE picture = Load(Wide(WritePicture("regular.bmp")));
    EXPECT_NE(picture, nullptr) << "the same call loads a regular file";
    DeleteObject(picture);
}

TEST_F(LoadImagePath, UnpairedSurrogatesNameNoFile) {
    // Files under the names a lenient conversion of a lone U+D800 would produce.
    WritePicture("lone\xed\xa0\x80.bmp");
    WritePicture("lone\xef\xbf\xbd.bmp");
    const WString prefix = Wide(dir_.string() + "/lone");
    for (const WString& bad :
         {prefix + WCHAR(0xd800) + Wide(".bmp"), prefix + WCHAR(0xdc00) + Wide(".bmp"),
          prefix + WCHAR(0xd800) + WCHAR(0xd800) + Wide(".bmp")}) {
        EXPECT_EQ(Load(bad), nullptr);
    }
    // Well-formed UTF-16 reaches the file of the same name in UTF-8: U+00E9 and U+1F600.
    WritePicture("caf\xc3\xa9-\xf0\x9f\x98\x80.bmp");
    HANDLE picture = Load(Wide(dir_.string() + "/caf") + WCHAR(0xe9) + Wide("-") + WCHAR(0xd83d) +
                          WCHAR(0xde00) + Wide(".bmp"));
    ASSERT_NE(picture, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(picture, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_TRUE(DeleteObject(picture));
}

TEST_F(LoadImagePath, OnlyAFileBitmapAtItsOwnSizeIsLoaded) {
    const WString path = Wide(WritePicture("valid.bmp"));
    struct Case {
        const char* what;
        UINT type;
        int size;
        UINT flags;
    };
    const Case cases[] = {
        {"an icon", 1, 0, LR_LOADFROMFILE},
        {"a resource", IMAGE_BITMAP, 0, 0},
        {"a scaled bitmap", IMAGE_BITMAP, 16, LR_LOADFROMFILE},
        {"a DIB section", IMAGE_BITMAP, 0, LR_LOADFROMFILE | 0x2000u},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(path, c.type, c.size, c.flags), nullptr) << c.what;
    EXPECT_EQ(LoadImageW(reinterpret_cast<HINSTANCE>(this), path.c_str(), IMAGE_BITMAP, 0, 0,
                         LR_LOADFROMFILE),
              nullptr)
        << "from a module";
    EXPECT_EQ(Load(WString()), nullptr) << "an empty path";
    HANDLE picture = Load(path);
    EXPECT_NE(picture, nullptr) << "the plain call loads it";
    DeleteObject(picture);
}

// A picture the loader reads in several bands of rows, which are about 64 KiB each: the row
// sizes below do not divide that, so band and 64 KiB boundaries fall inside rows. The pixels
// start after a gap of bytes that must not be read as pixels, and the file ends inside a row.
struct BandedFile {
    const char* what;
    int bitCount;  // 8 (a table whose index 0 is not black) or 24
    int width;
    int height;            // negative: top-down
    std::size_t cutInRow;  // the file ends this many bytes into the row at 3/4 of the picture
};

std::vector<std::uint8_t> MakeBandedFile(const BandedFile& f, std::size_t* dataOffset) {
    const std::size_t rows = static_cast<std::size_t>(f.height < 0 ? -f.height : f.height);
    const std::size_t stride = (static_cast<std::size_t>(f.width) * f.bitCount + 31) / 32 * 4;
    const std::size_t table = f.bitCount == 8 ? 256 * 4 : 0, gap = 777;
    *dataOffset = 14 + 40 + table + gap;
    std::vector<std::uint8_t> file(*dataOffset + rows * stride, 0xee);
    auto put32 = [&file](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(10, static_cast<std::uint32_t>(*dataOffset));
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(f.width));
    put32(22, static_cast<std::uint32_t>(f.height));
    put32(26, 1u | static_cast<std::uint32_t>(f.bitCount) << 16);  // planes, bit count
    for (std::size_t at = 30; at < 54; at += 4) put32(at, 0);      // BI_RGB, sizes, counts
    for (std::uint32_t i = 0; i * 4 < table; ++i) put32(54 + i * 4, 0x405060u + i * 0x010203u);
    for (std::size_t i = *dataOffset; i < file.size(); ++i) {
        file[i] =
            static_cast<std::uint8_t>((i - *dataOffset) * 7 + (i - *dataOffset) / stride * 13);
    }
    file.resize(*dataOffset + rows * 3 / 4 * stride + f.cutInRow);
    return file;
}

// What the Windows loader makes of the file, byte by byte: bytes past its end read as zeros, so
// the cut row's tail and the rows after it are index 0's colour (8 bpp) or black (24 bpp).
std::uint32_t ExpectedPixel(const BandedFile& f, const std::vector<std::uint8_t>& file,
                            std::size_t dataOffset, int x, int y) {
    const int rows = f.height < 0 ? -f.height : f.height;
    const std::size_t stride = (static_cast<std::size_t>(f.width) * f.bitCount + 31) / 32 * 4;
    const std::size_t row = static_cast<std::size_t>(f.height < 0 ? y : rows - 1 - y);
    const std::size_t at = dataOffset + row * stride + static_cast<std::size_t>(x) * f.bitCount / 8;
    auto byte = [&file](std::size_t i) -> std::uint32_t { return i < file.size() ? file[i] : 0; };
    if (f.bitCount == 8)
        return (0x405060u + byte(at) * 0x010203u) & 0xffffffu;  // reserved byte dropped
    return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16;
}

// Loads the file through LoadImageW and compares every pixel with what its bytes say.
void ExpectDecodesAsItsBytesSay(const std::string& dir, const BandedFile& f,
                                const std::string& kernel) {
    std::size_t dataOffset = 0;
    const std::vector<std::uint8_t> bytes = MakeBandedFile(f, &dataOffset);
    const std::string path = dir + "/banded.bmp";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const WString wide(path.begin(), path.end());
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageW(nullptr, wide.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(bitmap, nullptr) << f.what << kernel;
    const int height = f.height < 0 ? -f.height : f.height;
    auto canvas = Canvas::Create(f.width, height);
    ASSERT_NE(canvas, nullptr);
    canvas->Fill(0x5a5a5a5au);  // a pixel the blit leaves alone shows
    HDC source = CreateCompatibleDC(canvas->dc());
    HGDIOBJ old = SelectObject(source, bitmap);
    EXPECT_TRUE(BitBlt(canvas->dc(), 0, 0, f.width, height, source, 0, 0, SRCCOPY));
    SelectObject(source, old);
    DeleteDC(source);
    EXPECT_TRUE(DeleteObject(bitmap));
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            const std::uint32_t expected = ExpectedPixel(f, bytes, dataOffset, x, y);
            if (canvas->Pixel(x, y) == expected || ++wrong > 3) continue;
            ADD_FAILURE() << f.what << kernel << ": pixel (" << x << ", " << y << ") is "
                          << std::hex << canvas->Pixel(x, y) << ", expected " << expected;
        }
    }
    EXPECT_EQ(wrong, 0) << f.what << kernel << ": pixels that differ";
}

TEST_F(LoadImagePath, AFileReadInBandsDecodesAsItsBytesSay) {
    const BandedFile files[] = {
        {"8 bpp, bottom-up, cut mid-row", 8, 1001, 300, 333},
        {"24 bpp, top-down, cut mid-pixel", 24, 999, -120, 3 * 500 + 1},
    };
    for (const BandedFile& f : files) ExpectDecodesAsItsBytesSay(dir_.string(), f, "");
}

// 24 bpp rows have a portable loop and shuffle kernels that take 16 or 32 pixels a step; every
// kernel this CPU runs must make the same pixels at every width's remainder, in rows that end
// exactly at a 4-byte boundary and rows with padding, up to a file cut inside a row.
TEST_F(LoadImagePath, EveryRowKernelMakesTheSamePixelsAtEveryWidth) {
    struct RestoreFastest {
        ~RestoreFastest() { WlAllowBmpRowKernels(2); }
    } restore;
    const char* const names[] = {"portable", "SSSE3", "AVX2"};
    for (int kernel = 0; kernel <= 2; ++kernel) {
        if (!WlAllowBmpRowKernels(kernel)) {
            std::printf("[ note     ] this CPU has no %s kernel; it is not tested\n",
                        names[kernel]);
            continue;
        }
        const std::string which = std::string(", ") + names[kernel] + " kernel";
        for (int width : {1, 2, 3, 4, 5, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 100}) {
            const std::string what = "24 bpp, " + std::to_string(width) + " wide";
            const int height = width % 2 == 0 ? 9 : -9;  // both row orders
            const BandedFile f = {what.c_str(), 24, width, height,
                                  static_cast<std::size_t>(width) * 3 / 2};
            ExpectDecodesAsItsBytesSay(dir_.string(), f, which);
        }
    }
}

}  // namespace
