// Previews painted on several threads at once, each with its own object, against the goldens.
// Not part of the WebAssembly build, which has no threads.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/canvas.h"
#include "plugin/watermark_preview.h"
#include "support/bmp_fixtures.h"
#include "support/golden_image.h"
#include "support/golden_scenes.h"
#include "support/settings_list.h"

namespace {

using scenes::Scene;

const std::filesystem::path& Pictures() {
    static fixtures::TempDirectory directory;
    static const bool prepared = directory.ok() && scenes::PreparePictures(directory.path());
    static const std::filesystem::path none;
    return prepared ? directory.path() : none;
}

const Scene* FindScene(const std::string& name) {
    for (const Scene& scene : scenes::Table()) {
        if (name == scene.name) return &scene;
    }
    return nullptr;
}

// A host may paint from several threads, each with its own preview object (a preview service, a
// batch renderer): every paint made on four threads at once is the golden, a picture placed once
// and tiled alike.
TEST(PreviewScenesThreads, FourThreadsPaintingAtOnceEachPaintTheGolden) {
    ASSERT_FALSE(Pictures().empty()) << "no temporary directory for the pictures";
    for (const char* name : {"single_custom_offset", "tiles_22x17"}) {
        const Scene* scene = FindScene(name);
        ASSERT_NE(scene, nullptr) << name;
        const std::optional<golden::Image> expected =
            golden::ReadPng(golden::Directory() / (std::string(name) + ".png"));
        ASSERT_TRUE(expected.has_value()) << "no golden for " << name;
        const SettingsList settings = scenes::BuildSettings(scene->settings, Pictures());
        constexpr int kThreads = 4;
        constexpr int kPaints = 8;
        std::vector<std::string> differences(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                WatermarkPreview preview;
                for (int i = 0; i < kPaints && differences[t].empty(); ++i) {
                    int result = 0;
                    const std::unique_ptr<Canvas> canvas =
                        scenes::Paint(PVW_PaintImage, &preview, settings, scene->width,
                                      scene->height, scene->bottomUp, &result);
                    if (canvas == nullptr || result != 1) {
                        differences[t] = "paint " + std::to_string(i) + " failed";
                    } else {
                        differences[t] = golden::Describe(*expected, golden::FromCanvas(*canvas));
                    }
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_TRUE(differences[t].empty())
                << name << ", thread " << t << ": " << differences[t];
        }
    }
}

}  // namespace
