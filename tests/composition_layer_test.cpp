// DrawFilledRect (render/drawing.cpp) when the Linux layer's failure seam refuses its pen or
// its brush.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/canvas.h"
#include "platform/win32.h"
#include "render/drawing.h"
#include "support/object_counts_linux.h"
#include "winlayer/testing.h"

namespace {

using object_counts::Counts;

constexpr std::uint32_t kMarker = 0xFF111111;

TEST(Composition, PenOrBrushFailureInDrawFilledRectSkipsTheRectangleAndLeaksNothing) {
    auto canvas = Canvas::Create(8, 6);
    ASSERT_NE(canvas, nullptr);
    const RECT rect = {1, 1, 7, 5};
    const COLORREF fill = RGB(0, 255, 0);
    const COLORREF outline = RGB(255, 0, 0);
    for (const DWORD failing : {DWORD(OBJ_PEN), DWORD(OBJ_BRUSH)}) {
        canvas->Fill(kMarker);
        const Counts counts;
        WlFailNextCreations(failing, 1);
        render::DrawFilledRect(canvas->dc(), rect, fill, outline, 1, PS_SOLID);
        EXPECT_EQ(canvas->Pixel(1, 1), kMarker) << "kind " << failing;
        EXPECT_EQ(canvas->Pixel(3, 3), kMarker) << "kind " << failing;
        EXPECT_EQ(counts.Created(OBJ_PEN) + counts.Created(OBJ_BRUSH), 1) << "the other one";
        counts.ExpectNothingAlive();
        render::DrawFilledRect(canvas->dc(), rect, fill, outline, 1, PS_SOLID);
        EXPECT_EQ(canvas->Pixel(1, 1), 0x00FF0000u);
        EXPECT_EQ(canvas->Pixel(3, 3), 0x0000FF00u);
        EXPECT_EQ(GetObjectType(GetCurrentObject(canvas->dc(), OBJ_PEN)), DWORD(OBJ_PEN))
            << "the DC is left with a live pen";
    }
}

}  // namespace
