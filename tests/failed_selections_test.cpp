// What a failed selection into a device context leaves of a paint, on every target: Linux through
// the layer's seam, Windows by the test program's imports of the real GDI's functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/canvas.h"
#include "host/tests/gdi_object_count.h"
#include "platform/win32.h"
#include "support/bmp_fixtures.h"
#include "support/canvas_pixels.h"
#include "support/failed_selections.h"
#include "support/settings_list.h"
#include "watermark_preview_plugin.h"

namespace {

// A paint with one selection failing (each bitmap selection and each clip selection of the paint
// in turn, for a single picture and a tiled one): the request ends, and what it leaves is only
// what the object keeps: nothing once the object is released; the host's canvas is not drawn
// from the shared stock bitmap when the memory device context refused the new off-screen bitmap;
// and the object's next paint is a clean paint, whatever clip the failed one left.
TEST(FailedSelection, LeavesTheNextPaintExact) {
    constexpr std::uint32_t kMarker = 0x00A51234;
    constexpr int kWidth = 60;
    constexpr int kHeight = 80;
    const fixtures::TempDirectory directory;
    ASSERT_TRUE(directory.ok());
    const std::filesystem::path picture = directory.path() / "picture.bmp";
    ASSERT_TRUE(fixtures::WriteBmp24(
        picture, 7, 5, [](int x, int y) { return fixtures::FramedGradient(7, 5, x, y); }));
    const WString path = fixtures::ToWide(picture);
    const auto settingsFor = [&path](bool tiled) {
        SettingsList settings{{WIDE("documentsize_x"), WIDE("21000")},
                              {WIDE("documentsize_y"), WIDE("29700")},
                              {WIDE("piw_filepath"), path.c_str()},
                              {WIDE("piw_size"), WIDE("3000")}};
        if (tiled) settings.Add(WIDE("piw_repeat"), WIDE("on"));
        return settings;
    };
    const std::unique_ptr<Canvas> first = Canvas::Create(kWidth, kHeight);
    const std::unique_ptr<Canvas> next = Canvas::Create(kWidth, kHeight);
    ASSERT_TRUE(first && next);
    for (const bool tiled : {false, true}) {
        const SettingsList settings = settingsFor(tiled);
        void* clean = PVW_CreateObject();
        next->Fill(kMarker);
        ASSERT_EQ(PVW_PaintImage(clean, settings.head(), next->dc()), 1);
        PVW_ReleaseObject(clean);
        const std::vector<std::uint32_t> expected = PixelsOf(*next);
        for (const DWORD kind : {DWORD(OBJ_BITMAP), DWORD(OBJ_REGION)}) {
            for (int failing = 1; failing <= 12; ++failing) {
                SCOPED_TRACE(testing::Message() << (tiled ? "tiled" : "single") << ", "
                                                << (kind == OBJ_BITMAP ? "bitmap" : "clip")
                                                << " selection " << failing << " fails");
                const int objectsBefore = LiveGdiObjects();
                void* object = PVW_CreateObject();
                first->Fill(kMarker);
                ASSERT_TRUE(failed_selections::Fail(kind, failing, 1));
                PVW_PaintImage(object, settings.head(), first->dc());
                failed_selections::Fail(kind, 0, 0);
                if (kind == OBJ_BITMAP && failing == 1) {
                    EXPECT_EQ(PixelsOf(*first),
                              std::vector<std::uint32_t>(kWidth * kHeight, kMarker))
                        << "without an off-screen bitmap of its own nothing is drawn";
                }
                next->Fill(kMarker);
                EXPECT_EQ(PVW_PaintImage(object, settings.head(), next->dc()), 1);
                EXPECT_EQ(PixelsOf(*next), expected) << "the next paint";
                PVW_ReleaseObject(object);
                EXPECT_EQ(LiveGdiObjects(), objectsBefore) << "objects left after the release";
            }
        }
    }
}

}  // namespace
