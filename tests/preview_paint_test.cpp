// The preview object's painting frame on a real canvas: one memory DC for its life, a fresh
// off-screen bitmap of the canvas's size on every paint, one copy to the host.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/canvas.h"
#include "plugin/watermark_preview.h"

namespace {

// A canvas is filled with the marker, painted, and searched for pixels that still hold it; none
// left means that the copy reached every pixel. The marker's top byte is set, while the painted
// white reads back with a zero top byte, so the two cannot be confused. FramePreview opens the
// object's handles to the tests, which compare them between paints.
constexpr std::uint32_t kMarker = 0xFF111111;

class FramePreview : public WatermarkPreview {
  public:
    HDC MemoryDC() const { return memoryDC; }
    HBITMAP Offscreen() const { return offscreenBitmap; }
};

int CountMarked(const Canvas& canvas) {
    int marked = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) marked += canvas.Pixel(x, y) == kMarker ? 1 : 0;
    }
    return marked;
}

TEST(PreviewPaint, NullHostDcDoesNothing) {
    FramePreview preview;
    preview.Paint(nullptr);
    EXPECT_EQ(preview.MemoryDC(), nullptr);
    EXPECT_EQ(preview.Offscreen(), nullptr);
}

TEST(PreviewPaint, SecondPaintReusesTheMemoryDcAndFollowsTheCanvasSize) {
    auto small = Canvas::Create(100, 80);
    // This canvas is bottom-up and the small one is not, so the copy is tried with both row
    // orders.
    auto large = Canvas::Create(200, 160, true);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    small->Fill(kMarker);
    large->Fill(kMarker);
    FramePreview preview;

    preview.Paint(small->dc());
    const HDC memory = preview.MemoryDC();
    ASSERT_NE(memory, nullptr);
    const HBITMAP first = preview.Offscreen();
    ASSERT_NE(first, nullptr);
    // The bitmap stays selected after the paint. GDI does not delete a selected bitmap, so the
    // next paint has to select another one before the old one can go.
    EXPECT_EQ(GetCurrentObject(memory, OBJ_BITMAP), first);
    EXPECT_EQ(CountMarked(*small), 0) << "the copy covers the whole 100 x 80 canvas";

    preview.Paint(large->dc());
    EXPECT_EQ(preview.MemoryDC(), memory) << "made once, from the first host DC";
    BITMAP description = {};
    ASSERT_EQ(GetObjectW(preview.Offscreen(), sizeof(description), &description),
              int(sizeof(BITMAP)));
    EXPECT_EQ(description.bmWidth, 200);
    EXPECT_EQ(description.bmHeight, 160);
    EXPECT_EQ(GetObjectType(first), 0u) << "the displaced off-screen bitmap was deleted";
    EXPECT_EQ(CountMarked(*large), 0) << "the copy covers the whole 200 x 160 canvas";
    EXPECT_EQ(large->Pixel(0, 0), 0x00FFFFFFu) << "the canvas is white";
}

TEST(PreviewPaint, UnreadableHostCanvasCountsAsZeroAndPaintsNothing) {
    const HDC dead = CreateCompatibleDC(nullptr);
    ASSERT_NE(dead, nullptr);
    DeleteDC(dead);
    FramePreview preview;
    // The deleted handle is not null, so this gets past the case tested first and depends on how
    // the size is read.
    preview.Paint(dead);
    EXPECT_EQ(preview.Offscreen(), nullptr) << "a 0 x 0 canvas gets no off-screen bitmap";
}

}  // namespace
