// Tiling from one stretched copy: pixel for pixel what one StretchBlt of the whole picture per
// tile gives through the sheet's clip, on the real GDI and on our layer alike.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "render/tiling.h"
#include "support/golden_scenes.h"
#include "support/tiling_reference.h"

namespace {

using tiling_test::CanvasShape;
using tiling_test::Picture;

// The pictures, written once for the whole program. A name starting with '%' is a file of the
// shared BMP corpus.
const std::filesystem::path& PictureDirectory() {
    static fixtures::TempDirectory directory;
    static const bool written = [] {
        bool ok = directory.ok();
        const auto framed = [](int w, int h) {
            return [w, h](int x, int y) { return fixtures::FramedGradient(w, h, x, y); };
        };
        ok = ok && fixtures::WriteBmp24(directory.path() / "speckled7x5.bmp", 7, 5,
                                        tiling_test::Speckled);
        ok = ok && fixtures::WriteBmp24(directory.path() / "speckled40x30.bmp", 40, 30,
                                        tiling_test::Speckled);
        ok = ok && fixtures::WriteBmp24(directory.path() / "gradient400x300.bmp", 400, 300,
                                        framed(400, 300));
        ok = ok && fixtures::WriteBmp24(directory.path() / "dot1x1.bmp", 1, 1,
                                        [](int, int) { return 0x00336699u; });
        return ok;
    }();
    static const std::filesystem::path none;
    return written ? directory.path() : none;
}

std::filesystem::path PicturePath(const std::string& name) {
    if (!name.empty() && name[0] == '%') return scenes::CorpusDirectory() / name.substr(1);
    return PictureDirectory() / name;
}

struct TilingCase {
    const char* name;
    CanvasShape canvas;
    RECT sheet;
    SIZE drawn;
    const char* picture;
    bool drawsNothing = false;  // no tile pixel reaches the canvas
};

// Canvas, sheet and drawn size chosen for the edges of the fill: a step of one pixel, tiles larger
// than the sheet, a last row and column that the clip cuts, sheets reaching over the canvas's
// edges, tiles wider than the canvas, and sheets the stepping never enters.
const TilingCase kCases[] = {
    {"tiles_1x1_from_7x5", {40, 30, false}, {3, 2, 37, 28}, {1, 1}, "speckled7x5.bmp"},
    {"tiles_1x1_from_1x1", {12, 9, false}, {1, 1, 11, 8}, {1, 1}, "dot1x1.bmp"},
    {"tiles_1_wide_3_high", {20, 21, false}, {2, 1, 18, 20}, {1, 3}, "speckled7x5.bmp"},
    {"tile_larger_than_sheet", {60, 50, false}, {5, 4, 55, 46}, {90, 70}, "speckled40x30.bmp"},
    {"tile_far_larger_than_canvas",
     {60, 50, false},
     {5, 4, 55, 46},
     {5000, 4000},
     "speckled40x30.bmp"},
    {"tile_exactly_the_sheet", {60, 50, false}, {5, 4, 55, 46}, {50, 42}, "speckled40x30.bmp"},
    {"shrunk_22x17_partial_last",
     {168, 210, false},
     {20, 10, 147, 190},
     {22, 17},
     "gradient400x300.bmp"},
    {"enlarged_odd_13x11", {97, 83, false}, {4, 3, 93, 80}, {13, 11}, "speckled7x5.bmp"},
    {"shrunk_odd_9x7_bottom_up", {101, 77, true}, {6, 5, 96, 73}, {9, 7}, "speckled40x30.bmp"},
    {"mixed_3x11", {50, 60, false}, {2, 3, 49, 58}, {3, 11}, "speckled7x5.bmp"},
    {"sheet_left_0", {128, 210, false}, {0, 10, 127, 190}, {22, 17}, "gradient400x300.bmp"},
    {"sheet_as_the_canvas", {64, 123, false}, {0, 0, 64, 123}, {10, 7}, "speckled40x30.bmp"},
    {"sheet_overhangs_left_and_right",
     {100, 300, false},
     {-45, 10, 145, 280},
     {61, 46},
     "gradient400x300.bmp"},
    {"sheet_overhangs_top_and_bottom",
     {90, 60, true},
     {4, -33, 80, 101},
     {17, 29},
     "speckled40x30.bmp"},
    {"tile_wider_than_view_edge_in_view",
     {80, 60, false},
     {-30, 5, 40, 55},
     {50, 30},
     "speckled40x30.bmp"},
    {"tile_wider_than_canvas_edge_in_view",
     {50, 40, false},
     {-100, 2, 200, 38},
     {120, 20},
     "speckled40x30.bmp"},
    {"tile_taller_than_canvas_edge_in_view",
     {40, 50, false},
     {2, -90, 38, 160},
     {9, 110},
     "speckled7x5.bmp"},
    {"sheet_one_pixel_wide", {30, 40, false}, {10, 5, 11, 35}, {4, 6}, "speckled7x5.bmp"},
    {"sheet_off_the_canvas", {80, 60, false}, {90, 5, 150, 50}, {7, 5}, "speckled7x5.bmp", true},
    {"sheet_inverted", {80, 60, false}, {60, 50, 10, 5}, {7, 5}, "speckled7x5.bmp", true},
    {"step_zero_draws_nothing", {40, 30, false}, {3, 2, 37, 28}, {0, 5}, "speckled7x5.bmp", true},
    {"step_negative_draws_nothing",
     {40, 30, false},
     {3, 2, 37, 28},
     {6, -5},
     "speckled7x5.bmp",
     true},
    // Palette pictures of the corpus: a 1 bpp one takes the destination's colours.
    {"corpus_pal1", {90, 70, false}, {3, 2, 88, 67}, {11, 9}, "%g/pal1.bmp"},
    {"corpus_pal8", {90, 70, true}, {3, 2, 88, 67}, {23, 13}, "%g/pal8.bmp"},
};

class Tiling : public ::testing::TestWithParam<TilingCase> {
  protected:
    void SetUp() override {
        const std::string picture = GetParam().picture;
        if (picture[0] == '%' && !scenes::CorpusAvailable()) {
            GTEST_SKIP() << "the BMP corpus is not at " << scenes::CorpusDirectory().string();
        }
        ASSERT_FALSE(PictureDirectory().empty()) << "the pictures could not be written";
    }
};

TEST_P(Tiling, OneCopyGivesThePixelsOfOneStretchPerTile) {
    const TilingCase& c = GetParam();
    const std::unique_ptr<Canvas> like = Canvas::Create(1, 1);
    ASSERT_NE(like, nullptr);
    const Picture picture(PicturePath(c.picture), like->dc());
    ASSERT_TRUE(picture.ok()) << c.picture;

    const golden::Image expected = tiling_test::PaintThroughClip(c.canvas, c.sheet, [&](HDC dc) {
        tiling_test::StretchTileByTile(dc, picture, c.sheet, c.drawn);
    });
    const golden::Image actual = tiling_test::PaintThroughClip(c.canvas, c.sheet, [&](HDC dc) {
        render::DrawTiles(dc, picture.dc(), picture.size(), c.sheet, c.drawn);
    });
    EXPECT_EQ(golden::Describe(expected, actual), "") << c.name;
    std::size_t painted = 0;
    for (const std::uint32_t pixel : expected.pixels) painted += pixel != tiling_test::kMarker;
    EXPECT_EQ(painted == 0, c.drawsNothing) << c.name << ": " << painted << " pixels painted";
}

std::string CaseName(const ::testing::TestParamInfo<TilingCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(, Tiling, ::testing::ValuesIn(kCases), CaseName);

// What the tiling relies on: StretchBlt samples by the extents alone. A tile stretched at any
// position, partly off the bitmap or cut by a clip region, holds exactly the pixels of the same
// tile stretched at (0, 0), wherever it lands.
TEST(TilingSampling, StretchBltPixelsDoNotDependOnTheDestinationPosition) {
    ASSERT_FALSE(PictureDirectory().empty());
    const struct {
        const char* picture;
        SIZE drawn;
    } extents[] = {
        {"gradient400x300.bmp", {22, 17}}, {"gradient400x300.bmp", {61, 46}},
        {"speckled40x30.bmp", {9, 7}},     {"speckled40x30.bmp", {39, 31}},
        {"speckled7x5.bmp", {13, 11}},     {"speckled7x5.bmp", {3, 11}},
        {"speckled7x5.bmp", {1, 1}},
    };
    const POINT places[] = {{0, 0}, {5, 3}, {-7, -4}, {29, 21}, {-13, 20}};
    for (const auto& e : extents) {
        const std::unique_ptr<Canvas> home = Canvas::Create(e.drawn.cx, e.drawn.cy);
        ASSERT_NE(home, nullptr);
        const Picture picture(PicturePath(e.picture), home->dc());
        ASSERT_TRUE(picture.ok()) << e.picture;
        home->Fill(tiling_test::kMarker);
        StretchBlt(home->dc(), 0, 0, e.drawn.cx, e.drawn.cy, picture.dc(), 0, 0, picture.size().cx,
                   picture.size().cy, SRCCOPY);
        for (const POINT& at : places) {
            for (const bool clipped : {false, true}) {
                const std::unique_ptr<Canvas> away = Canvas::Create(48, 40, clipped);
                ASSERT_NE(away, nullptr);
                away->Fill(tiling_test::kMarker);
                // A clip through the tile's middle third, on a bottom-up canvas.
                const RECT clip = {at.x + e.drawn.cx / 3, at.y + e.drawn.cy / 3,
                                   at.x + e.drawn.cx * 2 / 3 + 1, at.y + e.drawn.cy * 2 / 3 + 1};
                if (clipped) {
                    const HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
                    ASSERT_NE(region, nullptr);
                    SelectClipRgn(away->dc(), region);
                    DeleteObject(region);
                }
                StretchBlt(away->dc(), at.x, at.y, e.drawn.cx, e.drawn.cy, picture.dc(), 0, 0,
                           picture.size().cx, picture.size().cy, SRCCOPY);
                int wrong = 0;
                int written = 0;
                for (int y = 0; y < away->height(); ++y) {
                    for (int x = 0; x < away->width(); ++x) {
                        const int i = x - at.x;
                        const int j = y - at.y;
                        const bool inTile = i >= 0 && j >= 0 && i < e.drawn.cx && j < e.drawn.cy;
                        const bool inClip = !clipped || (x >= clip.left && x < clip.right &&
                                                         y >= clip.top && y < clip.bottom);
                        const std::uint32_t want =
                            inTile && inClip ? home->Pixel(i, j) : tiling_test::kMarker;
                        written += inTile && inClip;
                        if (away->Pixel(x, y) != want && wrong++ == 0) {
                            ADD_FAILURE()
                                << e.picture << " to " << e.drawn.cx << "x" << e.drawn.cy << " at ("
                                << at.x << ", " << at.y << ")" << (clipped ? " clipped" : "")
                                << ": pixel (" << x << ", " << y << ") is 0x" << std::hex
                                << away->Pixel(x, y) << ", want 0x" << want;
                        }
                    }
                }
                EXPECT_EQ(wrong, 0);
                if (at.x == 5 && at.y == 3) {
                    EXPECT_GT(written, 0) << "the tile lands in view";
                }
            }
        }
    }
}

}  // namespace
