// The exception paths of a paint counted with the Linux layer's object counters, and a paint
// whose new off-screen bitmap cannot be made.
#include <gtest/gtest.h>

#include "support/throwing_previews.h"
#include "winlayer/testing.h"

namespace exception_paths {
namespace {

// Reads the layer's global counters around paints to show that a paint which fails midway leaves
// no GDI object behind. Each test takes one reading before the preview object exists and, where a
// paint fails with an exception, another after a first good paint, when the object already holds
// its off-screen bitmap. Later readings are compared with these. The preview lives in an inner
// block, so that its destructor has run before the last comparison.
constexpr DWORD kKinds[] = {OBJ_BITMAP, OBJ_PEN, OBJ_BRUSH, OBJ_REGION, OBJ_MEMDC};

// Objects alive per kind now, less those alive when the reading began.
class AliveSince {
  public:
    AliveSince() {
        for (std::size_t i = 0; i < kCount; ++i) start_[i] = WlObjectsAlive(kKinds[i]);
    }
    // The difference must be exactly 0, so an object deleted once too often fails here just as a
    // leaked one does.
    void ExpectNoMore(const char* when) const {
        for (std::size_t i = 0; i < kCount; ++i) {
            EXPECT_EQ(WlObjectsAlive(kKinds[i]) - start_[i], 0)
                << when << ": objects of kind " << kKinds[i];
        }
    }

  private:
    static constexpr std::size_t kCount = sizeof(kKinds) / sizeof(kKinds[0]);
    long start_[kCount] = {};
};

TEST(ExceptionInDrawPreview, LeavesNoObjectBehindOverTheObjectsLife) {
    const auto canvas = Canvas::Create(60, 80);
    ASSERT_NE(canvas, nullptr);
    const SettingsList list = {{WIDE("jobtype"), WIDE("print")}};
    // Read after the canvas is made, so the canvas's own objects belong to the baseline and may
    // outlive the preview.
    const AliveSince beforeAll;
    const long bitmapsBefore = WlObjectsCreated(OBJ_BITMAP);
    {
        FailingComposition preview;
        ASSERT_EQ(PVW_PaintImage(&preview, list.head(), canvas->dc()), 1);
        const AliveSince afterFirst;
        preview.fail = true;
        EXPECT_EQ(PVW_PaintImage(&preview, list.head(), canvas->dc()), 0);
        afterFirst.ExpectNoMore("after the failed paint: its bitmap replaced the previous one");
        preview.fail = false;
        EXPECT_EQ(PVW_PaintImage(&preview, list.head(), canvas->dc()), 1);
        afterFirst.ExpectNoMore("after the next paint");
    }
    // The paints are good, failed and good: the failed one makes its bitmap too, hence 3.
    EXPECT_EQ(WlObjectsCreated(OBJ_BITMAP) - bitmapsBefore, 3) << "one off-screen bitmap a paint";
    beforeAll.ExpectNoMore("after the object is gone");
}

TEST(ExceptionInDrawWatermarkImage, AfterTheLoadDeletesRegionPictureAndSourceDc) {
    const PictureFile picture;
    ASSERT_TRUE(picture.ok());
    const auto canvas = Canvas::Create(90, 120);
    ASSERT_NE(canvas, nullptr);
    const AliveSince beforeAll;
    {
        FailingSizeSetting preview;
        ASSERT_EQ(PVW_PaintImage(&preview, picture.list().head(), canvas->dc()), 1);
        const AliveSince afterFirst;
        const long regionsBefore = WlObjectsCreated(OBJ_REGION);
        const long dcsBefore = WlObjectsCreated(OBJ_MEMDC);
        const long bitmapsBefore = WlObjectsCreated(OBJ_BITMAP);
        preview.fail = true;
        EXPECT_EQ(PVW_PaintImage(&preview, picture.list().head(), canvas->dc()), 0);
        // The exception has to come while the clip is set, or the checks below would not exercise
        // its removal.
        EXPECT_EQ(preview.clipWhenFailing, 1);
        // The sheet's clip and the probe the subclass made; the source DC; the off-screen
        // bitmap and the picture: all made by this paint, and none left but the new off-screen
        // bitmap, which took the place of the previous one.
        EXPECT_EQ(WlObjectsCreated(OBJ_REGION) - regionsBefore, 2);
        EXPECT_EQ(WlObjectsCreated(OBJ_MEMDC) - dcsBefore, 1);
        EXPECT_EQ(WlObjectsCreated(OBJ_BITMAP) - bitmapsBefore, 2);
        // For bitmaps: 2 made, less the picture and the displaced off-screen bitmap, leaves 0.
        afterFirst.ExpectNoMore("after the failed paint");
        EXPECT_EQ(ClipOf(preview.MemoryDC()), 0);
    }
    beforeAll.ExpectNoMore("after the object is gone");
}

TEST(PaintWithoutANewBitmap, GoesOnWithThePreviousOne) {
    const auto canvas = Canvas::Create(60, 80);
    ASSERT_NE(canvas, nullptr);
    const SettingsList list = {{WIDE("jobtype"), WIDE("print")}};
    const AliveSince beforeAll;
    {
        FailingComposition preview;
        ASSERT_EQ(PVW_PaintImage(&preview, list.head(), canvas->dc()), 1);
        const Pixels painted = PixelsOf(*canvas);
        const HBITMAP previous = preview.Offscreen();
        const long bitmapsBefore = WlObjectsCreated(OBJ_BITMAP);

        // Overwrites the first paint's pixels, so that the final comparison can pass only if the
        // second paint copies to the canvas again.
        canvas->Fill(kMarker);
        WlFailNextCreations(OBJ_BITMAP, 1);
        EXPECT_EQ(PVW_PaintImage(&preview, list.head(), canvas->dc()), 1);
        // Clears a failure that was not used up, which would otherwise hit a later bitmap
        // creation.
        WlFailNextCreations(OBJ_BITMAP, 0);
        // An unchanged count also rules out a second attempt within the paint: only one creation
        // was set to fail, so a retry would have succeeded and been counted.
        EXPECT_EQ(WlObjectsCreated(OBJ_BITMAP), bitmapsBefore) << "the creation failed";
        EXPECT_EQ(preview.Offscreen(), previous) << "the previous bitmap stays the object's";
        EXPECT_EQ(GetObjectType(previous), DWORD(OBJ_BITMAP));
        EXPECT_EQ(GetCurrentObject(preview.MemoryDC(), OBJ_BITMAP), HGDIOBJ(previous));
        EXPECT_EQ(PixelsOf(*canvas), painted) << "a canvas of the same size gets the preview";
    }
    beforeAll.ExpectNoMore("after the object is gone");
}

}  // namespace
}  // namespace exception_paths
