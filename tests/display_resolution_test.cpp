// The plug-in scales the picture, and the custom offset, by the resolution its memory device
// context reports: on Windows that is the display's scaling. Scenes painted at 96, 120, 144 and
// 192 dpi, pixel for pixel against canvases the real GDI painted under Wine in prefixes at those
// resolutions (tools/make-goldens.sh), compared on Linux with the layer set to each resolution.
//
// Under Wine one process has one resolution, the prefix's: WMP_EXPECT_DPI names it (96 without
// the variable), so that a prefix that silently stays at 96 fails rather than checks 96 again.
// The Linux layer is set to each resolution in turn, unless WMP_EXPECT_DPI names one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/canvas.h"
#include "plugin/watermark_preview.h"
#include "support/bmp_fixtures.h"
#include "support/display_resolution.h"
#include "support/golden_image.h"
#include "support/golden_scenes.h"
#include "support/settings_list.h"

namespace {

using Settings = std::vector<std::pair<WString, WString>>;

// 100 %, 125 %, 150 % and 200 % display scaling.
constexpr int kResolutions[] = {96, 120, 144, 192};
constexpr int kWindowsDefaultResolution = 96;

// The single colour of the picture whose drawn size is measured on the canvas.
constexpr std::uint32_t kSolidColour = 0x00336699;
constexpr int kSolidWidth = 90;
constexpr int kSolidHeight = 60;
constexpr int kSolidSize = 5000;  // "piw_size"

const WString kPath = WIDE("piw_filepath");
const WString kSize = WIDE("piw_size");
const WString kRepeat = WIDE("piw_repeat");
const WString kPosition = WIDE("piw_position");
const WString kOffsetX = WIDE("piw_positionx_inch");
const WString kOffsetY = WIDE("piw_positiony_inch");

struct DpiScene {
    const char* name;  // the golden's file name in tests/golden/dpi<N>/
    int width;
    int height;
    Settings settings;
};

// On the default paper (11690 x 16533) the 121x173 canvas has the sheet (9, 10, 111, 153), 143
// pixels high. The 400x300 picture at "piw_size" 1000 is drawn 36x27 at 96 dpi, 28x21 at 120,
// 24x18 at 144 and 18x13 at 192: each from a different fraction, so every anchor that depends on
// the drawn size moves.
Settings Anchored(const WCHAR* position) {
    return {{kPath, WIDE("@gradient400x300.bmp")}, {kSize, WIDE("1000")}, {kPosition, position}};
}

Settings Custom(const WCHAR* x, const WCHAR* y) {
    return {{kPath, WIDE("@gradient400x300.bmp")},
            {kSize, WIDE("1000")},
            {kPosition, WIDE("custom")},
            {kOffsetX, x},
            {kOffsetY, y}};
}

Settings A4Landscape(Settings more) {
    Settings settings = {{WIDE("documentsize_x"), WIDE("21000")},
                         {WIDE("documentsize_y"), WIDE("29700")},
                         {WIDE("orientation"), WIDE("landscape")}};
    settings.insert(settings.end(), more.begin(), more.end());
    return settings;
}

const std::vector<DpiScene>& Table() {
    static const std::vector<DpiScene> table = {
        {"single_topleft", 121, 173, Anchored(WIDE("topleft"))},
        {"single_topcenter", 121, 173, Anchored(WIDE("topcenter"))},
        {"single_topright", 121, 173, Anchored(WIDE("topright"))},
        {"single_bottomleft", 121, 173, Anchored(WIDE("bottomleft"))},
        {"single_bottomcenter", 121, 173, Anchored(WIDE("bottomcenter"))},
        {"single_bottomright", 121, 173, Anchored(WIDE("bottomright"))},
        {"single_center", 121, 173, Anchored(WIDE("center"))},
        // The offset's shift is the same fraction of the sheet at every resolution, but the
        // resolution enters the double arithmetic twice and its rounding differs: 1500 moves the
        // picture 12 pixels at 96 and 192 dpi and 13 at 120 and 144 (12.999999999999998 against
        // 13.0 before truncation); 3000 moves it 25 or 26, -4500 by -38 or -39.
        {"custom_positive", 121, 173, Custom(WIDE("1500"), WIDE("3000"))},
        {"custom_negative", 121, 173, Custom(WIDE("-1500"), WIDE("-4500"))},
        // 9x40 tiles of 12x54 at 96 dpi, 9x43 at 120, 8x36 at 144 and 6x27 at 192: the columns
        // are stretched or kept, the rows shrunk.
        {"tiles",
         121,
         173,
         {{kPath, WIDE("@tall9x40.bmp")}, {kSize, WIDE("15000")}, {kRepeat, WIDE("on")}}},
        // 7x5 enlarged to 12x9, 10x7, 8x6 and 6x4: each source pixel a different number of times.
        {"tiles_enlarged",
         121,
         173,
         {{kPath, WIDE("@distinct7x5.bmp")}, {kSize, WIDE("20000")}, {kRepeat, WIDE("on")}}},
        // The picture whose drawn size DrawnSize measures (40x27 at 96 dpi, 27x18 at 144).
        {"solid_center",
         121,
         173,
         {{kPath, WIDE("@solid90x60.bmp")}, {kSize, WIDE("5000")}, {kPosition, WIDE("center")}}},
        // A4 landscape (paper height 8268) on 150x110: the sheet (10, 12, 130, 97) is 85 pixels
        // high, and the custom offset's divisor keeps 82 of the 82.68 hundreds: 1640 moves the
        // picture 16 pixels at 96 and 192 dpi and 17 at 120 and 144, -1640 by -16 or -17.
        {"a4_landscape_custom", 150, 110,
         A4Landscape({{kPath, WIDE("@gradient400x300.bmp")},
                      {kSize, WIDE("800")},
                      {kOffsetX, WIDE("1640")},
                      {kOffsetY, WIDE("-1640")}})},
        {"a4_landscape_bottomright", 150, 110,
         A4Landscape({{kPath, WIDE("@tall9x40.bmp")},
                      {kSize, WIDE("13000")},
                      {kPosition, WIDE("bottomright")}})},
        {"a4_landscape_tiles", 150, 110,
         A4Landscape(
             {{kPath, WIDE("@distinct7x5.bmp")}, {kSize, WIDE("15000")}, {kRepeat, WIDE("on")}})},
    };
    return table;
}

const DpiScene& SolidScene() {
    const auto& table = Table();
    return *std::find_if(table.begin(), table.end(), [](const DpiScene& scene) {
        return std::strcmp(scene.name, "solid_center") == 0;
    });
}

// The pictures of the scene table and the solid one, in one temporary directory for the program.
const std::filesystem::path& Pictures() {
    static fixtures::TempDirectory directory;
    static const bool prepared =
        directory.ok() && scenes::PreparePictures(directory.path()) &&
        fixtures::WriteBmp24(directory.path() / "solid90x60.bmp", kSolidWidth, kSolidHeight,
                             [](int, int) { return kSolidColour; });
    static const std::filesystem::path none;
    return prepared ? directory.path() : none;
}

// The resolutions this run checks: the one WMP_EXPECT_DPI names; else every one where the
// process may choose (the Linux layer); else Windows' resolution at 100 % scaling.
struct Plan {
    std::vector<int> resolutions;
    std::string error;  // WMP_EXPECT_DPI names no resolution of the table
};

Plan ResolutionsToCheck() {
    Plan plan;
    const char* expected = std::getenv("WMP_EXPECT_DPI");
    if (expected != nullptr) {
        const int dpi = std::atoi(expected);
        if (std::find(std::begin(kResolutions), std::end(kResolutions), dpi) ==
            std::end(kResolutions)) {
            plan.error = std::string("WMP_EXPECT_DPI=") + expected +
                         " is none of the resolutions 96, 120, 144, 192";
        } else {
            plan.resolutions = {dpi};
        }
    } else if (display::CanChooseResolution()) {
        plan.resolutions.assign(std::begin(kResolutions), std::end(kResolutions));
    } else {
        plan.resolutions = {kWindowsDefaultResolution};
    }
    return plan;
}

bool Checks(int dpi) {
    const Plan plan = ResolutionsToCheck();
    return std::find(plan.resolutions.begin(), plan.resolutions.end(), dpi) !=
           plan.resolutions.end();
}

std::string NotCheckedHere(int dpi) {
    const std::string other = std::to_string(dpi);
    if (display::CanChooseResolution()) {
        return "this run is limited to the resolution WMP_EXPECT_DPI names";
    }
    return "this process paints at the display's one resolution, which WMP_EXPECT_DPI names (96 "
           "without it); the ctest entry display_resolution_dpi" +
           other + " runs " + other + " dpi in a Wine prefix at it";
}

int MemoryDCResolution() {
    const HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return 0;
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
    return dpi;
}

// Makes the process paint at `dpi` where it may; otherwise `dpi` must be what the display has.
::testing::AssertionResult PaintingAt(int dpi) {
    if (display::CanChooseResolution() && !display::ChooseResolution(dpi)) {
        return ::testing::AssertionFailure() << "the layer refused " << dpi << " dpi";
    }
    const int actual = MemoryDCResolution();
    if (actual != dpi) {
        return ::testing::AssertionFailure()
               << "a memory device context reports " << actual << " dpi, expected " << dpi
               << (display::CanChooseResolution()
                       ? ""
                       : " (the Wine prefix's LogPixels is not in force)");
    }
    return ::testing::AssertionSuccess();
}

// The scene's golden at `dpi`, under the goldens' directory.
std::filesystem::path GoldenName(int dpi, const char* scene) {
    return std::filesystem::path("dpi" + std::to_string(dpi)) / (std::string(scene) + ".png");
}

// The scene's canvas, painted by the library as a host loads it; null when it cannot be painted.
std::unique_ptr<Canvas> PaintWithLoadedPlugin(const DpiScene& scene, int* result) {
    const SettingsList settings = scenes::BuildSettings(scene.settings, Pictures());
    std::string error;
    std::unique_ptr<Canvas> canvas =
        scenes::PaintWithLoadedPlugin(settings, scene.width, scene.height, false, result, &error);
    if (canvas == nullptr) ADD_FAILURE() << error;
    return canvas;
}

// --- Device contexts report the resolution ---------------------------------------------------

// A preview whose memory device context, the one the plug-in asks, the test can look at.
class MemoryDCProbe : public WatermarkPreview {
  public:
    HDC MemoryDC() const { return memoryDC; }
};

class DisplayResolution : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        const Plan plan = ResolutionsToCheck();
        ASSERT_TRUE(plan.error.empty()) << plan.error;
        if (!Checks(GetParam())) GTEST_SKIP() << NotCheckedHere(GetParam());
    }
    display::ResolutionRestorer restorer_;
};

TEST_P(DisplayResolution, EveryDeviceContextReportsIt) {
    const int dpi = GetParam();
    ASSERT_TRUE(PaintingAt(dpi));
    const HDC memory = CreateCompatibleDC(nullptr);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSX), dpi);
    EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSY), dpi);
    DeleteDC(memory);

    const std::unique_ptr<Canvas> canvas = Canvas::Create(20, 20);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(GetDeviceCaps(canvas->dc(), LOGPIXELSY), dpi) << "the host's canvas";
    MemoryDCProbe probe;
    const SettingsList settings = scenes::BuildSettings(SolidScene().settings, Pictures());
    ASSERT_EQ(PVW_PaintImage(&probe, settings.head(), canvas->dc()), 1);
    ASSERT_NE(probe.MemoryDC(), nullptr);
    EXPECT_EQ(GetDeviceCaps(probe.MemoryDC(), LOGPIXELSY), dpi) << "the plug-in's memory DC";

    // Where there is a screen, it has the same resolution: the prefix's setting is the display's.
    if (const std::optional<display::ScreenResolution> screen = display::Screen()) {
        EXPECT_EQ(screen->x, dpi) << "the screen's LOGPIXELSX";
        EXPECT_EQ(screen->y, dpi) << "the screen's LOGPIXELSY";
    }
}

std::string DpiName(const ::testing::TestParamInfo<int>& info) {
    return "dpi" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(, DisplayResolution, ::testing::ValuesIn(kResolutions), DpiName);

// --- The scene table at each resolution --------------------------------------------------------

struct DpiCase {
    int dpi;
    const DpiScene* scene;
};

void PrintTo(const DpiCase& c, std::ostream* out) {
    *out << c.scene->name << " at " << c.dpi << " dpi";
}

class DisplayResolutionScenes : public ::testing::TestWithParam<DpiCase> {
  protected:
    int Dpi() const { return GetParam().dpi; }
    const DpiScene& Scene() const { return *GetParam().scene; }

    void SetUp() override {
        const Plan plan = ResolutionsToCheck();
        ASSERT_TRUE(plan.error.empty()) << plan.error;
        if (!Checks(Dpi())) GTEST_SKIP() << NotCheckedHere(Dpi());
        ASSERT_FALSE(Pictures().empty()) << "no temporary directory for the pictures";
        ASSERT_TRUE(PaintingAt(Dpi()));
    }
    display::ResolutionRestorer restorer_;
};

// Writes the canvas as the golden when goldens are being made, else compares with it.
TEST_P(DisplayResolutionScenes, LoadedPluginPaintsTheGolden) {
    int result = 0;
    const std::unique_ptr<Canvas> canvas = PaintWithLoadedPlugin(Scene(), &result);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(result, 1);
    const std::string difference =
        golden::WriteOrCompare(GoldenName(Dpi(), Scene().name), golden::FromCanvas(*canvas));
    EXPECT_TRUE(difference.empty()) << Scene().name << " at " << Dpi() << " dpi: " << difference;
}

std::vector<DpiCase> AllScenesAtAllResolutions() {
    std::vector<DpiCase> all;
    for (const int dpi : kResolutions) {
        for (const DpiScene& scene : Table()) all.push_back({dpi, &scene});
    }
    return all;
}

std::string SceneName(const ::testing::TestParamInfo<DpiCase>& info) {
    return "dpi" + std::to_string(info.param.dpi) + "_" + info.param.scene->name;
}

INSTANTIATE_TEST_SUITE_P(, DisplayResolutionScenes,
                         ::testing::ValuesIn(AllScenesAtAllResolutions()), SceneName);

// --- The drawn size follows the resolution -------------------------------------------------------

// The plug-in's own sheet and paper for a scene's settings and canvas.
class Geometry : public WatermarkPreview {
  public:
    explicit Geometry(const DpiScene& scene) {
        SettingsMap map;
        for (const auto& [key, value] : scene.settings) map.emplace(key, value);
        SetSettings(map);
        GetPaperSize(&paper);
        const SIZE canvas = {scene.width, scene.height};
        CalcPaperRect(&canvas, &paper, &sheet);
    }
    SIZE paper = {0, 0};
    RECT sheet = {0, 0, 0, 0};
};

// The drawn size as the picture drawing computes it: the sheet's height over the paper's height
// in inches at `dpi`, times the size in hundredths.
SIZE DrawnSizeByFormula(const DpiScene& scene, int dpi) {
    const Geometry geometry(scene);
    const double scale =
        (geometry.sheet.bottom - geometry.sheet.top) / ((geometry.paper.cy / 100.0) * dpi);
    return {static_cast<LONG>((kSolidSize / 100.0) * (kSolidWidth * scale)),
            static_cast<LONG>((kSolidSize / 100.0) * (kSolidHeight * scale))};
}

// The bounding box of the solid picture's pixels; its size is 0x0 when there are none, and
// `solid` says whether every pixel inside it has the colour.
struct Measured {
    int width = 0;
    int height = 0;
    bool solid = false;
};

Measured MeasureSolidPicture(const golden::Image& image) {
    int left = image.width, top = image.height, right = -1, bottom = -1;
    long count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if ((image.At(x, y) & 0x00FFFFFF) != kSolidColour) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            ++count;
        }
    }
    Measured measured;
    if (right < 0) return measured;
    measured.width = right - left + 1;
    measured.height = bottom - top + 1;
    measured.solid = count == static_cast<long>(measured.width) * measured.height;
    return measured;
}

// The solid scene at `dpi`: painted here where this process can paint at it, else the golden
// that Wine painted in a prefix at that resolution.
std::optional<golden::Image> SolidSceneAt(int dpi, bool* painted) {
    *painted = Checks(dpi);
    if (*painted) {
        if (!PaintingAt(dpi)) return std::nullopt;
        int result = 0;
        const std::unique_ptr<Canvas> canvas = PaintWithLoadedPlugin(SolidScene(), &result);
        if (canvas == nullptr || result != 1) return std::nullopt;
        return golden::FromCanvas(*canvas);
    }
    return golden::ReadPng(golden::Directory() / GoldenName(dpi, SolidScene().name));
}

TEST(DisplayResolutionDrawnSize, At144DpiThePictureIsTwoThirdsOfItsSizeAt96) {
    const Plan plan = ResolutionsToCheck();
    ASSERT_TRUE(plan.error.empty()) << plan.error;
    if (!golden::WriteDirectory().empty()) GTEST_SKIP() << "the goldens are being made";
    if (!Checks(96) && !Checks(144)) {
        GTEST_SKIP() << "this process paints at neither 96 nor 144 dpi; the entries at those "
                        "resolutions check it";
    }
    ASSERT_FALSE(Pictures().empty()) << "no temporary directory for the pictures";
    display::ResolutionRestorer restorer;
    Measured measured[2];
    const int dpis[2] = {96, 144};
    for (int i = 0; i < 2; ++i) {
        bool painted = false;
        const std::optional<golden::Image> image = SolidSceneAt(dpis[i], &painted);
        ASSERT_TRUE(image.has_value()) << dpis[i] << " dpi";
        measured[i] = MeasureSolidPicture(*image);
        const SIZE formula = DrawnSizeByFormula(SolidScene(), dpis[i]);
        const char* from = painted ? " (painted here)" : " (the golden made under Wine)";
        EXPECT_TRUE(measured[i].solid) << dpis[i] << " dpi" << from;
        EXPECT_EQ(measured[i].width, formula.cx) << dpis[i] << " dpi" << from;
        EXPECT_EQ(measured[i].height, formula.cy) << dpis[i] << " dpi" << from;
    }
    // Each size is the truncation of a value 2/3 of the other's: 3 x d144 lies within 2 below
    // and 1 above 2 x d96.
    const Measured& at96 = measured[0];
    const Measured& at144 = measured[1];
    ASSERT_GT(at96.width, 3) << "the picture must be large enough to show the ratio";
    EXPECT_GE(3 * at144.width, 2 * at96.width - 2);
    EXPECT_LE(3 * at144.width, 2 * at96.width + 1);
    EXPECT_GE(3 * at144.height, 2 * at96.height - 2);
    EXPECT_LE(3 * at144.height, 2 * at96.height + 1);
    EXPECT_LT(at144.width, at96.width);
    EXPECT_LT(at144.height, at96.height);
}

}  // namespace
