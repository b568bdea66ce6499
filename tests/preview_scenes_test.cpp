// Whole previews painted by the plug-in, pixel for pixel against canvases that the real GDI
// produced under Wine (tools/make-goldens.sh). The same goldens are compared on Linux, over our
// own Windows layer: the same pixels on both targets is the point.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "host/canvas.h"
#include "plugin/watermark_preview.h"
#include "support/bmp_fixtures.h"
#include "support/golden_image.h"
#include "support/golden_scenes.h"
#include "support/settings_list.h"

namespace {

using scenes::Scene;

constexpr std::uint32_t kMarker = 0x00123456;  // what an untouched canvas pixel holds

// The pictures live in one temporary directory for the whole program.
const std::filesystem::path& Pictures() {
    static fixtures::TempDirectory directory;
    static const bool prepared = directory.ok() && scenes::PreparePictures(directory.path());
    static const std::filesystem::path none;
    return prepared ? directory.path() : none;
}

// A preview whose memory device context the test can inspect after the paint.
class ClipProbe : public WatermarkPreview {
  public:
    HDC MemoryDC() const { return memoryDC; }
};

class PreviewScenes : public ::testing::TestWithParam<Scene> {
  protected:
    void SetUp() override {
        if (GetParam().needsCorpus && !scenes::CorpusAvailable()) {
            GTEST_SKIP() << "the BMP corpus is not at " << scenes::CorpusDirectory().string();
        }
        ASSERT_FALSE(Pictures().empty()) << "no temporary directory for the pictures";
    }

    // Writes the canvas as the golden when goldens are being made, else compares with it.
    void CheckAgainstGolden(const Canvas& canvas, const char* how) {
        const std::string file = std::string(GetParam().name) + ".png";
        const std::string difference = golden::WriteOrCompare(file, golden::FromCanvas(canvas));
        EXPECT_TRUE(difference.empty())
            << "scene " << GetParam().name << " (" << how << "): " << difference;
    }
};

// Painted by the library as a host loads it.
TEST_P(PreviewScenes, LoadedPluginPaintsTheGolden) {
    const Scene& scene = GetParam();
    const SettingsList settings = scenes::BuildSettings(scene.settings, Pictures());
    int result = 0;
    std::string error;
    const std::unique_ptr<Canvas> canvas = scenes::PaintWithLoadedPlugin(
        settings, scene.width, scene.height, scene.bottomUp, &result, &error);
    ASSERT_NE(canvas, nullptr) << error;
    EXPECT_EQ(result, 1) << scene.name;
    CheckAgainstGolden(*canvas, "loaded plug-in");
}

// The same scene through this program's own copy of the exports, so that the memory device
// context can be looked at: whatever the picture did, no clip region is left behind.
TEST_P(PreviewScenes, PaintLeavesTheMemoryDCWithoutClip) {
    const Scene& scene = GetParam();
    ClipProbe probe;
    const SettingsList settings = scenes::BuildSettings(scene.settings, Pictures());
    int result = 0;
    const std::unique_ptr<Canvas> canvas = scenes::Paint(
        PVW_PaintImage, &probe, settings, scene.width, scene.height, scene.bottomUp, &result);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(result, 1);
    ASSERT_NE(probe.MemoryDC(), nullptr);
    const HRGN region = CreateRectRgn(0, 0, 1, 1);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(GetClipRgn(probe.MemoryDC(), region), 0) << scene.name << " left a clip region";
    DeleteObject(region);
    if (golden::WriteDirectory().empty()) CheckAgainstGolden(*canvas, "in-process exports");
}

std::string SceneName(const ::testing::TestParamInfo<Scene>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(, PreviewScenes, ::testing::ValuesIn(scenes::Table()), SceneName);

// DrawPreview seen through what it hands to the picture drawing.
class HandOverProbe : public WatermarkPreview {
  public:
    explicit HandOverProbe(bool measureNothing) : measureNothing_(measureNothing) {}
    void DrawWatermarkImage(HDC, const RECT* s, const SIZE* p, const POINT* o) override {
        ++pictureCalls;
        sheet = *s;
        paper = *p;
        offset = *o;
    }
    void GetCanvasSize(HDC dc, SIZE* size) override {
        if (!measureNothing_) WatermarkPreview::GetCanvasSize(dc, size);
    }
    WString GetSetting(const WString& key) override {
        ++settingReads;
        return WatermarkPreview::GetSetting(key);
    }
    void Use(const SettingsMap& map) { SetSettings(map); }
    int pictureCalls = 0;
    int settingReads = 0;
    RECT sheet = {-7, -7, -7, -7};
    SIZE paper = {-7, -7};
    POINT offset = {-7, -7};

  private:
    bool measureNothing_;
};

golden::Image FilledImage(int width, int height, std::uint32_t value) {
    golden::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), value);
    return image;
}

TEST(PreviewScenesDrawing, DrawPreviewHandsTheSheetPaperAndOffsetOn) {
    const struct {
        const char* name;
        SettingsMap settings;
        bool zeroCanvas;
        RECT sheet;
        SIZE paper;
        POINT offset;
    } cases[] = {
        {"no settings", {}, false, {57, 10, 142, 130}, {11690, 16533}, {0, 0}},
        {"landscape A4",
         {{WIDE("documentsize_x"), WIDE("21000")},
          {WIDE("documentsize_y"), WIDE("29700")},
          {WIDE("orientation"), WIDE("landscape")}},
         false,
         {10, 14, 180, 135},
         {11693, 8268},
         {0, 0}},
        {"landscape without a document size stays upright",
         {{WIDE("orientation"), WIDE("landscape")}},
         false,
         {57, 10, 142, 130},
         {11690, 16533},
         {0, 0}},
        {"x offset only",
         {{WIDE("piw_positionx_inch"), WIDE("3")}},
         false,
         {57, 10, 142, 130},
         {11690, 16533},
         {3, 0}},
        {"fraction is rounded, not scaled",
         {{WIDE("piw_positionx_inch"), WIDE("1.5")}, {WIDE("piw_positiony_inch"), WIDE("-20")}},
         false,
         {57, 10, 142, 130},
         {11690, 16533},
         {2, -20}},
        {"canvas 0x0", {}, true, {0, 0, 0, 0}, {11690, 16533}, {0, 0}},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<Canvas> canvas = Canvas::Create(200, 150);
        ASSERT_NE(canvas, nullptr);
        canvas->Fill(kMarker);
        HandOverProbe probe(c.zeroCanvas);
        probe.Use(c.settings);
        probe.DrawPreview(canvas->dc());
        ASSERT_EQ(probe.pictureCalls, 1) << c.name;
        EXPECT_EQ(probe.sheet.left, c.sheet.left) << c.name;
        EXPECT_EQ(probe.sheet.top, c.sheet.top) << c.name;
        EXPECT_EQ(probe.sheet.right, c.sheet.right) << c.name;
        EXPECT_EQ(probe.sheet.bottom, c.sheet.bottom) << c.name;
        EXPECT_EQ(probe.paper.cx, c.paper.cx) << c.name;
        EXPECT_EQ(probe.paper.cy, c.paper.cy) << c.name;
        EXPECT_EQ(probe.offset.x, c.offset.x) << c.name;
        EXPECT_EQ(probe.offset.y, c.offset.y) << c.name;
        if (c.zeroCanvas) {
            // Canvas (0, 0, 0, 0), shadow (2, 2, 2, 2) and sheet (0, 0, 0, 0) are all empty.
            EXPECT_EQ(golden::Describe(FilledImage(200, 150, kMarker), golden::FromCanvas(*canvas)),
                      "")
                << c.name;
        }
    }
}

TEST(PreviewScenesDrawing, DrawPreviewOnANullDCReadsAndDrawsNothing) {
    HandOverProbe probe(false);
    probe.Use({{WIDE("piw_positionx_inch"), WIDE("3")}});
    probe.DrawPreview(nullptr);
    EXPECT_EQ(probe.pictureCalls, 0);
    EXPECT_EQ(probe.settingReads, 0);
}

}  // namespace
