// How GDI treats device contexts, bitmaps and handles, as far as the plug-in relies
// on it. The same checks run against the real GDI under Wine and against our Linux layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "platform/win32.h"
#include "support/gdi_test_support.h"

namespace {

using namespace gdi_test;

// The tests pass handles through creation, selection and deletion and check what each call returns
// and what the handle still refers to afterwards. The fixed point is the stock bitmap that fresh
// memory contexts share: it shows that a context is back in its first state, and selecting it is
// how a test frees its own bitmap. Order matters, because deleting a selected object succeeds at
// once but takes effect only when the object is deselected or its context goes. Later tests cover
// the sizes and formats of compatible bitmaps, their zeroed contents, and calls on handles that
// are dead, made up or of the wrong type.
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
    // The setters return the colour they replace, so setting an arbitrary one is a way to read the
    // default.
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
    // The rectangle covers pixels 0 to 2 each way, so (0, 0) is border and (1, 1) is its only
    // inner pixel.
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
    // Null means refused, and nothing is deselected in either context.
    EXPECT_EQ(SelectObject(other.get(), bitmap), nullptr) << "a bitmap lives in one DC at a time";
    EXPECT_EQ(GetCurrentObject(other.get(), OBJ_BITMAP), stock) << "the refused DC keeps its own";
    EXPECT_EQ(SelectObject(dc.get(), stock), bitmap);
    EXPECT_EQ(SelectObject(other.get(), bitmap), stock) << "free again once deselected";
    // Frees the bitmap again, so that its deletion at the end is not left pending.
    SelectObject(other.get(), stock);

    const HPEN pen = CreatePen(PS_SOLID, 1, kPenColor);
    // The type of the object decides which one is replaced: selecting a pen returns the former pen
    // and leaves bitmap and brush alone.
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
    // TRUE here only means that the deletion is accepted; the handle goes on working until
    // something else is selected in its place.
    EXPECT_EQ(DeleteObject(bitmap), TRUE);
    EXPECT_EQ(DeleteObject(pen), TRUE);
    EXPECT_EQ(GetObjectType(bitmap), DWORD(OBJ_BITMAP)) << "still alive while selected";
    EXPECT_EQ(Describe(bitmap).bmWidth, 3);
    EXPECT_EQ(GetObjectType(pen), DWORD(OBJ_PEN));
    // Selecting the defaults is what carries out the two pending deletions.
    SelectObject(dc.get(), stock);
    SelectObject(dc.get(), defaultPen);
    EXPECT_EQ(GetObjectType(bitmap), 0u) << "gone once deselected";
    EXPECT_EQ(GetObjectType(pen), 0u);

    // Made without the MemoryDc wrapper because the test ends this context itself, with the bitmap
    // still selected.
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
    // Deleting a context only releases its bitmap; without an earlier DeleteObject the bitmap
    // lives on and still needs one.
    EXPECT_EQ(GetObjectType(bitmap), DWORD(OBJ_BITMAP));
    EXPECT_EQ(Describe(bitmap).bmHeight, 4);
    MemoryDc other;
    EXPECT_NE(SelectObject(other.get(), bitmap), nullptr) << "selectable into another DC";
    // The temporary context serves only to get the stock bitmap's handle, which stays valid after
    // it. Selecting it frees the bitmap for the deletion below.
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
        // 7 pixels of 4 bytes each; rows of 32 bpp are already a multiple of 4 bytes and need no
        // padding.
        EXPECT_EQ(description.bmWidthBytes, 28);
        EXPECT_EQ(description.bmBitsPixel, 32);
        EXPECT_EQ(description.bmPlanes, 1);
        EXPECT_NE(description.bmBits, nullptr);
        BITMAP unused = {};
        EXPECT_EQ(GetObjectW(canvas->bitmap(), 10, &unused), 0) << "buffer too short";
        // Without a buffer the call returns the size it would need.
        EXPECT_EQ(GetObjectW(canvas->bitmap(), 0, nullptr), int(sizeof(BITMAP)));
        // 34 bytes are more than a BITMAP but fewer than a DIBSECTION, so only the BITMAP part is
        // given.
        EXPECT_EQ(GetObjectW(canvas->bitmap(), 34, &unused), int(sizeof(BITMAP)));
    }
}

struct CompatibleCase {
    int width;
    int height;
    int expectWidth;  // 0: the stock bitmap; -1: no bitmap
    // Read only when expectWidth is positive.
    int expectHeight;
};

TEST(GdiRules, CreateCompatibleBitmapFromA32BppCanvas) {
    auto canvas = MarkedCanvas(4, 4);
    ASSERT_NE(canvas, nullptr);
    const HGDIOBJ stock = GetCurrentObject(MemoryDc().get(), OBJ_BITMAP);
    // A zero on either side gives the stock bitmap, even beside a negative number. Otherwise a
    // negative height counts as its absolute value, so 3 x -4 becomes 3 x 4, while a negative
    // width fails. At 4 bytes a pixel, a width of 0x7fffffff would overflow a 32-bit row size,
    // 8193 x 8193 takes just over 256 MiB, and 16384 x 16384 takes exactly 1 GiB, for which the
    // support header supplies the expected result.
    const CompatibleCase cases[] = {
        {10, 20, 10, 20},
        {1, 1, 1, 1},
        {65536, 1, 65536, 1},
        {1, 65536, 1, 65536},
        {3, -4, 3, 4},
        {8193, 8193, 8193, 8193},
        {0, 0, 0, 0},
        {0, 5, 0, 0},
        {5, 0, 0, 0},
        {0, -4, 0, 0},
        {-4, 0, 0, 0},
        {-1, 5, -1, -1},
        {-3, -4, -1, -1},
        {0x7fffffff, 1, -1, -1},
        {16384, 16384, kGibibyteBitmapSide, kGibibyteBitmapSide},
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
            // Nothing was created here, so there is nothing to describe or delete.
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
    // The format follows the bitmap the context holds, and a fresh memory context holds the
    // monochrome one.
    const HBITMAP bitmap = CreateCompatibleBitmap(dc.get(), 10, 20);
    ASSERT_NE(bitmap, nullptr);
    const BITMAP description = Describe(bitmap);
    EXPECT_EQ(description.bmBitsPixel, 1);
    // 10 pixels need 10 bits, which are padded to 16.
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
        // The marker makes sure that a zero found below came from the transfer and was not there
        // before.
        canvas->Fill(kMarker);
        const HGDIOBJ old = SelectObject(dc.get(), bitmap);
        EXPECT_EQ(BitBlt(canvas->dc(), 0, 0, 6, 3, dc.get(), 0, 0, SRCCOPY), TRUE);
        SelectObject(dc.get(), old);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 6; ++x) {
                // One expectation fits both bitmaps: a 0 bit of the monochrome one is drawn in the
                // canvas's text colour, which is black by default.
                EXPECT_EQ(canvas->Pixel(x, y), 0u) << "at " << x << "," << y;
            }
        }
        DeleteObject(bitmap);
    }
}

// A bitmap made after a large one of its kind was freed starts as zeros, as every new bitmap
// does, whatever the freed one held: large enough that the memory of the one may become the
// other's.
TEST(GdiRules, BitmapsMadeAfterALargeOneWasFreedAreZeroFilled) {
    constexpr int kWidth = 1024, kHeight = 512;
    auto reader = Canvas::Create(kWidth, kHeight);
    auto white = Canvas::Create(kWidth, kHeight);
    ASSERT_TRUE(reader && white);
    white->Fill(0x00ffffff);
    // The pixels are read through a copy on reader, since a compatible bitmap gives no pointer to
    // its bits. A failed ASSERT in here leaves only the lambda, and the test goes on.
    const auto expectZeros = [&](HDC dc, const char* kind) {
        reader->Fill(kMarker);
        ASSERT_EQ(BitBlt(reader->dc(), 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY), TRUE);
        // Counted and reported once, as a check for each of the 524,288 pixels could flood the
        // log.
        int nonZero = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) nonZero += reader->Pixel(x, y) != 0 ? 1 : 0;
        }
        EXPECT_EQ(nonZero, 0) << kind;
    };

    // The section of the first round goes out of scope full of non-zero pixels, so the second
    // round can find them if its memory is reused without clearing.
    for (int round = 0; round < 2; ++round) {
        auto section = Canvas::Create(kWidth, kHeight);
        ASSERT_NE(section, nullptr);
        expectZeros(section->dc(), "DIB section");
        section->Fill(0xff5a6b7c);
    }
    MemoryDc dc;
    MemoryDc monoHost;
    for (const bool mono : {false, true}) {
        for (int round = 0; round < 2; ++round) {
            // The context passed in picks the format: monoHost still has its stock bitmap, while
            // white holds a colour one.
            const HBITMAP bitmap =
                CreateCompatibleBitmap(mono ? monoHost.get() : white->dc(), kWidth, kHeight);
            ASSERT_NE(bitmap, nullptr);
            const HGDIOBJ old = SelectObject(dc.get(), bitmap);
            expectZeros(dc.get(), mono ? "monochrome bitmap" : "colour bitmap");
            // All white (all 1 in monochrome) for the next round to find, if it finds anything.
            EXPECT_EQ(BitBlt(dc.get(), 0, 0, kWidth, kHeight, white->dc(), 0, 0, SRCCOPY), TRUE);
            // Without this the deletion would stay pending, and the memory would not be free for
            // the next round to get.
            SelectObject(dc.get(), old);
            DeleteObject(bitmap);
        }
    }
}

TEST(GdiRules, StaleUnknownAndWrongTypeHandlesFail) {
    MemoryDc dc;
    const HGDIOBJ stock = GetCurrentObject(dc.get(), OBJ_BITMAP);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc.get(), 2, 2);
    // From here on the handle is stale, which makes it the first of the bad handles tried below.
    ASSERT_EQ(DeleteObject(bitmap), TRUE);
    BITMAP description = {};
    const HGDIOBJ unknown = reinterpret_cast<HGDIOBJ>(std::uintptr_t{0x12345678});
    // A handle already deleted, a made-up number and null must all fail in the same way.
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
    // The handle is alive but of another type, so the cast gets it past the compiler and the call
    // has to notice.
    EXPECT_EQ(GetRgnBox(reinterpret_cast<HRGN>(stock), &box), ERROR) << "a bitmap is no region";

    const HDC dead = CreateCompatibleDC(nullptr);
    EXPECT_EQ(DeleteDC(dead), TRUE);
    EXPECT_EQ(DeleteDC(dead), FALSE);
    EXPECT_EQ(DeleteDC(nullptr), FALSE);
    // The stock bitmap is valid, so the refusal can only come from the dead context.
    EXPECT_EQ(SelectObject(dead, stock), nullptr);
    EXPECT_EQ(GetDeviceCaps(dead, LOGPIXELSY), 0);
    EXPECT_EQ(GetCurrentObject(dead, OBJ_BITMAP), nullptr);
    EXPECT_EQ(GetCurrentObject(nullptr, OBJ_BITMAP), nullptr);
    EXPECT_EQ(Rectangle(dead, 0, 0, 3, 3), FALSE);
}

}  // namespace
