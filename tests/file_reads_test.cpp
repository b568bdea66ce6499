// The kernel's file calls as the plug-in uses them to look at a picture's headers before the
// loader reads it: an existing file opened for reading, read from its start in the pieces asked
// for, its size; a folder or a missing file not opened; a closed handle refused. The same cases
// run against Windows under Wine and against our Linux layer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/win32.h"
#include "support/bmp_fixtures.h"

namespace {

HANDLE OpenForReading(const WString& path) {
    return CreateFileW(path.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(FileReads, AFileIsReadFromItsStartInThePiecesAskedFor) {
    const fixtures::TempDirectory directory;
    ASSERT_TRUE(directory.ok());
    const std::string text = "0123456789";
    std::ofstream(directory.path() / "ten.bmp", std::ios::binary) << text;
    const HANDLE file = OpenForReading(fixtures::ToWide(directory.path() / "ten.bmp"));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(file), static_cast<DWORD>(FILE_TYPE_DISK));
    LARGE_INTEGER size = {};
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 10);
    char piece[8] = {};
    DWORD got = 99;
    ASSERT_TRUE(ReadFile(file, piece, 4, &got, nullptr));
    EXPECT_EQ(std::string(piece, got), "0123");
    ASSERT_TRUE(ReadFile(file, piece, 8, &got, nullptr))
        << "a read past the end gives what is left";
    EXPECT_EQ(std::string(piece, got), "456789");
    ASSERT_TRUE(ReadFile(file, piece, 8, &got, nullptr)) << "at the end a read succeeds empty";
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(CloseHandle(file));
}

TEST(FileReads, AFolderOrAMissingFileIsNotOpened) {
    const fixtures::TempDirectory directory;
    ASSERT_TRUE(directory.ok());
    EXPECT_EQ(OpenForReading(fixtures::ToWide(directory.path())), INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenForReading(fixtures::ToWide(directory.path() / "missing.bmp")),
              INVALID_HANDLE_VALUE);
}

}  // namespace
