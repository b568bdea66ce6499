// A sheet edge at 0 is an ordinary sheet: the picture is drawn on it. Only a sheet whose four
// edges are all 0, one that was never computed, keeps the picture away.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/canvas.h"
#include "plugin/watermark_preview.h"
#include "support/bmp_fixtures.h"
#include "support/golden_image.h"

namespace {

// Counts the pixels that a picture changes on a small canvas, to show for which sheets it is
// drawn. Paint fills a canvas with this marker, lets a probe paint it and returns the pixels with
// the sheet that was used. PicturePixels does that twice, with and without a picture, and counts
// the differences. The sheet is either the one the preview computes for the canvas or one that the
// test forces through the CalcPaperRect override.
constexpr std::uint32_t kMarker = 0xA5123456;

// Writes the picture on the first call and gives the same path afterwards. The statics are
// initialised in the order they stand, so the directory exists before the file is written into it.
// An empty path means failure, which both tests check first.
const std::filesystem::path& Gradient() {
    static fixtures::TempDirectory directory;
    static const std::filesystem::path file = directory.path() / "gradient400x300.bmp";
    static const bool written =
        directory.ok() && fixtures::WriteBmp24(file, 400, 300, [](int x, int y) {
            return fixtures::FramedGradient(400, 300, x, y);
        });
    static const std::filesystem::path none;
    return written ? file : none;
}

// A preview whose sheet is the test's, or the one the canvas gives when none is set.
class SheetProbe : public WatermarkPreview {
  public:
    void CalcPaperRect(const SIZE* canvas, const SIZE* paper, RECT* sheet) override {
        if (forced_) {
            *sheet = forcedSheet_;
        } else {
            WatermarkPreview::CalcPaperRect(canvas, paper, sheet);
        }
        // Recorded on both branches, so a test can read the sheet that the paint really used; the
        // -7 edges stay if the paint never asks for one.
        computed = *sheet;
    }
    void Force(const RECT& sheet) {
        forced_ = true;
        forcedSheet_ = sheet;
    }
    void Use(const SettingsMap& map) { SetSettings(map); }
    RECT computed = {-7, -7, -7, -7};

  private:
    bool forced_ = false;
    RECT forcedSheet_ = {0, 0, 0, 0};
};

SettingsMap PictureSettings(bool tiled) {
    SettingsMap map = {{WIDE("piw_filepath"), fixtures::ToWide(Gradient())},
                       {WIDE("piw_size"), WIDE("1000")},
                       {WIDE("piw_position"), WIDE("center")}};
    if (tiled) map[WIDE("piw_repeat")] = WIDE("on");
    return map;
}

struct Painted {
    golden::Image image;
    RECT sheet;
};

// The canvas painted by a probe, with the sheet forced or not.
Painted Paint(int width, int height, const SettingsMap& settings, const RECT* forced) {
    const std::unique_ptr<Canvas> canvas = Canvas::Create(width, height);
    if (canvas == nullptr) {
        ADD_FAILURE() << "no canvas";
        return {};
    }
    canvas->Fill(kMarker);
    SheetProbe probe;
    // The sheet has to be forced before the paint, which is when CalcPaperRect is asked for it.
    if (forced != nullptr) probe.Force(*forced);
    probe.Use(settings);
    probe.Paint(canvas->dc());
    return {golden::FromCanvas(*canvas), probe.computed};
}

// Pixels that the picture changed against the same paint without a picture.
int PicturePixels(int width, int height, bool tiled, const RECT* forced) {
    const Painted with = Paint(width, height, PictureSettings(tiled), forced);
    // These settings name no picture file. Canvas size and sheet are the same as in the first
    // paint, so whatever else is painted cancels out and only the picture's pixels differ.
    const Painted without = Paint(width, height, {{WIDE("jobtype"), WIDE("print")}}, forced);
    int changed = 0;
    // A canvas that could not be made comes back as an empty image; bounding by both sizes then
    // counts 0 instead of reading past the end.
    for (std::size_t i = 0; i < with.image.pixels.size() && i < without.image.pixels.size(); ++i) {
        changed += with.image.pixels[i] != without.image.pixels[i];
    }
    return changed;
}

TEST(SheetEdge, CanvasesWhoseSheetStartsInColumnZeroShowThePicture) {
    ASSERT_FALSE(Gradient().empty());
    const struct {
        int width;
        int height;
    } canvases[] = {{60, 116}, {64, 123}};
    for (const auto& c : canvases) {
        const Painted painted = Paint(c.width, c.height, PictureSettings(false), nullptr);
        // Without a forced sheet the base class computes it. If its layout changed and the left
        // edge were no longer 0, the counts below would say nothing about that case, so this fails
        // first.
        EXPECT_EQ(painted.sheet.left, 0) << c.width << "x" << c.height << ": the premise";
        EXPECT_EQ(painted.sheet.right, c.width) << c.width << "x" << c.height;
        for (const bool tiled : {false, true}) {
            EXPECT_GT(PicturePixels(c.width, c.height, tiled, nullptr), 0)
                << c.width << "x" << c.height << (tiled ? " tiled" : " single");
        }
    }
}

TEST(SheetEdge, OnlyASheetOfFourZeroEdgesHidesThePicture) {
    ASSERT_FALSE(Gradient().empty());
    const struct {
        const char* name;
        RECT sheet;
        bool drawn;
    } cases[] = {
        {"all four 0", {0, 0, 0, 0}, false},        {"left 0", {0, 10, 50, 100}, true},
        {"top 0", {5, 0, 50, 100}, true},           {"left and top 0", {0, 0, 40, 90}, true},
        {"negative left", {-20, 4, 50, 100}, true},
    };
    for (const auto& c : cases) {
        for (const bool tiled : {false, true}) {
            // The canvas is always 60 by 116. The sheet with left edge -20 hangs over its left
            // side, but columns 0 to 49 are still on the canvas and can show the picture.
            const int changed = PicturePixels(60, 116, tiled, &c.sheet);
            EXPECT_EQ(changed > 0, c.drawn)
                << c.name << (tiled ? " tiled" : " single") << ": " << changed << " pixels";
        }
    }
}

}  // namespace
