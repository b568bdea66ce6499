// Tiling when its bitmaps or device contexts cannot be made (our layer's failure seam): it falls
// back to one StretchBlt per tile with the same pixels, and no object of its own outlives it.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "render/tiling.h"
#include "support/tiling_reference.h"
#include "winlayer/testing.h"

namespace {

using tiling_test::CanvasShape;
using tiling_test::Picture;

constexpr std::array<DWORD, 3> kKinds = {OBJ_BITMAP, OBJ_MEMDC, OBJ_REGION};

std::array<long, 3> Alive() {
    std::array<long, 3> alive{};
    for (std::size_t i = 0; i < kKinds.size(); ++i) alive[i] = WlObjectsAlive(kKinds[i]);
    return alive;
}

class TilingFallback : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pictures_.ok());
        ASSERT_TRUE(fixtures::WriteBmp24(pictures_.path() / "speckled40x30.bmp", 40, 30,
                                         tiling_test::Speckled));
        like_ = Canvas::Create(1, 1);
        ASSERT_NE(like_, nullptr);
        picture_ = std::make_unique<Picture>(pictures_.path() / "speckled40x30.bmp", like_->dc());
        ASSERT_TRUE(picture_->ok());
    }
    void TearDown() override {
        for (const DWORD kind : kKinds) WlFailNextCreations(kind, 0);
    }

    golden::Image Reference(const CanvasShape& shape, const RECT& sheet, SIZE drawn) const {
        return tiling_test::PaintThroughClip(shape, sheet, [&](HDC dc) {
            tiling_test::StretchTileByTile(dc, *picture_, sheet, drawn);
        });
    }
    // Tiled with the next `failures` creations of `kind` failing once the canvas is ready.
    golden::Image TiledFailing(const CanvasShape& shape, const RECT& sheet, SIZE drawn, DWORD kind,
                               int failures) const {
        return tiling_test::PaintThroughClip(shape, sheet, [&](HDC dc) {
            WlFailNextCreations(kind, failures);
            render::DrawTiles(dc, picture_->dc(), picture_->size(), sheet, drawn);
            WlFailNextCreations(kind, 0);
        });
    }

    fixtures::TempDirectory pictures_;
    std::unique_ptr<Canvas> like_;
    std::unique_ptr<Picture> picture_;
};

// Sheets whose fill repeats the copy (a fill bitmap and a copy bitmap) and one whose single tile
// covers all of it (the copy alone).
const struct {
    const char* name;
    CanvasShape canvas;
    RECT sheet;
    SIZE drawn;
    int scratchBitmaps;  // the tiling's own: the copy, and a fill where the copy repeats
} kSheets[] = {
    {"repeated", {97, 83, false}, {0, 3, 93, 80}, {13, 11}, 2},
    {"overhanging", {60, 70, true}, {-31, 4, 90, 66}, {17, 9}, 2},
    {"one_tile", {60, 50, false}, {5, 4, 55, 46}, {90, 70}, 1},
};

TEST_F(TilingFallback, FailedBitmapsOrDCsGiveTheSamePixels) {
    for (const auto& s : kSheets) {
        const golden::Image expected = Reference(s.canvas, s.sheet, s.drawn);
        for (const DWORD kind : {DWORD(OBJ_BITMAP), DWORD(OBJ_MEMDC)}) {
            for (const int failures : {1, 2}) {
                const std::array<long, 3> before = Alive();
                const golden::Image actual =
                    TiledFailing(s.canvas, s.sheet, s.drawn, kind, failures);
                EXPECT_EQ(golden::Describe(expected, actual), "")
                    << s.name << ", kind " << kind << " failing " << failures << " times";
                EXPECT_EQ(Alive(), before) << s.name << ": objects left behind";
            }
        }
    }
}

TEST_F(TilingFallback, TheFastFillLeavesNoObjectBehind) {
    for (const auto& s : kSheets) {
        const golden::Image expected = Reference(s.canvas, s.sheet, s.drawn);
        const std::array<long, 3> before = Alive();
        const long bitmapsMade = WlObjectsCreated(OBJ_BITMAP);
        const golden::Image actual = TiledFailing(s.canvas, s.sheet, s.drawn, OBJ_BITMAP, 0);
        EXPECT_EQ(golden::Describe(expected, actual), "") << s.name;
        EXPECT_EQ(Alive(), before) << s.name;
        // The painted canvas's bitmap, and the tiling's own.
        EXPECT_EQ(WlObjectsCreated(OBJ_BITMAP) - bitmapsMade, 1 + s.scratchBitmaps) << s.name;
    }
}

}  // namespace
