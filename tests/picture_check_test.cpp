// The check the plug-in makes before the system's loader, seen through a paint on every target: a
// file whose header places the pixels inside itself, or that ends inside its own headers, draws
// the sheet without the picture, as a missing file does, where the loaders would differ (for the
// first the 32-bit one reading the header's bytes as pixels, the 64-bit one faulting, the layer as
// the 32-bit one; for the second the Windows loaders drawing what they find, the layer nothing);
// run-length codes are drawn as far as the header's length of them reaches, and only where the
// loader would read inside the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "platform/win32.h"
#include "support/bmp_fixtures.h"
#include "support/canvas_pixels.h"
#include "support/golden_scenes.h"
#include "support/settings_list.h"
#include "watermark_preview_plugin.h"

namespace {

// The canvas painted with the picture at `size` (piw_size), centred.
std::vector<std::uint32_t> PaintWith(const WString& picture, const WCHAR* size = WIDE("5000")) {
    const SettingsList settings{{WIDE("documentsize_x"), WIDE("14800")},
                                {WIDE("documentsize_y"), WIDE("21000")},
                                {WIDE("piw_filepath"), picture.c_str()},
                                {WIDE("piw_size"), size}};
    void* object = PVW_CreateObject();
    int result = 0;
    const std::unique_ptr<Canvas> canvas =
        scenes::Paint(PVW_PaintImage, object, settings, 64, 90, false, &result);
    PVW_ReleaseObject(object);
    EXPECT_EQ(result, 1);
    return canvas == nullptr ? std::vector<std::uint32_t>() : PixelsOf(*canvas);
}

TEST(PictureCheck, PixelsInsideTheFileHeaderDrawTheSheetAlone) {
    const fixtures::TempDirectory directory;
    ASSERT_TRUE(directory.ok());
    const std::vector<std::uint8_t> whole =
        fixtures::MakeBmp(3, 3, 24, BI_RGB, {}, std::vector<std::uint8_t>(36, 0x40));
    const auto write = [&](const char* name, std::uint32_t offset) {
        std::vector<std::uint8_t> bytes = whole;
        for (int i = 0; i < 4; ++i) bytes[10 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
        const auto file = directory.path() / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return fixtures::ToWide(file);
    };
    const std::vector<std::uint32_t> without =
        PaintWith(fixtures::ToWide(directory.path() / "none.bmp"));
    ASSERT_FALSE(without.empty());
    ASSERT_NE(PaintWith(write("whole.bmp", 54)), without) << "the picture shows on this sheet";
    for (const std::uint32_t offset : {1u, 13u}) {
        EXPECT_EQ(PaintWith(write("inside.bmp", offset)), without) << "pixels at offset " << offset;
    }
}

TEST(PictureCheck, AFileEndingInsideItsHeadersDrawsTheSheetAlone) {
    const fixtures::TempDirectory directory;
    ASSERT_TRUE(directory.ok());
    const std::vector<std::uint8_t> whole =
        fixtures::MakeBmp(3, 3, 24, BI_RGB, {}, std::vector<std::uint8_t>(36, 0x40));
    const std::vector<std::uint32_t> without =
        PaintWith(fixtures::ToWide(directory.path() / "none.bmp"));
    ASSERT_FALSE(without.empty());
    // In the file header, before the info header's size, inside the info header, one byte short.
    for (const std::size_t length :
         {std::size_t{2}, std::size_t{17}, std::size_t{30}, std::size_t{53}}) {
        const auto file = directory.path() / ("cut-" + std::to_string(length) + ".bmp");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(whole.data()),
                   static_cast<std::streamsize>(length));
        EXPECT_EQ(PaintWith(fixtures::ToWide(file)), without) << "cut after " << length << " bytes";
    }
}

// Run-length codes are read no further than the header's length of them: a file whose length
// lies in it is drawn whatever its codes say, one whose length runs past its end only where its
// codes end inside it (otherwise the loader would read on past the file, as the one that faults
// does). A top-down one, which run-length data must not be, is drawn by no build.
TEST(PictureCheck, RunLengthFilesAreDrawnWhereTheLoaderReadsInsideThem) {
    // Drawn about 16 pixels a side on this sheet.
    const WCHAR* const kFourRowsSize = WIDE("100000");
    const fixtures::TempDirectory directory;
    ASSERT_TRUE(directory.ok());
    const auto paint = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        const auto file = directory.path() / name;
        EXPECT_TRUE(fixtures::WriteBytes(file, bytes)) << name;
        return PaintWith(fixtures::ToWide(file), kFourRowsSize);
    };
    const auto rows = [](std::uint32_t length, std::size_t codesInFile) {
        std::vector<std::uint8_t> bytes = fixtures::FourRunLengthRows(false, length, false);
        bytes.resize(bytes.size() - fixtures::kFourRowsCodes + codesInFile);
        return bytes;
    };
    const std::uint32_t whole = fixtures::kFourRowsCodes;
    const std::vector<std::uint32_t> without =
        PaintWith(fixtures::ToWide(directory.path() / "none.bmp"), kFourRowsSize);
    ASSERT_FALSE(without.empty());
    const std::vector<std::uint32_t> all = paint("whole.bmp", rows(whole, whole));
    const std::vector<std::uint32_t> lower = paint("half.bmp", rows(whole / 2, whole));
    ASSERT_NE(all, without) << "the picture shows on this sheet";
    EXPECT_NE(lower, all) << "the codes past the length are not drawn";
    EXPECT_NE(lower, without);
    EXPECT_EQ(paint("half_of_half.bmp", rows(whole / 2, whole / 2)), lower)
        << "the file ends where the length does";
    EXPECT_EQ(paint("unbounded.bmp", rows(0xffffffffu, whole)), all)
        << "the codes end before the file does";
    EXPECT_EQ(paint("cut.bmp", rows(whole, whole / 2)), without)
        << "the length and the codes run past the file's end";
    EXPECT_EQ(paint("top_down.bmp", fixtures::FourRunLengthRows(false, whole, true)), without);
}

}  // namespace
