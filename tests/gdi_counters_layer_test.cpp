// Object accounting of the Linux layer: counters, the failure seam, and what the preview object
// creates and destroys over its life, failures included.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

#include "host/canvas.h"
#include "plugin/watermark_preview.h"
#include "support/object_counts_linux.h"
#include "winlayer/display.h"
#include "winlayer/testing.h"

namespace {

using object_counts::Counts;
using object_counts::kKinds;

constexpr std::uint32_t kMarker = 0xFF111111;

// Lets the tests see two handles that remain the preview's own: they may be compared with null but
// not deleted.
class CountedPreview : public WatermarkPreview {
  public:
    HDC MemoryDC() const { return memoryDC; }
    HBITMAP Offscreen() const { return offscreenBitmap; }
};

// The pixel of the stock bitmap, read through a DC that holds it: 0 unless something drew on it.
std::uint32_t StockPixel() {
    auto probe = Canvas::Create(1, 1);
    // A new memory DC has the stock bitmap selected, so copying from it reads that bitmap. The
    // marker goes in first: if the copy failed, the probe would return the marker and not a 0 that
    // looks right.
    const HDC holder = CreateCompatibleDC(nullptr);
    probe->Fill(kMarker);
    BitBlt(probe->dc(), 0, 0, 1, 1, holder, 0, 0, SRCCOPY);
    DeleteDC(holder);
    return probe->Pixel(0, 0);
}

TEST(GdiCounters, CountEveryCreationAndDestructionButNoStockObject) {
    const Counts counts;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HPEN pen = CreatePen(PS_SOLID, 1, 0);
    const HBRUSH brush = CreateSolidBrush(0);
    const HRGN region = CreateRectRgn(0, 0, 2, 2);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 3, 3);
    for (const DWORD kind : kKinds) EXPECT_EQ(counts.Alive(kind), 1) << "object kind " << kind;
    // A zero width gives the stock bitmap, neither null nor a new object, and deleting that bitmap
    // reports success without destroying it; the count of bitmaps made therefore stays at 1.
    EXPECT_EQ(CreateCompatibleBitmap(dc, 0, 3), WlStockBitmap());
    EXPECT_EQ(DeleteObject(WlStockBitmap()), TRUE);
    EXPECT_EQ(counts.Created(OBJ_BITMAP), 1) << "the stock bitmap is never made";
    EXPECT_EQ(counts.Destroyed(OBJ_BITMAP), 0) << "nor destroyed";

    SelectObject(dc, bitmap);
    // Deleted while selected into dc, the bitmap stays alive until DeleteDC below lets go of it:
    // the destroyed count is 0 here and 1 there.
    DeleteObject(bitmap);
    EXPECT_EQ(counts.Destroyed(OBJ_BITMAP), 0) << "a selected bitmap waits";
    for (const HGDIOBJ object : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(region)}) {
        DeleteObject(object);
    }
    DeleteDC(dc);
    EXPECT_EQ(counts.Destroyed(OBJ_BITMAP), 1) << "and goes with its DC";
    counts.ExpectNothingAlive();
    EXPECT_EQ(GetObjectType(WlStockBitmap()), DWORD(OBJ_BITMAP));
}

TEST(GdiCounters, FailNextCreationsFailsThatManyThenStops) {
    // Made before the loop, so that its own objects are outside each round's counts and use up
    // none of the failures ordered for bitmaps and DCs.
    auto canvas = Canvas::Create(1, 1);
    ASSERT_NE(canvas, nullptr);
    for (const DWORD kind : kKinds) {
        const Counts counts;
        WlFailNextCreations(kind, 2);
        const auto create = [kind, &canvas]() -> HGDIOBJ {
            switch (kind) {
                case OBJ_BITMAP:
                    return CreateCompatibleBitmap(canvas->dc(), 2, 2);
                case OBJ_PEN:
                    return CreatePen(PS_SOLID, 1, 0);
                case OBJ_BRUSH:
                    return CreateSolidBrush(0);
                case OBJ_REGION:
                    return CreateRectRgn(0, 0, 1, 1);
                default:
                    return CreateCompatibleDC(nullptr);
            }
        };
        EXPECT_EQ(create(), nullptr) << "kind " << kind;
        EXPECT_EQ(create(), nullptr) << "kind " << kind;
        const auto release = [kind](HGDIOBJ made) {
            EXPECT_NE(made, nullptr) << "kind " << kind;
            if (kind == OBJ_MEMDC) {
                DeleteDC(static_cast<HDC>(made));
            } else {
                DeleteObject(made);
            }
        };
        release(create());
        // The later call replaces the earlier one: with 5 failures still pending the next creation
        // would return null, and release would report it.
        WlFailNextCreations(kind, 5);
        WlFailNextCreations(kind, 0);
        release(create());  // 0 cancels
        counts.ExpectNothingAlive();
    }
}

TEST(GdiCounters, DeviceResolutionIsSettable) {
    const HDC dc = CreateCompatibleDC(nullptr);
    // dc exists before the change, so the resolution is looked up at each query and not fixed when
    // the DC is made. The test goes back to 96 because the next one takes that as its starting
    // value.
    WlForceResolutionForTests(144);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 144);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 144);
    WlForceResolutionForTests(96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), WlStockBitmap());
    DeleteDC(dc);
}

// The setting for hosts: every device context follows it; values no display can have are
// refused and change nothing.
TEST(GdiCounters, DisplayResolutionIsAHostSetting) {
    const HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(WlDisplayResolution(), 96) << "a host that never sets it gets 96";
    EXPECT_TRUE(WlSetDisplayResolution(144));
    const HDC later = CreateCompatibleDC(nullptr);
    for (const HDC each : {dc, later}) {
        EXPECT_EQ(GetDeviceCaps(each, LOGPIXELSX), 144);
        EXPECT_EQ(GetDeviceCaps(each, LOGPIXELSY), 144);
    }
    // Each refused value must leave the 144 set above in force. The two limits themselves are
    // accepted, as the calls below show.
    for (const int refused : {0, -96, WL_MAX_DISPLAY_RESOLUTION + 1}) {
        EXPECT_FALSE(WlSetDisplayResolution(refused)) << refused;
        EXPECT_EQ(WlDisplayResolution(), 144) << refused;
    }
    EXPECT_TRUE(WlSetDisplayResolution(WL_MAX_DISPLAY_RESOLUTION));
    EXPECT_TRUE(WlSetDisplayResolution(WL_MIN_DISPLAY_RESOLUTION));
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), WL_MIN_DISPLAY_RESOLUTION);
    EXPECT_TRUE(WlSetDisplayResolution(96));
    DeleteDC(later);
    DeleteDC(dc);
}

// Each paint makes a new off-screen bitmap and destroys the one before, while the memory DC is
// made once and kept. With 5 paints, 5 bitmaps are made and 4 are gone while the preview lives;
// the fifth goes with the preview, which is why the totals are read after the inner block.
TEST(PreviewAccounting, NPaintsMakeAndDestroyNBitmapsAndOneMemoryDc) {
    for (const int paints : {1, 2, 5}) {
        auto canvas = Canvas::Create(60, 40);
        ASSERT_NE(canvas, nullptr);
        const Counts counts;
        {
            CountedPreview preview;
            for (int i = 0; i < paints; ++i) preview.Paint(canvas->dc());
            EXPECT_EQ(counts.Alive(OBJ_BITMAP), 1) << "only the newest off-screen bitmap lives";
            EXPECT_EQ(counts.Alive(OBJ_PEN), 0);
            EXPECT_EQ(counts.Alive(OBJ_BRUSH), 0);
        }
        EXPECT_EQ(counts.Created(OBJ_BITMAP), paints);
        EXPECT_EQ(counts.Destroyed(OBJ_BITMAP), paints);
        EXPECT_EQ(counts.Created(OBJ_MEMDC), 1);
        EXPECT_EQ(counts.Destroyed(OBJ_MEMDC), 1);
        counts.ExpectNothingAlive();
        EXPECT_EQ(GetObjectType(WlStockBitmap()), DWORD(OBJ_BITMAP));
    }
    EXPECT_EQ(StockPixel(), 0u);
}

TEST(PreviewAccounting, UnreadableCanvasCreatesNoBitmapAndDrawsNothing) {
    const HDC dead = CreateCompatibleDC(nullptr);
    // The handle is dead before the preview sees it, so no canvas size can be got from it, on the
    // first paint or the second.
    DeleteDC(dead);
    const Counts counts;
    {
        CountedPreview preview;
        preview.Paint(dead);
        preview.Paint(dead);
        EXPECT_EQ(preview.Offscreen(), nullptr);
    }
    EXPECT_EQ(counts.Created(OBJ_BITMAP), 0);
    counts.ExpectNothingAlive();
    EXPECT_EQ(StockPixel(), 0u);
}

// Puts the stock bitmap's pixel back to 0 when a test that may have drawn on it ends.
class StockRestorer {
  public:
    ~StockRestorer() {
        auto black = Canvas::Create(1, 1);
        const HDC holder = CreateCompatibleDC(nullptr);
        black->Fill(0);
        BitBlt(holder, 0, 0, 1, 1, black->dc(), 0, 0, SRCCOPY);
        DeleteDC(holder);
    }
};

TEST(PreviewAccounting, FailedFirstBitmapLeavesStockAndCanvasUntouched) {
    auto canvas = Canvas::Create(30, 20);
    ASSERT_NE(canvas, nullptr);
    canvas->Fill(kMarker);
    const Counts counts;
    {
        CountedPreview preview;
        // Ordered after the canvas is made, or Canvas::Create could use up the failure. A memory
        // DC without an off-screen bitmap still holds the stock one, so the paint has to stop
        // before composing, or it would draw there.
        WlFailNextCreations(OBJ_BITMAP, 1);
        preview.Paint(canvas->dc());
        EXPECT_EQ(preview.Offscreen(), nullptr);
        EXPECT_EQ(counts.Created(OBJ_PEN), 0) << "nothing was composed";
        EXPECT_EQ(canvas->Pixel(0, 0), kMarker);
        preview.Paint(canvas->dc());
        EXPECT_NE(preview.Offscreen(), nullptr) << "the next paint tries again";
        EXPECT_EQ(canvas->Pixel(0, 0), 0x00FFFFFFu);
    }
    counts.ExpectNothingAlive();
    EXPECT_EQ(StockPixel(), 0u);
}

TEST(PreviewAccounting, FailedMemoryDcDrawsNothingLeaksNothingAndIsRetried) {
    auto canvas = Canvas::Create(30, 20);
    ASSERT_NE(canvas, nullptr);
    canvas->Fill(kMarker);
    const Counts counts;
    {
        CountedPreview preview;
        // Without a memory DC there is nowhere to compose. The failure is good for one creation,
        // so the second paint gets its DC and covers the marker.
        WlFailNextCreations(OBJ_MEMDC, 1);
        preview.Paint(canvas->dc());
        EXPECT_EQ(preview.MemoryDC(), nullptr);
        EXPECT_EQ(canvas->Pixel(5, 5), kMarker);
        preview.Paint(canvas->dc());
        EXPECT_NE(preview.MemoryDC(), nullptr);
        EXPECT_EQ(canvas->Pixel(5, 5), 0x00FFFFFFu);
    }
    counts.ExpectNothingAlive();
    EXPECT_EQ(StockPixel(), 0u);
}

// Each thread has its own canvas and preview; what they share is the layer's table of objects. The
// counts start before the threads, so the canvases are included: 4 threads with 2 DCs each give 8,
// however often they paint. The joins come before the totals are read.
TEST(PreviewAccounting, PreviewsOnSeparateThreadsShareTheTableSafely) {
    const Counts counts;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            auto canvas = Canvas::Create(40 + t, 30);
            CountedPreview preview;
            for (int i = 0; i < 25; ++i) preview.Paint(canvas->dc());
        });
    }
    for (std::thread& thread : threads) thread.join();
    counts.ExpectNothingAlive();
    EXPECT_EQ(counts.Created(OBJ_MEMDC), 8) << "a canvas and a memory DC per thread";
}

}  // namespace
