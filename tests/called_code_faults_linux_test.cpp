// A fault inside the Linux layer's own code while the loaded plug-in calls it (the layer's seam
// makes LoadImageW fault after it has opened the file): the request ends with 0, the layer's frames
// and the plug-in's unwind (the file is closed again, no GDI object is left beyond the object's own
// memory device context and off-screen bitmap), and the next request paints normally.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "host/plugin_loader.h"
#include "support/bmp_fixtures.h"
#include "support/canvas_pixels.h"
#include "support/object_counts_linux.h"
#include "support/settings_list.h"
#include "winlayer/testing.h"

namespace {

using object_counts::Counts;

int OpenFileCount() {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) return -1;
    while (readdir(fds) != nullptr) ++count;
    closedir(fds);
    return count;
}

TEST(FaultInTheLayer, EndsTheRequestAndLeavesNothingBehind) {
    std::string error;
    const auto plugin = PluginLibrary::Load(PluginLibrary::DefaultPath(), &error);
    ASSERT_NE(plugin, nullptr) << error;
    const fixtures::TempDirectory directory;
    const auto file = directory.path() / "logo.bmp";
    ASSERT_TRUE(fixtures::WriteBmp24(
        file, 40, 30, [](int x, int y) { return fixtures::FramedGradient(40, 30, x, y); }));
    const WString path = fixtures::ToWide(file);
    const auto canvas = Canvas::Create(120, 170);
    ASSERT_NE(canvas, nullptr);

    for (const bool tiled : {false, true}) {
        SCOPED_TRACE(tiled ? "tiled" : "single picture");
        SettingsList settings = {{u"piw_filepath", path.c_str()}, {u"piw_size", u"3000"}};
        if (tiled) settings.Add(u"piw_repeat", u"on");

        void* reference = plugin->create();
        ASSERT_EQ(plugin->paint(reference, settings.head(), canvas->dc()), 1);
        const std::vector<std::uint32_t> expected = PixelsOf(*canvas);
        plugin->release(reference);

        const Counts counts;
        const int files = OpenFileCount();
        void* object = plugin->create();
        ASSERT_NE(object, nullptr);
        canvas->Fill(0x00123456);
        WlFaultInNextImageLoad();
        EXPECT_EQ(plugin->paint(object, settings.head(), canvas->dc()), 0);
        EXPECT_EQ(canvas->Pixel(0, 0), 0x00123456u) << "the host's canvas is not touched";
        EXPECT_EQ(OpenFileCount(), files) << "the layer closed the picture file";
        EXPECT_EQ(counts.Alive(OBJ_MEMDC), 1) << "the object's own memory device context";
        EXPECT_EQ(counts.Alive(OBJ_BITMAP), 1) << "the object's own off-screen bitmap";
        EXPECT_EQ(counts.Alive(OBJ_REGION), 0);

        EXPECT_EQ(plugin->paint(object, settings.head(), canvas->dc()), 1);
        EXPECT_TRUE(PixelsOf(*canvas) == expected) << "the next request paints normally";
        plugin->release(object);
        counts.ExpectNothingAlive();
    }
}

}  // namespace
