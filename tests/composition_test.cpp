// The preview's drawing of its page (render/composition.cpp, render/drawing.cpp): DrawFilledRect
// against what the real GDI draws, on both targets.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "host/canvas.h"
#include "platform/win32.h"
#include "render/drawing.h"

namespace {

// DrawFilledRect: the rectangle as GDI draws a width-1 solid pen and a solid brush.
constexpr std::uint32_t kMarker = 0x00123456;
constexpr COLORREF kFill = 0x302010;     // lands as 0x00102030
constexpr COLORREF kOutline = 0x0000FF;  // lands as 0x00FF0000

// What the real GDI draws, as measured: inverted rectangles are normalised, nothing is drawn for
// an empty one or a single pixel, the outermost ring takes the pen and the rest the brush.
std::uint32_t GdiRectanglePixel(RECT r, int x, int y) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    const LONG w = r.right - r.left;
    const LONG h = r.bottom - r.top;
    if (w == 0 || h == 0 || (w == 1 && h == 1)) return kMarker;
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return kMarker;
    const bool border = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
    return border ? 0x00FF0000 : 0x00102030;
}

TEST(Composition, DrawFilledRectDrawsAsGdiAndRestoresTheDC) {
    const struct {
        const char* name;
        RECT rect;
    } cases[] = {
        {"4x4", {2, 2, 6, 6}},
        {"inverted", {6, 7, 2, 2}},
        {"single pixel", {2, 2, 3, 3}},
        {"2x1", {2, 2, 4, 3}},
        {"1x3 column", {5, 1, 6, 4}},
        {"empty", {3, 3, 3, 8}},
        {"overhang", {-2, -2, 3, 3}},
        {"covers all", {-1, -1, 13, 11}},
        {"corner only", {11, 9, 14, 12}},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<Canvas> canvas = Canvas::Create(12, 10);
        ASSERT_NE(canvas, nullptr);
        canvas->Fill(kMarker);
        const HGDIOBJ penBefore = GetCurrentObject(canvas->dc(), OBJ_PEN);
        const HGDIOBJ brushBefore = GetCurrentObject(canvas->dc(), OBJ_BRUSH);
        render::DrawFilledRect(canvas->dc(), c.rect, kFill, kOutline, 1, PS_SOLID);
        int wrong = 0;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 12; ++x) {
                if (canvas->Pixel(x, y) == GdiRectanglePixel(c.rect, x, y)) continue;
                if (wrong++ == 0) {
                    ADD_FAILURE() << c.name << ": first wrong pixel (" << x << ", " << y
                                  << ") is 0x" << std::hex << canvas->Pixel(x, y) << ", expected 0x"
                                  << GdiRectanglePixel(c.rect, x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
        EXPECT_EQ(GetCurrentObject(canvas->dc(), OBJ_PEN), penBefore) << c.name;
        EXPECT_EQ(GetCurrentObject(canvas->dc(), OBJ_BRUSH), brushBefore) << c.name;
    }
    // A null device context: nothing to draw on, and nothing else happens.
    const std::unique_ptr<Canvas> canvas = Canvas::Create(12, 10);
    ASSERT_NE(canvas, nullptr);
    canvas->Fill(kMarker);
    render::DrawFilledRect(nullptr, RECT{0, 0, 12, 10}, kFill, kOutline, 1, PS_SOLID);
    EXPECT_EQ(canvas->Pixel(5, 5), kMarker);
}

}  // namespace
