// The plug-in as a host sees it: loaded from its library, driven through the three exports.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/canvas.h"
#include "host/plugin_loader.h"
#include "plugin/watermark_preview.h"
#include "support/settings_list.h"

namespace {

// The tests reach the exports in two ways. Some call through the pointers of the loaded library
// and judge the outcome by pixels; the others pass objects of this program's own classes to the
// PVW_PaintImage linked into it, so that the gathered settings can be read. The canvas starts out
// filled with kUntouched, so a pixel that still holds that value was not painted. An object taken
// from create goes back through release in the same test.
constexpr std::uint32_t kUntouched = 0x00123456;
constexpr std::uint32_t kCanvasWhite = 0x00FFFFFF;
constexpr std::uint32_t kSheetFill = 0x00FAFAFA;

class PluginExports : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use plugin_ and
    // canvas_ without checking them again.
    void SetUp() override {
        std::string error;
        plugin_ = PluginLibrary::Load(PluginLibrary::DefaultPath(), &error);
        ASSERT_NE(plugin_, nullptr) << error;
        canvas_ = Canvas::Create(200, 150);
        ASSERT_NE(canvas_, nullptr);
        canvas_->Fill(kUntouched);
    }
    std::unique_ptr<PluginLibrary> plugin_;
    std::unique_ptr<Canvas> canvas_;
};

TEST_F(PluginExports, CreatePaintReleaseDrawsTheSheet) {
    void* object = plugin_->create();
    ASSERT_NE(object, nullptr);
    const SettingsList settings = {{WIDE("jobtype"), WIDE("print")}};
    EXPECT_EQ(plugin_->paint(object, settings.head(), canvas_->dc()), 1);
    EXPECT_EQ(canvas_->Pixel(0, 0), kCanvasWhite);
    // The sheet is 85 wide and 120 high: x 100 lies between 57 and 142 and y 70 between 10 and
    // 130, while (0, 0) above lies outside it and shows the canvas colour.
    EXPECT_EQ(canvas_->Pixel(100, 70), kSheetFill) << "inside the sheet (57, 10, 142, 130)";
    plugin_->release(object);
}

TEST_F(PluginExports, NullArgumentsAreRefusedWithoutTouchingTheCanvas) {
    void* object = plugin_->create();
    ASSERT_NE(object, nullptr);
    const SettingsList settings = {{WIDE("a"), WIDE("1")}};
    // Each of the three calls has one null and two good arguments, so no check can hide behind
    // another.
    EXPECT_EQ(plugin_->paint(nullptr, settings.head(), canvas_->dc()), 0);
    EXPECT_EQ(plugin_->paint(object, nullptr, canvas_->dc()), 0);
    EXPECT_EQ(plugin_->paint(object, settings.head(), nullptr), 0);
    EXPECT_EQ(canvas_->Pixel(0, 0), kUntouched);
    plugin_->release(object);
    plugin_->release(nullptr);
}

TEST_F(PluginExports, AListWithoutACompletePairIsRefusedAndTheCanvasKept) {
    void* object = plugin_->create();
    ASSERT_NE(object, nullptr);
    SettingsList incomplete;
    // The first node has only a value and the second only a key. The list head is not null, so the
    // refusal has to come from finding no complete pair, and the two halves must not be joined
    // into one.
    incomplete.Add(nullptr, WIDE("1")).Add(WIDE("a"), nullptr);
    EXPECT_EQ(plugin_->paint(object, incomplete.head(), canvas_->dc()), 0);
    EXPECT_EQ(canvas_->Pixel(0, 0), kUntouched);
    plugin_->release(object);
}

TEST_F(PluginExports, ExportsResolveByOrdinalWhereThePlatformHasThem) {
    // Ordinal 1 serves as the probe: where it resolves to nothing the platform is taken to have no
    // ordinals, and the test is skipped instead of failed.
    if (plugin_->SymbolByOrdinal(1) == nullptr) GTEST_SKIP() << "no ordinals on this platform";
    EXPECT_EQ(plugin_->SymbolByOrdinal(PVW_ORDINAL_CREATE_OBJECT),
              reinterpret_cast<void*>(plugin_->create));
    EXPECT_EQ(plugin_->SymbolByOrdinal(PVW_ORDINAL_PAINT_IMAGE),
              reinterpret_cast<void*>(plugin_->paint));
    EXPECT_EQ(plugin_->SymbolByOrdinal(PVW_ORDINAL_RELEASE_OBJECT),
              reinterpret_cast<void*>(plugin_->release));
    EXPECT_EQ(plugin_->SymbolByOrdinal(PVW_ORDINAL_DLLMAIN), plugin_->Symbol("DllMain"));
}

// The gathering of the host's list, seen through the settings the object ends up with. The
// objects are test subclasses, handed to this program's own copy of the exports: an exception
// thrown in this program could not unwind through the library's frames.
class RecordingPreview : public WatermarkPreview {
  public:
    const SettingsMap& Settings() const { return settings; }
    int paints = 0;
    // Counting instead of drawing shows whether the export called the object, and how often.
    void Paint(HDC) override { ++paints; }
};

struct GatherCase {
    const char* name;
    SettingsList list;
    // Compared as a whole map, so a surplus entry fails the case just as a missing one does.
    SettingsMap expected;
};

TEST_F(PluginExports, GatheringSkipsIncompleteNodesAndKeepsTheFirstOfEqualKeys) {
    SettingsList skipped;
    skipped.Add(WIDE("a"), WIDE("1")).Add(nullptr, WIDE("x")).Add(WIDE("b"), WIDE("2"));
    // Both nodes are complete, so only the order decides: a=1 followed by a=2 must leave a=1.
    SettingsList duplicate;
    duplicate.Add(WIDE("a"), WIDE("1")).Add(WIDE("a"), WIDE("2"));
    SettingsList empty;
    empty.Add(WIDE(""), WIDE("k")).Add(WIDE("v"), WIDE(""));
    const GatherCase cases[] = {
        {"null key in the middle", skipped, {{WIDE("a"), WIDE("1")}, {WIDE("b"), WIDE("2")}}},
        {"first key wins", duplicate, {{WIDE("a"), WIDE("1")}}},
        {"empty strings are stored", empty, {{WIDE(""), WIDE("k")}, {WIDE("v"), WIDE("")}}},
    };
    for (const GatherCase& c : cases) {
        // A new object for each case keeps the settings and the paint count of one case out of the
        // next.
        RecordingPreview preview;
        EXPECT_EQ(PVW_PaintImage(&preview, c.list.head(), canvas_->dc()), 1) << c.name;
        EXPECT_EQ(preview.Settings(), c.expected) << c.name;
        EXPECT_EQ(preview.paints, 1) << c.name;
    }
}

TEST_F(PluginExports, ARefusedRequestLeavesTheEarlierSettings) {
    RecordingPreview preview;
    const SettingsList first = {{WIDE("a"), WIDE("1")}, {WIDE("b"), WIDE("2")}};
    ASSERT_EQ(PVW_PaintImage(&preview, first.head(), canvas_->dc()), 1);
    // The only node has no value, so nothing is gathered. The two entries of the first request
    // must survive, which shows that the object's map is replaced only once there is something to
    // replace it with.
    SettingsList none;
    none.Add(WIDE("c"), nullptr);
    EXPECT_EQ(PVW_PaintImage(&preview, none.head(), canvas_->dc()), 0);
    EXPECT_EQ(preview.Settings().size(), 2u);
    EXPECT_EQ(preview.paints, 1) << "the object is not called for an empty map";
    // The new list lacks b on purpose: merging would leave a=3 and b=2, replacing leaves a=3
    // alone.
    const SettingsList second = {{WIDE("a"), WIDE("3")}};
    ASSERT_EQ(PVW_PaintImage(&preview, second.head(), canvas_->dc()), 1);
    EXPECT_EQ(preview.Settings(), (SettingsMap{{WIDE("a"), WIDE("3")}})) << "replaced whole";
}

class ThrowingPreview : public RecordingPreview {
  public:
    void Paint(HDC) override { throw std::runtime_error("paint failed"); }
};

// The result 0 alone does not mean that the settings were kept as they were: here they are stored
// before Paint is called, so they stay after it throws, unlike in a refused request.
TEST_F(PluginExports, AnExceptionInPaintGivesZeroAndKeepsTheNewSettings) {
    ThrowingPreview preview;
    const SettingsList settings = {{WIDE("a"), WIDE("1")}};
    EXPECT_EQ(PVW_PaintImage(&preview, settings.head(), canvas_->dc()), 0);
    EXPECT_EQ(preview.Settings(), (SettingsMap{{WIDE("a"), WIDE("1")}}));
}

TEST_F(PluginExports, ACanvasOfTheStockBitmapStillCompletesTheRequest) {
    void* object = plugin_->create();
    ASSERT_NE(object, nullptr);
    const HDC bare = CreateCompatibleDC(nullptr);  // holds only the 1x1 stock bitmap
    const SettingsList settings = {{WIDE("a"), WIDE("1")}};
    EXPECT_EQ(plugin_->paint(object, settings.head(), bare), 1);
    DeleteDC(bare);
    plugin_->release(object);
}

// A canvas handle that names no device context (one deleted, one of a pen) is not the host's
// null: the request completes, every drawing call on it fails as GDI's calls fail, and nothing
// is drawn anywhere; the next paint into a real canvas is the usual one.
TEST_F(PluginExports, ACanvasHandleOfNoDeviceContextCompletesTheRequestDrawingNothing) {
    void* object = plugin_->create();
    ASSERT_NE(object, nullptr);
    const SettingsList settings = {{WIDE("jobtype"), WIDE("print")}};
    const HDC deleted = CreateCompatibleDC(nullptr);
    ASSERT_NE(deleted, nullptr);
    // The variable keeps its value after the deletion, so the export sees a handle that is not
    // null and goes on to paint.
    DeleteDC(deleted);
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(plugin_->paint(object, settings.head(), deleted), 1) << "a deleted device context";
    EXPECT_EQ(plugin_->paint(object, settings.head(), reinterpret_cast<HDC>(pen)), 1)
        << "a pen's handle";
    DeleteObject(pen);
    EXPECT_EQ(canvas_->Pixel(0, 0), kUntouched);
    // The same object is used again, so the two failed paints must not have left it in a state
    // that spoils a good one.
    EXPECT_EQ(plugin_->paint(object, settings.head(), canvas_->dc()), 1);
    EXPECT_EQ(canvas_->Pixel(100, 70), kSheetFill);
    plugin_->release(object);
}

}  // namespace
