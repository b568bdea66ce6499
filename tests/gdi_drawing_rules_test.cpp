// How GDI draws: the Rectangle pixel rule, clip regions and plain block transfers. The same checks
// run against the real GDI under Wine and against our Linux layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "platform/win32.h"
#include "support/gdi_test_support.h"

namespace {

using namespace gdi_test;

// The checks draw on small canvases filled with a marker colour and then compare the pixels one by
// one, so a stray pixel counts as much as a missing one. Two tables drive most of them: one pairs
// a rectangle with a picture of the expected result, the other pairs a block transfer with the
// area it may change and the offset to its source. The clip tests select regions, draw across the
// whole canvas and look at which pixels kept the marker. Coordinates are half-open throughout:
// left and top belong to an area, right and bottom do not.
struct RectangleCase {
    const char* name;
    // Handed to Rectangle as it stands, so the corners may be swapped or lie off the canvas.
    RECT rect;
    // One string per row of an 8 x 6 canvas: '.' untouched, 'P' pen, 'B' brush.
    std::vector<std::string> pixels;
};

// Also the expected map for 1x1: a rectangle of a single pixel draws nothing, while 2x1 and 1x3
// are drawn wholly in pen.
const std::vector<std::string> kUntouched = {"........", "........", "........",
                                             "........", "........", "........"};

// Example: {2, 2, 5, 5} covers columns and rows 2 to 4, with the pen on 2 and 4 and the brush on
// the one pixel (3, 3). Swapped corners give the same picture. Clipping does not move the border:
// {-1, -1, 9, 7} has its pen at columns -1 and 8 and rows -1 and 6, all off the canvas, so only
// brush is seen.
const RectangleCase kRectangleCases[] = {
    {"zero width", {2, 2, 2, 5}, kUntouched},
    {"zero height", {2, 2, 5, 2}, kUntouched},
    {"1x1", {2, 2, 3, 3}, kUntouched},
    {"2x1", {2, 2, 4, 3}, {"........", "........", "..PP....", "........", "........", "........"}},
    {"1x3", {2, 2, 3, 5}, {"........", "........", "..P.....", "..P.....", "..P.....", "........"}},
    {"2x2", {2, 2, 4, 4}, {"........", "........", "..PP....", "..PP....", "........", "........"}},
    {"3x3", {2, 2, 5, 5}, {"........", "........", "..PPP...", "..PBP...", "..PPP...", "........"}},
    {"4x4", {1, 1, 5, 5}, {"........", ".PPPP...", ".PBBP...", ".PBBP...", ".PPPP...", "........"}},
    {"inverted",
     {5, 5, 2, 2},
     {"........", "........", "..PPP...", "..PBP...", "..PPP...", "........"}},
    {"half inverted",
     {5, 2, 2, 5},
     {"........", "........", "..PPP...", "..PBP...", "..PPP...", "........"}},
    {"top-left outside",
     {-2, -2, 3, 3},
     {"BBP.....", "BBP.....", "PPP.....", "........", "........", "........"}},
    {"border outside",
     {-1, -1, 9, 7},
     {"BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB"}},
    {"bottom-right corner",
     {7, 5, 10, 8},
     {"........", "........", "........", "........", "........", ".......P"}},
    {"wholly outside", {20, 20, 25, 25}, kUntouched},
};

// Draws the case with a red pen and a green brush and compares every pixel with the map.
void CheckRectangle(Canvas& canvas, const RectangleCase& c) {
    // One canvas serves all the cases, so the pixels of the case before must go first.
    canvas.Fill(kMarker);
    const HPEN pen = CreatePen(PS_SOLID, 1, kPenColor);
    const HBRUSH brush = CreateSolidBrush(kBrushColor);
    const HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
    const HGDIOBJ oldBrush = SelectObject(canvas.dc(), brush);
    EXPECT_EQ(Rectangle(canvas.dc(), c.rect.left, c.rect.top, c.rect.right, c.rect.bottom), TRUE);
    // Putting the old objects back first lets the deletions below take effect at once instead of
    // waiting for deselection, and gives the next case the same starting state.
    SelectObject(canvas.dc(), oldPen);
    SelectObject(canvas.dc(), oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // The map is indexed by row first, and its size must match the canvas, since the loops
            // run over the canvas and not over the map.
            const char kind = c.pixels[y][x];
            const std::uint32_t expected = kind == 'P'   ? kPenPixel
                                           : kind == 'B' ? kBrushPixel
                                                         : kMarker;
            EXPECT_EQ(canvas.Pixel(x, y), expected) << c.name << " at " << x << "," << y;
        }
    }
}

TEST(GdiRules, RectanglePixelsBorderPenInsideBrushRightBottomExclusive) {
    // The same maps must hold for both row orders of the bitmap.
    for (const bool bottomUp : {false, true}) {
        auto canvas = MarkedCanvas(8, 6, bottomUp);
        ASSERT_NE(canvas, nullptr);
        for (const RectangleCase& c : kRectangleCases) CheckRectangle(*canvas, c);
    }
}

TEST(GdiRules, ClipRegionIsACopyReplacedOrRemovedWhole) {
    auto canvas = MarkedCanvas(8, 6);
    ASSERT_NE(canvas, nullptr);
    // The corners come in the wrong order on purpose: (6, 5) and (2, 2) are sorted into left 2,
    // top 2, right 6, bottom 5.
    const HRGN region = CreateRectRgn(6, 5, 2, 2);
    RECT box = {};
    EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.right, 6);
    EXPECT_EQ(box.bottom, 5);
    EXPECT_EQ(SelectClipRgn(canvas->dc(), region), SIMPLEREGION);
    // The context clips with its own copy, so the caller may delete the region straight away; the
    // box read back further down is still 2 to 6 by 2 to 5.
    EXPECT_EQ(DeleteObject(region), TRUE);
    EXPECT_EQ(GetObjectType(region), 0u);
    // A refused region also leaves the earlier clip in force, as the next calls show.
    EXPECT_EQ(SelectClipRgn(canvas->dc(), region), ERROR) << "a deleted region is refused";
    // GetClipRgn writes into a region that already exists, so one is made here; its own box is
    // overwritten.
    const HRGN copy = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(GetClipRgn(canvas->dc(), copy), 1);
    EXPECT_EQ(GetRgnBox(copy, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.bottom, 5);
    // The border falls just outside the canvas, so whatever the clip lets through is the white of
    // the default brush.
    EXPECT_EQ(Rectangle(canvas->dc(), -1, -1, 9, 7), TRUE);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Columns 2 to 5 and rows 2 to 4, which makes 12 of the 48 pixels.
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 5;
            EXPECT_EQ(canvas->Pixel(x, y), inside ? 0x00FFFFFFu : kMarker) << x << "," << y;
        }
    }
    // A null region removes the clip, after which GetClipRgn answers 0 instead of 1.
    EXPECT_EQ(SelectClipRgn(canvas->dc(), nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(canvas->dc(), copy), 0);
    EXPECT_EQ(Rectangle(canvas->dc(), -1, -1, 9, 7), TRUE);
    EXPECT_EQ(canvas->Pixel(0, 0), 0x00FFFFFFu) << "no clip: drawing everywhere again";
    DeleteObject(copy);
}

TEST(GdiRules, EmptyOrOutsideClipRegionClipsEverything) {
    auto canvas = MarkedCanvas(8, 6);
    auto source = MarkedCanvas(8, 6);
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(source, nullptr);
    source->Fill(0x00123456);
    // No width, no height, and neither: none of them encloses a pixel.
    const RECT emptyRects[] = {{3, 3, 3, 8}, {3, 3, 8, 3}, {0, 0, 0, 0}};
    for (const RECT& r : emptyRects) {
        const HRGN region = CreateRectRgn(r.left, r.top, r.right, r.bottom);
        // Starts at nines so that the zeros checked below must have been written by the call. The
        // region made from {3, 3, 3, 8} reports 0, 0, 0, 0 and not its own corners.
        RECT box = {9, 9, 9, 9};
        EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
        EXPECT_EQ(box.left | box.top | box.right | box.bottom, 0) << "the empty box";
        // An empty region is still a clip and lets nothing through, unlike a null one. Drawing
        // under it reports success all the same.
        EXPECT_EQ(SelectClipRgn(canvas->dc(), region), NULLREGION);
        DeleteObject(region);
        EXPECT_EQ(Rectangle(canvas->dc(), 0, 0, 8, 6), TRUE);
        EXPECT_EQ(BitBlt(canvas->dc(), 0, 0, 8, 6, source->dc(), 0, 0, SRCCOPY), TRUE);
    }
    const HRGN outside = CreateRectRgn(20, 20, 30, 30);
    // The result describes the shape of the region, not what is left of it on the bitmap, so it is
    // SIMPLEREGION here too.
    EXPECT_EQ(SelectClipRgn(canvas->dc(), outside), SIMPLEREGION);
    DeleteObject(outside);
    EXPECT_EQ(Rectangle(canvas->dc(), 0, 0, 8, 6), TRUE);
    EXPECT_EQ(BitBlt(canvas->dc(), 0, 0, 8, 6, source->dc(), 0, 0, SRCCOPY), TRUE);
    // Checked once for all four clips: the canvas is not refilled in between, so a pixel drawn
    // under an earlier one would still show.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas->Pixel(x, y), kMarker) << x << "," << y;
    }
    // A region reaching outside the bitmap clips to the part inside it.
    const HRGN tall = CreateRectRgn(-5, -5, 4, 100);
    SelectClipRgn(canvas->dc(), tall);
    DeleteObject(tall);
    EXPECT_EQ(Rectangle(canvas->dc(), -1, -1, 9, 7), TRUE);
    // The region covers columns 0 to 3 over the full height, so the bottom row is reached at
    // column 3 and column 4 stays untouched.
    EXPECT_EQ(canvas->Pixel(3, 5), 0x00FFFFFFu);
    EXPECT_EQ(canvas->Pixel(4, 0), kMarker);
}

struct BlitCase {
    const char* name;
    int x, y, width, height, xSrc, ySrc;
    // The destination pixels expected to change, and where their source lies relative to them.
    RECT changed;
    // Destination pixel (x, y) takes source pixel (x + dx, y + dy). Where anything changes, dx is
    // xSrc - x and dy is ySrc - y, for negative sizes as well.
    int dx, dy;
};

// Example: "beyond the source" starts at (1, 1) in a 4 x 3 source, so 3 x 2 pixels remain of the 6
// x 6 asked for, landing on columns 3 to 5 and rows 2 to 3. A negative width counts leftwards and
// includes the starting column: 5 with -3 covers columns 3 to 5, filled from source columns 1 to 3
// in their usual order.
const BlitCase kBlitCases[] = {
    {"whole source", 1, 1, 4, 3, 0, 0, {1, 1, 5, 4}, -1, -1},
    {"source part", 0, 0, 2, 2, 2, 1, {0, 0, 2, 2}, 2, 1},
    {"beyond the source", 3, 2, 6, 6, 1, 1, {3, 2, 6, 4}, -2, -1},
    {"source origin outside", 2, 2, 4, 3, -1, -1, {3, 3, 6, 5}, -3, -3},
    {"beyond the destination", 6, 4, 4, 3, 0, 0, {6, 4, 8, 6}, -6, -4},
    {"destination origin outside", -2, -1, 4, 3, 0, 0, {0, 0, 2, 2}, 2, 1},
    {"negative width", 5, 1, -3, 2, 3, 0, {3, 1, 6, 3}, -2, -1},
    {"negative both", 5, 4, -3, -2, 3, 2, {3, 3, 6, 5}, -2, -2},
    {"zero width", 1, 1, 0, 3, 0, 0, {0, 0, 0, 0}, 0, 0},
};

// Each pixel carries its own position, so a copy shifted by one shows up; (3, 2) gives 0xAB000302.
// The top byte is set to prove that the fourth byte is copied too.
std::uint32_t SourcePixel(int x, int y) {
    return 0xAB000000u | static_cast<std::uint32_t>(x << 8 | y);
}

TEST(GdiRules, BitBltCopiesAll32BitsClippedToBothBitmapsWithoutMirroring) {
    auto source = MarkedCanvas(4, 3);
    auto canvas = MarkedCanvas(8, 6, true);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(canvas, nullptr);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) source->SetPixel(x, y, SourcePixel(x, y));
    }
    for (const BlitCase& c : kBlitCases) {
        canvas->Fill(kMarker);
        EXPECT_EQ(BitBlt(canvas->dc(), c.x, c.y, c.width, c.height, source->dc(), c.xSrc, c.ySrc,
                         SRCCOPY),
                  TRUE)
            << c.name;
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool changed = x >= c.changed.left && x < c.changed.right &&
                                     y >= c.changed.top && y < c.changed.bottom;
                // The source formula is used only inside the changed area, where the offset leads
                // back into the 4 x 3 source.
                const std::uint32_t expected = changed ? SourcePixel(x + c.dx, y + c.dy) : kMarker;
                EXPECT_EQ(canvas->Pixel(x, y), expected) << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(GdiRules, BitBltFromMonochromeUsesTheDestinationTextAndBackgroundColours) {
    auto canvas = MarkedCanvas(4, 2);
    ASSERT_NE(canvas, nullptr);
    MemoryDc fresh;
    // The stock bitmap has one pixel, 0: only that pixel is copied, in the text colour.
    EXPECT_EQ(BitBlt(canvas->dc(), 0, 0, 2, 1, fresh.get(), 0, 0, SRCCOPY), TRUE);
    EXPECT_EQ(canvas->Pixel(0, 0), 0x00000000u);
    EXPECT_EQ(canvas->Pixel(1, 0), kMarker);

    MemoryDc mono;
    const HBITMAP row = MonoRow(mono.get(), 3, 2);
    SelectObject(mono.get(), row);
    SetTextColor(mono.get(), RGB(0, 0, 255));  // the source's colours play no part
    SetBkColor(mono.get(), RGB(0, 0, 255));
    SetTextColor(canvas->dc(), kPenColor);
    SetBkColor(canvas->dc(), kBrushColor);
    // Row 1 is used because the first transfer wrote to row 0, and a width of 3 leaves column 3 as
    // a check on the edge.
    EXPECT_EQ(BitBlt(canvas->dc(), 0, 1, 3, 1, mono.get(), 0, 0, SRCCOPY), TRUE);
    EXPECT_EQ(canvas->Pixel(0, 1), kBrushPixel) << "a 1 bit takes the background colour";
    EXPECT_EQ(canvas->Pixel(1, 1), kBrushPixel);
    EXPECT_EQ(canvas->Pixel(2, 1), kPenPixel) << "a 0 bit takes the text colour";
    EXPECT_EQ(canvas->Pixel(3, 1), kMarker);
    // The row must leave its context before it can be deleted. Its predecessor was not kept, but
    // fresh holds the same shared stock bitmap.
    SelectObject(mono.get(), GetCurrentObject(fresh.get(), OBJ_BITMAP));
    DeleteObject(row);
}

}  // namespace
