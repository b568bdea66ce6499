// What the StretchBlt tests share: the call's arguments, the marker and a clip helper.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "host/canvas.h"

namespace stretchblt_test {

constexpr std::uint32_t kMarker = 0x5a5a5a5au;  // what an untouched destination pixel holds

struct Call {
    int xd, yd, wd, hd, xs, ys, ws, hs;
};

// Selects a rectangular clip into the canvas's DC; the region handle is not needed afterwards.
inline void Clip(const Canvas& canvas, int l, int t, int r, int b) {
    HRGN region = CreateRectRgn(l, t, r, b);
    ASSERT_NE(region, nullptr);
    SelectClipRgn(canvas.dc(), region);
    DeleteObject(region);
}

}  // namespace stretchblt_test
