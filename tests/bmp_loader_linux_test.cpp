// LoadImageW on Linux: how a path becomes a file, and which files are never read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32.h"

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

}  // namespace
