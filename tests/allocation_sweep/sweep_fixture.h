// What every allocation sweep paints: an A4 sheet with a small picture of the tests' own, once
// placed at the centre and once tiled, each on a canvas of its own, and the pixels that a paint
// without any failure gives for each.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/canvas.h"
#include "platform/win32.h"
#include "settings/settings_map.h"
#include "support/bmp_fixtures.h"
#include "support/canvas_pixels.h"
#include "support/settings_list.h"

namespace sweep {

// Fills every canvas before a request: a pixel that still holds it was not painted.
constexpr std::uint32_t kMarker = 0xFF111111;
// A sweep that has not met a run without failure after this many is taken as endless.
constexpr long kMostAllocations = 20000;

using Pixels = std::vector<std::uint32_t>;
using Pairs = std::vector<std::pair<WString, WString>>;

using ::PixelsOf;
bool HoldsOnlyMarker(const Canvas& canvas);

// One request's settings, in the order the host lists them.
struct Request {
    const char* name;
    Pairs pairs;
    SettingsList list;
    // The settings an object holds after a request that gathered the first `count` pairs.
    SettingsMap FirstPairs(std::size_t count) const;
};

// Whether the seam takes effect in this program (a sanitizer's allocator might be used instead).
bool SeamTakesEffect();

class SweepTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh object's paint of `request` on `canvas`, marker first; 0 or 1 as the export says.
    static int PaintOnce(const Request& request, Canvas& canvas);

    fixtures::TempDirectory directory_;
    std::unique_ptr<Canvas> singleCanvas_;
    std::unique_ptr<Canvas> tiledCanvas_;
    Request single_;
    Request tiled_;
    Pixels singleReference_;
    Pixels tiledReference_;
};

}  // namespace sweep
