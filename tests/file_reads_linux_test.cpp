// The layer's file calls where Linux differs from Windows: anything but a regular file is refused
// before it could block (a FIFO without a writer, a device that never ends), and a handle that is
// no open file's, a closed one or a GDI object's, makes every call fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/win32.h"
#include "support/bmp_fixtures.h"

namespace {

WString Wide(const std::string& path) { return WString(path.begin(), path.end()); }

HANDLE OpenForReading(const WString& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(FileReadsLinux, OnlyRegularFilesAreOpened) {
    const fixtures::TempDirectory directory;
    ASSERT_TRUE(directory.ok());
    const std::string fifo = (directory.path() / "fifo.bmp").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        EXPECT_EQ(OpenForReading(Wide(path)), INVALID_HANDLE_VALUE) << path;
    }
}

TEST(FileReadsLinux, AHandleOfNoOpenFileFails) {
    const fixtures::TempDirectory directory;
    ASSERT_TRUE(directory.ok());
    const std::string path = (directory.path() / "f.bmp").string();
    std::FILE* made = std::fopen(path.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    const HANDLE closed = OpenForReading(Wide(path));
    ASSERT_NE(closed, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(closed));
    const HPEN pen = CreatePen(PS_SOLID, 1, 0);
    for (const HANDLE bad : {closed, static_cast<HANDLE>(pen), INVALID_HANDLE_VALUE}) {
        LARGE_INTEGER size = {};
        char byte = 0;
        DWORD got = 0;
        EXPECT_FALSE(GetFileSizeEx(bad, &size));
        EXPECT_EQ(GetFileType(bad), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
        EXPECT_FALSE(ReadFile(bad, &byte, 1, &got, nullptr));
        EXPECT_FALSE(CloseHandle(bad));
    }
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN)) << "the pen lives on";
    DeleteObject(pen);
}

}  // namespace
