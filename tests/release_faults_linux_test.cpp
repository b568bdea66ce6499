// A fault inside the layer's release and restore functions (DeleteObject, DeleteDC, SelectClipRgn,
// SelectObject), which the plug-in's owners call from their destructors: at each call of a paint in
// turn, and one while another fault is already unwinding the request. The host lives, the request
// ends with 0, what stays after the object's release is at most what the faulting deletion could
// not delete, and the object's next paint equals a clean paint.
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

constexpr std::uint32_t kMarker = 0x00123456;

struct Armed {
    const char* function;
    int nth;
};

class FaultInARelease : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        plugin_ = PluginLibrary::Load(PluginLibrary::DefaultPath(), &error);
        ASSERT_NE(plugin_, nullptr) << error;
        ASSERT_TRUE(directory_.ok());
        const auto file = directory_.path() / "logo.bmp";
        ASSERT_TRUE(fixtures::WriteBmp24(
            file, 40, 30, [](int x, int y) { return fixtures::FramedGradient(40, 30, x, y); }));
        path_ = fixtures::ToWide(file);
        canvas_ = Canvas::Create(120, 170);
        ASSERT_NE(canvas_, nullptr);
    }
    void TearDown() override { WlFaultInCall(nullptr, 0); }

    SettingsList Settings(bool tiled) const {
        SettingsList settings = {{u"documentsize_x", u"21000"},
                                 {u"documentsize_y", u"29700"},
                                 {u"piw_filepath", path_.c_str()},
                                 {u"piw_size", u"3000"}};
        if (tiled) settings.Add(u"piw_repeat", u"on");
        return settings;
    }
    std::vector<std::uint32_t> CleanPaint(const SettingsList& settings) {
        void* object = plugin_->create();
        canvas_->Fill(kMarker);
        EXPECT_EQ(plugin_->paint(object, settings.head(), canvas_->dc()), 1);
        plugin_->release(object);
        return PixelsOf(*canvas_);
    }
    // One paint with the calls armed, then the object's next paint and its release. The first
    // paint's result (0 when a fault ended it).
    int PaintArmed(const SettingsList& settings, const std::vector<Armed>& armed,
                   const std::vector<std::uint32_t>& expected, long mayStay) {
        const object_counts::Counts counts;
        void* object = plugin_->create();
        EXPECT_NE(object, nullptr);
        canvas_->Fill(kMarker);
        for (const Armed& call : armed) WlFaultInCall(call.function, call.nth);
        const int result = plugin_->paint(object, settings.head(), canvas_->dc());
        WlFaultInCall(nullptr, 0);
        canvas_->Fill(kMarker);
        EXPECT_EQ(plugin_->paint(object, settings.head(), canvas_->dc()), 1) << "the next paint";
        EXPECT_EQ(PixelsOf(*canvas_), expected) << "the next paint";
        plugin_->release(object);
        long alive = 0;
        for (const DWORD kind : object_counts::kKinds) alive += counts.Alive(kind);
        EXPECT_LE(alive, result == 0 ? mayStay : 0) << "objects left after the release";
        return result;
    }

    std::unique_ptr<PluginLibrary> plugin_;
    fixtures::TempDirectory directory_;
    WString path_;
    std::unique_ptr<Canvas> canvas_;
};

TEST_F(FaultInARelease, AtEachCallOfAPaint) {
    for (const bool tiled : {false, true}) {
        const SettingsList settings = Settings(tiled);
        const std::vector<std::uint32_t> expected = CleanPaint(settings);
        for (const char* function : {"DeleteObject", "DeleteDC", "SelectClipRgn", "SelectObject"}) {
            // Only a deletion that faulted leaves its object; nothing else may stay.
            const long mayStay = std::string(function).rfind("Delete", 0) == 0 ? 1 : 0;
            int nth = 1;
            for (; nth <= 64; ++nth) {
                SCOPED_TRACE(testing::Message() << (tiled ? "tiled" : "single") << ": " << function
                                                << " faults at its call " << nth);
                if (PaintArmed(settings, {{function, nth}}, expected, mayStay) != 0) break;
            }
            EXPECT_GT(nth, 1) << function << " is called in a paint";
            EXPECT_LE(nth, 64) << function << " kept faulting";
        }
    }
}

// A selection that faults ends the request; a deletion that faults while that fault unwinds the
// request's frames must not end the host.
TEST_F(FaultInARelease, WhileAnotherFaultUnwinds) {
    for (const bool tiled : {false, true}) {
        const SettingsList settings = Settings(tiled);
        const std::vector<std::uint32_t> expected = CleanPaint(settings);
        for (int selection = 1; selection <= 8; ++selection) {
            for (int deletion = 1; deletion <= 4; ++deletion) {
                SCOPED_TRACE(testing::Message() << (tiled ? "tiled" : "single") << ": SelectObject "
                                                << selection << ", DeleteObject " << deletion);
                PaintArmed(settings, {{"SelectObject", selection}, {"DeleteObject", deletion}},
                           expected, 1);
            }
        }
    }
}

}  // namespace
