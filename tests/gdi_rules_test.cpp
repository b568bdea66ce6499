// How GDI treats device contexts, bitmaps, pens, brushes and regions, as far as the plug-in relies
// on it. The same checks run against the real GDI under Wine and against our Linux layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "platform/win32.h"

namespace {

constexpr std::uint32_t kMarker = 0xFF111111;
constexpr COLORREF kPenColor = RGB(255, 0, 0);
constexpr COLORREF kBrushColor = RGB(0, 255, 0);
constexpr std::uint32_t kPenPixel = 0x00FF0000;
constexpr std::uint32_t kBrushPixel = 0x0000FF00;

class MemoryDc {
  public:
    MemoryDc() : dc_(CreateCompatibleDC(nullptr)) {}
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    ~MemoryDc() {
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    HDC get() const { return dc_; }

  private:
    HDC dc_;
};

BITMAP Describe(HGDIOBJ bitmap) {
    BITMAP description = {};
    EXPECT_EQ(GetObjectW(bitmap, sizeof(description), &description), int(sizeof(BITMAP)));
    return description;
}

std::unique_ptr<Canvas> MarkedCanvas(int width, int height, bool bottomUp = false) {
    auto canvas = Canvas::Create(width, height, bottomUp);
    if (canvas != nullptr) canvas->Fill(kMarker);
    return canvas;
}

// A 1 bpp bitmap of `width` x 1 whose first `ones` pixels are set, made as GDI makes monochrome
// bitmaps: compatible with a memory DC that still holds its default bitmap.
HBITMAP MonoRow(HDC monoDc, int width, int ones) {
    const HBITMAP bitmap = CreateCompatibleBitmap(monoDc, width, 1);
    const HGDIOBJ old = SelectObject(monoDc, bitmap);
    const HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    const HGDIOBJ oldPen = SelectObject(monoDc, white);
    if (ones > 1) Rectangle(monoDc, 0, 0, ones, 1);
    SelectObject(monoDc, oldPen);
    DeleteObject(white);
    SelectObject(monoDc, old);
    return bitmap;
}

TEST(GdiRules, NewMemoryDcHoldsTheSharedMonochromeStockBitmap) {
    MemoryDc first;
    MemoryDc second;
    const HGDIOBJ stock = GetCurrentObject(first.get(), OBJ_BITMAP);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(GetCurrentObject(second.get(), OBJ_BITMAP), stock) << "one stock bitmap for all";
    const BITMAP description = Describe(stock);
    EXPECT_EQ(description.bmWidth, 1);
    EXPECT_EQ(description.bmHeight, 1);
    EXPECT_EQ(description.bmBitsPixel, 1);
    EXPECT_EQ(description.bmWidthBytes, 2) << "device bitmap rows are padded to 16 bits";
    EXPECT_EQ(description.bmBits, nullptr);
    EXPECT_EQ(GetObjectType(first.get()), DWORD(OBJ_MEMDC));
    EXPECT_EQ(DeleteObject(stock), TRUE) << "deleting the stock bitmap succeeds";
    EXPECT_EQ(GetObjectType(stock), DWORD(OBJ_BITMAP)) << "and leaves it in place";
    EXPECT_EQ(GetCurrentObject(first.get(), OBJ_BITMAP), stock);
}

TEST(GdiRules, NewMemoryDcHasBlackTextWhiteBackgroundBlackPenWhiteBrush96Dpi) {
    MemoryDc dc;
    EXPECT_EQ(SetTextColor(dc.get(), RGB(1, 2, 3)), COLORREF(0x000000));
    EXPECT_EQ(SetBkColor(dc.get(), RGB(1, 2, 3)), COLORREF(0xFFFFFF));
    EXPECT_EQ(GetObjectType(GetCurrentObject(dc.get(), OBJ_PEN)), DWORD(OBJ_PEN));
    EXPECT_EQ(GetObjectType(GetCurrentObject(dc.get(), OBJ_BRUSH)), DWORD(OBJ_BRUSH));
    EXPECT_EQ(GetDeviceCaps(dc.get(), LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc.get(), LOGPIXELSY), 96);
    auto canvas = MarkedCanvas(4, 4);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(GetDeviceCaps(canvas->dc(), LOGPIXELSY), 96) << "also with a 32 bpp DIB selected";
    // The default pen and brush draw black and white.
    EXPECT_EQ(Rectangle(canvas->dc(), 0, 0, 3, 3), TRUE);
    EXPECT_EQ(canvas->Pixel(0, 0), 0x00000000u);
    EXPECT_EQ(canvas->Pixel(1, 1), 0x00FFFFFFu);
}

TEST(GdiRules, SelectObjectReturnsTheReplacedObjectAndRefusesABitmapSelectedElsewhere) {
    MemoryDc dc;
    MemoryDc other;
    const HGDIOBJ stock = GetCurrentObject(dc.get(), OBJ_BITMAP);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc.get(), 4, 4);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(SelectObject(dc.get(), bitmap), stock);
    EXPECT_EQ(SelectObject(other.get(), bitmap), nullptr) << "a bitmap lives in one DC at a time";
    EXPECT_EQ(GetCurrentObject(other.get(), OBJ_BITMAP), stock) << "the refused DC keeps its own";
    EXPECT_EQ(SelectObject(dc.get(), stock), bitmap);
    EXPECT_EQ(SelectObject(other.get(), bitmap), stock) << "free again once deselected";
    SelectObject(other.get(), stock);

    const HPEN pen = CreatePen(PS_SOLID, 1, kPenColor);
    const HGDIOBJ defaultPen = SelectObject(dc.get(), pen);
    EXPECT_EQ(GetObjectType(defaultPen), DWORD(OBJ_PEN));
    EXPECT_EQ(SelectObject(dc.get(), defaultPen), pen);
    const HBRUSH brush = CreateSolidBrush(kBrushColor);
    const HGDIOBJ defaultBrush = SelectObject(dc.get(), brush);
    EXPECT_EQ(GetObjectType(defaultBrush), DWORD(OBJ_BRUSH));
    EXPECT_EQ(SelectObject(dc.get(), defaultBrush), brush);
    EXPECT_EQ(DeleteObject(pen), TRUE);
    EXPECT_EQ(DeleteObject(brush), TRUE);
    EXPECT_EQ(DeleteObject(bitmap), TRUE);
}

TEST(GdiRules, DeletingASelectedBitmapOrPenWaitsUntilItIsDeselected) {
    MemoryDc dc;
    const HGDIOBJ stock = GetCurrentObject(dc.get(), OBJ_BITMAP);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc.get(), 3, 2);
    const HPEN pen = CreatePen(PS_SOLID, 1, kPenColor);
    SelectObject(dc.get(), bitmap);
    const HGDIOBJ defaultPen = SelectObject(dc.get(), pen);
    EXPECT_EQ(DeleteObject(bitmap), TRUE);
    EXPECT_EQ(DeleteObject(pen), TRUE);
    EXPECT_EQ(GetObjectType(bitmap), DWORD(OBJ_BITMAP)) << "still alive while selected";
    EXPECT_EQ(Describe(bitmap).bmWidth, 3);
    EXPECT_EQ(GetObjectType(pen), DWORD(OBJ_PEN));
    SelectObject(dc.get(), stock);
    SelectObject(dc.get(), defaultPen);
    EXPECT_EQ(GetObjectType(bitmap), 0u) << "gone once deselected";
    EXPECT_EQ(GetObjectType(pen), 0u);

    const HDC doomed = CreateCompatibleDC(nullptr);
    const HBITMAP second = CreateCompatibleBitmap(doomed, 2, 2);
    SelectObject(doomed, second);
    EXPECT_EQ(DeleteObject(second), TRUE);
    EXPECT_EQ(DeleteDC(doomed), TRUE);
    EXPECT_EQ(GetObjectType(second), 0u) << "a pending deletion completes with DeleteDC";
}

TEST(GdiRules, DeleteDcLeavesTheSelectedBitmapAlive) {
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 5, 4);
    SelectObject(dc, bitmap);
    EXPECT_EQ(DeleteDC(dc), TRUE);
    EXPECT_EQ(GetObjectType(bitmap), DWORD(OBJ_BITMAP));
    EXPECT_EQ(Describe(bitmap).bmHeight, 4);
    MemoryDc other;
    EXPECT_NE(SelectObject(other.get(), bitmap), nullptr) << "selectable into another DC";
    SelectObject(other.get(), GetCurrentObject(MemoryDc().get(), OBJ_BITMAP));
    EXPECT_EQ(DeleteObject(bitmap), TRUE);
    EXPECT_EQ(GetObjectType(bitmap), 0u);
}

TEST(GdiRules, GetObjectDescribesADibSectionWithPositiveHeight) {
    for (const bool bottomUp : {false, true}) {
        auto canvas = MarkedCanvas(7, 6, bottomUp);
        ASSERT_NE(canvas, nullptr);
        const BITMAP description = Describe(canvas->bitmap());
        EXPECT_EQ(description.bmWidth, 7);
        EXPECT_EQ(description.bmHeight, 6) << "bottomUp " << bottomUp;
        EXPECT_EQ(description.bmWidthBytes, 28);
        EXPECT_EQ(description.bmBitsPixel, 32);
        EXPECT_EQ(description.bmPlanes, 1);
        EXPECT_NE(description.bmBits, nullptr);
        BITMAP unused = {};
        EXPECT_EQ(GetObjectW(canvas->bitmap(), 10, &unused), 0) << "buffer too short";
        EXPECT_EQ(GetObjectW(canvas->bitmap(), 0, nullptr), int(sizeof(BITMAP)));
        EXPECT_EQ(GetObjectW(canvas->bitmap(), 34, &unused), int(sizeof(BITMAP)));
    }
}

struct CompatibleCase {
    int width;
    int height;
    int expectWidth;  // 0: the stock bitmap; -1: no bitmap
    int expectHeight;
};

TEST(GdiRules, CreateCompatibleBitmapFromA32BppCanvas) {
    auto canvas = MarkedCanvas(4, 4);
    ASSERT_NE(canvas, nullptr);
    const HGDIOBJ stock = GetCurrentObject(MemoryDc().get(), OBJ_BITMAP);
    const CompatibleCase cases[] = {
        {10, 20, 10, 20},     {1, 1, 1, 1},           {65536, 1, 65536, 1},
        {1, 65536, 1, 65536}, {3, -4, 3, 4},          {8193, 8193, 8193, 8193},
        {0, 0, 0, 0},         {0, 5, 0, 0},           {5, 0, 0, 0},
        {0, -4, 0, 0},        {-4, 0, 0, 0},          {-1, 5, -1, -1},
        {-3, -4, -1, -1},     {16384, 16384, -1, -1}, {0x7fffffff, 1, -1, -1},
    };
    for (const CompatibleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const HBITMAP bitmap = CreateCompatibleBitmap(canvas->dc(), c.width, c.height);
        if (c.expectWidth < 0) {
            EXPECT_EQ(bitmap, nullptr);
            continue;
        }
        ASSERT_NE(bitmap, nullptr);
        if (c.expectWidth == 0) {
            EXPECT_EQ(bitmap, stock);
            continue;
        }
        const BITMAP description = Describe(bitmap);
        EXPECT_EQ(description.bmWidth, c.expectWidth);
        EXPECT_EQ(description.bmHeight, c.expectHeight);
        EXPECT_EQ(description.bmBitsPixel, 32);
        EXPECT_EQ(description.bmWidthBytes, 4 * c.expectWidth);
        EXPECT_EQ(DeleteObject(bitmap), TRUE);
    }
}

TEST(GdiRules, CreateCompatibleBitmapBesideTheStockBitmapIsMonochrome) {
    MemoryDc dc;
    const HBITMAP bitmap = CreateCompatibleBitmap(dc.get(), 10, 20);
    ASSERT_NE(bitmap, nullptr);
    const BITMAP description = Describe(bitmap);
    EXPECT_EQ(description.bmBitsPixel, 1);
    EXPECT_EQ(description.bmWidthBytes, 2);
    EXPECT_EQ(description.bmHeight, 20);
    DeleteObject(bitmap);
}

TEST(GdiRules, NewCompatibleBitmapsAreZeroFilled) {
    auto canvas = MarkedCanvas(6, 3);
    ASSERT_NE(canvas, nullptr);
    MemoryDc dc;
    MemoryDc monoHost;
    const HBITMAP colour = CreateCompatibleBitmap(canvas->dc(), 6, 3);
    const HBITMAP mono = CreateCompatibleBitmap(monoHost.get(), 6, 3);
    for (const HBITMAP bitmap : {colour, mono}) {
        canvas->Fill(kMarker);
        const HGDIOBJ old = SelectObject(dc.get(), bitmap);
        EXPECT_EQ(BitBlt(canvas->dc(), 0, 0, 6, 3, dc.get(), 0, 0, SRCCOPY), TRUE);
        SelectObject(dc.get(), old);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 6; ++x) {
                EXPECT_EQ(canvas->Pixel(x, y), 0u) << "at " << x << "," << y;
            }
        }
        DeleteObject(bitmap);
    }
}

TEST(GdiRules, StaleUnknownAndWrongTypeHandlesFail) {
    MemoryDc dc;
    const HGDIOBJ stock = GetCurrentObject(dc.get(), OBJ_BITMAP);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc.get(), 2, 2);
    ASSERT_EQ(DeleteObject(bitmap), TRUE);
    BITMAP description = {};
    const HGDIOBJ unknown = reinterpret_cast<HGDIOBJ>(std::uintptr_t{0x12345678});
    for (const HGDIOBJ bad : {static_cast<HGDIOBJ>(bitmap), unknown, HGDIOBJ()}) {
        EXPECT_EQ(GetObjectW(bad, sizeof(description), &description), 0);
        EXPECT_EQ(GetObjectType(bad), 0u);
        EXPECT_EQ(DeleteObject(bad), FALSE);
        EXPECT_EQ(SelectObject(dc.get(), bad), nullptr);
    }
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BITMAP), stock) << "the DC keeps its bitmap";
    const HPEN pen = CreatePen(PS_SOLID, 1, kPenColor);
    ASSERT_EQ(DeleteObject(pen), TRUE);
    EXPECT_EQ(SelectObject(dc.get(), pen), nullptr);
    RECT box = {};
    EXPECT_EQ(GetRgnBox(reinterpret_cast<HRGN>(stock), &box), ERROR) << "a bitmap is no region";

    const HDC dead = CreateCompatibleDC(nullptr);
    EXPECT_EQ(DeleteDC(dead), TRUE);
    EXPECT_EQ(DeleteDC(dead), FALSE);
    EXPECT_EQ(DeleteDC(nullptr), FALSE);
    EXPECT_EQ(SelectObject(dead, stock), nullptr);
    EXPECT_EQ(GetDeviceCaps(dead, LOGPIXELSY), 0);
    EXPECT_EQ(GetCurrentObject(dead, OBJ_BITMAP), nullptr);
    EXPECT_EQ(GetCurrentObject(nullptr, OBJ_BITMAP), nullptr);
    EXPECT_EQ(Rectangle(dead, 0, 0, 3, 3), FALSE);
}

struct RectangleCase {
    const char* name;
    RECT rect;
    // One string per row of an 8 x 6 canvas: '.' untouched, 'P' pen, 'B' brush.
    std::vector<std::string> pixels;
};

const std::vector<std::string> kUntouched = {"........", "........", "........",
                                             "........", "........", "........"};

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
    canvas.Fill(kMarker);
    const HPEN pen = CreatePen(PS_SOLID, 1, kPenColor);
    const HBRUSH brush = CreateSolidBrush(kBrushColor);
    const HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
    const HGDIOBJ oldBrush = SelectObject(canvas.dc(), brush);
    EXPECT_EQ(Rectangle(canvas.dc(), c.rect.left, c.rect.top, c.rect.right, c.rect.bottom), TRUE);
    SelectObject(canvas.dc(), oldPen);
    SelectObject(canvas.dc(), oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const char kind = c.pixels[y][x];
            const std::uint32_t expected = kind == 'P'   ? kPenPixel
                                           : kind == 'B' ? kBrushPixel
                                                         : kMarker;
            EXPECT_EQ(canvas.Pixel(x, y), expected) << c.name << " at " << x << "," << y;
        }
    }
}

TEST(GdiRules, RectanglePixelsBorderPenInsideBrushRightBottomExclusive) {
    for (const bool bottomUp : {false, true}) {
        auto canvas = MarkedCanvas(8, 6, bottomUp);
        ASSERT_NE(canvas, nullptr);
        for (const RectangleCase& c : kRectangleCases) CheckRectangle(*canvas, c);
    }
}

TEST(GdiRules, ClipRegionIsACopyReplacedOrRemovedWhole) {
    auto canvas = MarkedCanvas(8, 6);
    ASSERT_NE(canvas, nullptr);
    const HRGN region = CreateRectRgn(6, 5, 2, 2);
    RECT box = {};
    EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.right, 6);
    EXPECT_EQ(box.bottom, 5);
    EXPECT_EQ(SelectClipRgn(canvas->dc(), region), SIMPLEREGION);
    EXPECT_EQ(DeleteObject(region), TRUE);
    EXPECT_EQ(GetObjectType(region), 0u);
    EXPECT_EQ(SelectClipRgn(canvas->dc(), region), ERROR) << "a deleted region is refused";
    const HRGN copy = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(GetClipRgn(canvas->dc(), copy), 1);
    EXPECT_EQ(GetRgnBox(copy, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.bottom, 5);
    EXPECT_EQ(Rectangle(canvas->dc(), -1, -1, 9, 7), TRUE);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 5;
            EXPECT_EQ(canvas->Pixel(x, y), inside ? 0x00FFFFFFu : kMarker) << x << "," << y;
        }
    }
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
    const RECT emptyRects[] = {{3, 3, 3, 8}, {3, 3, 8, 3}, {0, 0, 0, 0}};
    for (const RECT& r : emptyRects) {
        const HRGN region = CreateRectRgn(r.left, r.top, r.right, r.bottom);
        RECT box = {9, 9, 9, 9};
        EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
        EXPECT_EQ(box.left | box.top | box.right | box.bottom, 0) << "the empty box";
        EXPECT_EQ(SelectClipRgn(canvas->dc(), region), NULLREGION);
        DeleteObject(region);
        EXPECT_EQ(Rectangle(canvas->dc(), 0, 0, 8, 6), TRUE);
        EXPECT_EQ(BitBlt(canvas->dc(), 0, 0, 8, 6, source->dc(), 0, 0, SRCCOPY), TRUE);
    }
    const HRGN outside = CreateRectRgn(20, 20, 30, 30);
    EXPECT_EQ(SelectClipRgn(canvas->dc(), outside), SIMPLEREGION);
    DeleteObject(outside);
    EXPECT_EQ(Rectangle(canvas->dc(), 0, 0, 8, 6), TRUE);
    EXPECT_EQ(BitBlt(canvas->dc(), 0, 0, 8, 6, source->dc(), 0, 0, SRCCOPY), TRUE);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas->Pixel(x, y), kMarker) << x << "," << y;
    }
    // A region reaching outside the bitmap clips to the part inside it.
    const HRGN tall = CreateRectRgn(-5, -5, 4, 100);
    SelectClipRgn(canvas->dc(), tall);
    DeleteObject(tall);
    EXPECT_EQ(Rectangle(canvas->dc(), -1, -1, 9, 7), TRUE);
    EXPECT_EQ(canvas->Pixel(3, 5), 0x00FFFFFFu);
    EXPECT_EQ(canvas->Pixel(4, 0), kMarker);
}

struct BlitCase {
    const char* name;
    int x, y, width, height, xSrc, ySrc;
    // The destination pixels expected to change, and where their source lies relative to them.
    RECT changed;
    int dx, dy;
};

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
    EXPECT_EQ(BitBlt(canvas->dc(), 0, 1, 3, 1, mono.get(), 0, 0, SRCCOPY), TRUE);
    EXPECT_EQ(canvas->Pixel(0, 1), kBrushPixel) << "a 1 bit takes the background colour";
    EXPECT_EQ(canvas->Pixel(1, 1), kBrushPixel);
    EXPECT_EQ(canvas->Pixel(2, 1), kPenPixel) << "a 0 bit takes the text colour";
    EXPECT_EQ(canvas->Pixel(3, 1), kMarker);
    SelectObject(mono.get(), GetCurrentObject(fresh.get(), OBJ_BITMAP));
    DeleteObject(row);
}

}  // namespace
