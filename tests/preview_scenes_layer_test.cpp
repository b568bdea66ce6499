// What the paint leaves behind, counted by our Windows layer (Windows has no such counters): the
// pens, brushes, regions, pictures and source device contexts of a paint are all gone when it
// returns, and the object's own memory device context and off-screen bitmap go with the object.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "host/canvas.h"
#include "host/plugin_loader.h"
#include "support/bmp_fixtures.h"
#include "support/golden_scenes.h"
#include "winlayer/testing.h"

namespace {

using scenes::Scene;

constexpr std::array<DWORD, 5> kKinds = {OBJ_BITMAP, OBJ_PEN, OBJ_BRUSH, OBJ_REGION, OBJ_MEMDC};
constexpr std::array<const char*, 5> kKindNames = {"bitmaps", "pens", "brushes", "regions",
                                                   "memory DCs"};

std::array<long, 5> Alive() {
    std::array<long, 5> alive{};
    for (std::size_t i = 0; i < kKinds.size(); ++i) alive[i] = WlObjectsAlive(kKinds[i]);
    return alive;
}

class PreviewScenesObjects : public ::testing::TestWithParam<Scene> {};

TEST_P(PreviewScenesObjects, APaintLeavesOnlyTheObjectsOwnHandles) {
    const Scene& scene = GetParam();
    if (scene.needsCorpus && !scenes::CorpusAvailable()) {
        GTEST_SKIP() << "the BMP corpus is not at " << scenes::CorpusDirectory().string();
    }
    static fixtures::TempDirectory pictures;
    static const bool prepared = pictures.ok() && scenes::PreparePictures(pictures.path());
    ASSERT_TRUE(prepared);
    std::string error;
    const std::unique_ptr<PluginLibrary> plugin =
        PluginLibrary::Load(PluginLibrary::DefaultPath(), &error);
    ASSERT_NE(plugin, nullptr) << error;
    const SettingsList settings = scenes::BuildSettings(scene.settings, pictures.path());
    std::unique_ptr<Canvas> canvas = Canvas::Create(scene.width, scene.height, scene.bottomUp);
    ASSERT_NE(canvas, nullptr);

    const std::array<long, 5> before = Alive();
    void* object = plugin->create();
    ASSERT_NE(object, nullptr);
    for (int paint = 1; paint <= 2; ++paint) {
        ASSERT_EQ(plugin->paint(object, settings.head(), canvas->dc()), 1) << scene.name;
        // After a paint the object holds exactly one memory DC and one off-screen bitmap.
        const std::array<long, 5> during = Alive();
        for (std::size_t i = 0; i < kKinds.size(); ++i) {
            const long own = kKinds[i] == OBJ_BITMAP || kKinds[i] == OBJ_MEMDC ? 1 : 0;
            EXPECT_EQ(during[i] - before[i], own)
                << scene.name << ": " << kKindNames[i] << " alive after paint " << paint;
        }
    }
    plugin->release(object);
    const std::array<long, 5> after = Alive();
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        EXPECT_EQ(after[i], before[i]) << scene.name << ": " << kKindNames[i] << " after release";
    }
}

std::string SceneName(const ::testing::TestParamInfo<Scene>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(, PreviewScenesObjects, ::testing::ValuesIn(scenes::Table()), SceneName);

}  // namespace
