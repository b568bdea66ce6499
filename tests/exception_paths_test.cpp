// Exceptions that end a paint inside the preview object: what the host's canvas, the object's
// off-screen bitmaps and the memory device context are left with. The objects are test
// subclasses handed to this program's own copy of the exports, so that their exceptions unwind
// through one module's frames only.
#include "support/throwing_previews.h"

namespace exception_paths {
namespace {

TEST(ExceptionInDrawPreview, LeavesTheCanvasKeepsTheNewBitmapAndDeletesThePrevious) {
    const auto canvas = Canvas::Create(60, 80);
    ASSERT_NE(canvas, nullptr);
    const SettingsList list = {{WIDE("jobtype"), WIDE("print")}};
    FailingComposition preview;
    ASSERT_EQ(PVW_PaintImage(&preview, list.head(), canvas->dc()), 1);
    const Pixels painted = PixelsOf(*canvas);
    const HBITMAP previous = preview.Offscreen();
    ASSERT_NE(previous, nullptr);

    canvas->Fill(kMarker);
    preview.fail = true;
    EXPECT_EQ(PVW_PaintImage(&preview, list.head(), canvas->dc()), 0);
    EXPECT_TRUE(HoldsOnlyMarker(*canvas)) << "nothing is copied to the host";
    const HBITMAP kept = preview.Offscreen();
    EXPECT_NE(kept, previous) << "the object owns the bitmap this paint made";
    EXPECT_EQ(GetObjectType(kept), DWORD(OBJ_BITMAP));
    EXPECT_EQ(GetCurrentObject(preview.MemoryDC(), OBJ_BITMAP), HGDIOBJ(kept))
        << "and it stays selected into the memory device context";
    EXPECT_EQ(GetObjectType(previous), 0u) << "the bitmap it displaced is deleted";

    // The composition happened before the failure: the kept bitmap holds the preview.
    const auto copy = Canvas::Create(60, 80);
    ASSERT_NE(copy, nullptr);
    BitBlt(copy->dc(), 0, 0, 60, 80, preview.MemoryDC(), 0, 0, SRCCOPY);
    EXPECT_EQ(PixelsOf(*copy), painted);

    preview.fail = false;
    canvas->Fill(kMarker);
    EXPECT_EQ(PVW_PaintImage(&preview, list.head(), canvas->dc()), 1);
    EXPECT_EQ(PixelsOf(*canvas), painted) << "the next request paints in full";
    EXPECT_EQ(GetObjectType(kept), 0u) << "the next paint deletes the bitmap that was kept";
}

TEST(ExceptionInDrawWatermarkImage, AfterTheLoadStillRemovesTheClip) {
    const PictureFile picture;
    ASSERT_TRUE(picture.ok());
    const auto canvas = Canvas::Create(90, 120);
    ASSERT_NE(canvas, nullptr);
    FailingSizeSetting preview;
    ASSERT_EQ(PVW_PaintImage(&preview, picture.list().head(), canvas->dc()), 1);
    const Pixels painted = PixelsOf(*canvas);

    canvas->Fill(kMarker);
    preview.fail = true;
    EXPECT_EQ(PVW_PaintImage(&preview, picture.list().head(), canvas->dc()), 0);
    EXPECT_EQ(preview.clipWhenFailing, 1) << "the size is read with the sheet's clip in place";
    EXPECT_EQ(ClipOf(preview.MemoryDC()), 0) << "the memory device context is left unclipped";
    EXPECT_TRUE(HoldsOnlyMarker(*canvas));

    preview.fail = false;
    EXPECT_EQ(PVW_PaintImage(&preview, picture.list().head(), canvas->dc()), 1);
    EXPECT_EQ(PixelsOf(*canvas), painted) << "the next request draws the picture again";
    EXPECT_EQ(ClipOf(preview.MemoryDC()), 0);
}

}  // namespace
}  // namespace exception_paths
