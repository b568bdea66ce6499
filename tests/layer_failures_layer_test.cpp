// The layer's handlers for a full memory and a failing disk, reached through its failure seam
// (WlFailNextAllocations, WlFailNextFileReads): each call returns its failure value, leaves no
// object behind, and the same call succeeds once the seam is spent. The sanitizer run's leak check
// sees any memory these paths would leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "platform/win32.h"
#include "support/bmp_fixtures.h"
#include "support/canvas_pixels.h"
#include "support/golden_scenes.h"
#include "support/object_counts_linux.h"
#include "support/settings_list.h"
#include "watermark_preview_plugin.h"
#include "winlayer/testing.h"

namespace {

// The seams, disarmed however a test ends.
class SeamGuard {
  public:
    SeamGuard() = default;
    SeamGuard(const SeamGuard&) = delete;
    SeamGuard& operator=(const SeamGuard&) = delete;
    ~SeamGuard() {
        WlFailNextAllocations(0);
        WlFailNextFileReads(0);
    }
};

class LayerFailures : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        picture_ = dir_.path() / "picture.bmp";
        ASSERT_TRUE(fixtures::WriteBmp24(
            picture_, 7, 5, [](int x, int y) { return fixtures::FramedGradient(7, 5, x, y); }));
        path_ = fixtures::ToWide(picture_);
    }
    HANDLE Load() const {
        return LoadImageW(nullptr, path_.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    }

    fixtures::TempDirectory dir_;
    std::filesystem::path picture_;
    WString path_;
    SeamGuard seams_;
};

// A call that makes an object, or null, with the next `failures` allocations failing from just
// before the call; the object, if any, is deleted by the test.
struct Making {
    const char* name;
    std::function<HGDIOBJ(int failures)> make;
};

void DeleteMade(HGDIOBJ made) {
    if (GetObjectType(made) == OBJ_MEMDC) {
        DeleteDC(static_cast<HDC>(made));
    } else {
        DeleteObject(made);
    }
}

TEST_F(LayerFailures, EveryCallThatAllocatesReturnsNullWhenMemoryRunsOut) {
    const std::vector<Making> calls = {
        {"CreateCompatibleDC",
         [](int failures) {
             WlFailNextAllocations(failures);
             return static_cast<HGDIOBJ>(CreateCompatibleDC(nullptr));
         }},
        {"CreatePen",
         [](int failures) {
             WlFailNextAllocations(failures);
             return static_cast<HGDIOBJ>(CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
         }},
        {"CreateSolidBrush",
         [](int failures) {
             WlFailNextAllocations(failures);
             return static_cast<HGDIOBJ>(CreateSolidBrush(RGB(1, 2, 3)));
         }},
        {"CreateRectRgn",
         [](int failures) {
             WlFailNextAllocations(failures);
             return static_cast<HGDIOBJ>(CreateRectRgn(0, 0, 2, 2));
         }},
        {"CreateCompatibleBitmap",
         [](int failures) {
             const HDC dc = CreateCompatibleDC(nullptr);
             WlFailNextAllocations(failures);
             const HBITMAP made = CreateCompatibleBitmap(dc, 3, 3);
             DeleteDC(dc);
             return static_cast<HGDIOBJ>(made);
         }},
        {"CreateDIBSection",
         [](int failures) {
             BITMAPINFO info = fixtures::TopDown32BitInfo(3, 3);
             void* bits = &info;
             WlFailNextAllocations(failures);
             const HBITMAP made =
                 CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
             EXPECT_EQ(made == nullptr, bits == nullptr) << "the bits exist only with the bitmap";
             return static_cast<HGDIOBJ>(made);
         }},
        // The picture's pixels are the reader's allocation: the load fails before any bitmap.
        {"LoadImageW",
         [this](int failures) {
             WlFailNextAllocations(failures);
             return static_cast<HGDIOBJ>(Load());
         }},
    };
    for (const Making& call : calls) {
        const object_counts::Counts counts;
        EXPECT_EQ(call.make(1), nullptr) << call.name;
        WlFailNextAllocations(0);
        counts.ExpectNothingAlive();
        const HGDIOBJ made = call.make(0);
        EXPECT_NE(made, nullptr) << call.name << " works again once memory is back";
        DeleteMade(made);
        counts.ExpectNothingAlive();
    }
}

TEST_F(LayerFailures, LoadImageFailsWhenTheFileCannotBeRead) {
    const object_counts::Counts counts;
    WlFailNextFileReads(1);
    EXPECT_EQ(Load(), nullptr);
    counts.ExpectNothingAlive();
    WlFailNextFileReads(0);
    const HANDLE loaded = Load();
    ASSERT_NE(loaded, nullptr) << "the same file loads once reads work";
    DeleteObject(loaded);
    counts.ExpectNothingAlive();
}

// The plug-in's check before the loader reads the picture's headers; when that read fails, the
// file is refused as one the check could not clear, and the paint is the one without a picture.
// The file is cut short: the loader, given it, would draw the missing rows as black.
TEST_F(LayerFailures, APictureTheCheckCannotReadIsKeptFromTheLoader) {
    const auto write = [this](const char* name, std::size_t keep) {
        std::vector<std::uint8_t> bytes =
            fixtures::MakeBmp(31, 29, 24, BI_RGB, {}, std::vector<std::uint8_t>(96 * 29, 0xC0));
        bytes.resize(std::min(keep, bytes.size()));
        const std::filesystem::path file = dir_.path() / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return fixtures::ToWide(file);
    };
    const WString whole = write("whole.bmp", SIZE_MAX);
    const WString cut = write("cut.bmp", (54 + 96 * 29) / 2);
    const WString missing = fixtures::ToWide(dir_.path() / "missing.bmp");
    const auto paint = [](const WString& picture, int failingReads) {
        const SettingsList settings{{WIDE("documentsize_x"), WIDE("21000")},
                                    {WIDE("documentsize_y"), WIDE("29700")},
                                    {WIDE("piw_filepath"), picture.c_str()},
                                    {WIDE("piw_size"), WIDE("1000")}};
        void* object = PVW_CreateObject();
        int result = 0;
        WlFailNextFileReads(failingReads);
        const std::unique_ptr<Canvas> canvas =
            scenes::Paint(PVW_PaintImage, object, settings, 60, 80, false, &result);
        WlFailNextFileReads(0);
        PVW_ReleaseObject(object);
        EXPECT_EQ(result, 1);
        return canvas == nullptr ? std::vector<std::uint32_t>() : PixelsOf(*canvas);
    };
    const std::vector<std::uint32_t> without = paint(missing, 0);
    ASSERT_FALSE(without.empty());
    ASSERT_NE(paint(whole, 0), without) << "a whole picture shows on this sheet";
    EXPECT_EQ(paint(cut, 0), without) << "the check refuses a cut-short file by its headers";
    EXPECT_EQ(paint(cut, 1), without) << "a check that cannot read the file refuses it";
}

// Stretching a bitmap onto itself reads from a copy of its pixels; without memory for it the
// call fails and leaves the pixels alone.
TEST_F(LayerFailures, StretchBltOntoItselfFailsAndLeavesThePixelsWhenItsCopyCannotBeMade) {
    const object_counts::Counts counts;
    {
        const auto canvas = Canvas::Create(16, 12);
        ASSERT_NE(canvas, nullptr);
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 16; ++x) canvas->SetPixel(x, y, 0x00010203u * (x + 16 * y));
        }
        const std::vector<std::uint32_t> before = PixelsOf(*canvas);
        WlFailNextAllocations(1);
        EXPECT_EQ(StretchBlt(canvas->dc(), 0, 0, 8, 6, canvas->dc(), 0, 0, 16, 12, SRCCOPY), FALSE);
        WlFailNextAllocations(0);
        EXPECT_EQ(PixelsOf(*canvas), before);
        EXPECT_EQ(StretchBlt(canvas->dc(), 0, 0, 8, 6, canvas->dc(), 0, 0, 16, 12, SRCCOPY), TRUE);
        EXPECT_NE(PixelsOf(*canvas), before) << "the same call draws once memory is back";
    }
    counts.ExpectNothingAlive();
}

}  // namespace
