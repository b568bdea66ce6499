// Helpers shared by the tests that check GDI's rules on both targets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "host/canvas.h"
#include "platform/win32.h"

namespace gdi_test {

// A 16384 x 16384 bitmap of 32 bpp takes 1 GiB. The real GDI makes it in a 64-bit process and
// refuses it in a 32-bit one, which has no room for it; our layer refuses it on every processor,
// keeping the 32-bit process's limit (winlayer/src/size_limits.h).
#if defined(_WIN32)
constexpr bool kGibibyteBitmapsMade = sizeof(void*) == 8;
#else
constexpr bool kGibibyteBitmapsMade = false;
#endif
constexpr int kGibibyteBitmapSide = kGibibyteBitmapsMade ? 16384 : -1;

constexpr std::uint32_t kMarker = 0xFF111111;
constexpr COLORREF kPenColor = RGB(255, 0, 0);
constexpr COLORREF kBrushColor = RGB(0, 255, 0);
constexpr std::uint32_t kPenPixel = 0x00FF0000;
constexpr std::uint32_t kBrushPixel = 0x0000FF00;

class MemoryDc {
  public:
    MemoryDc() : dc_(CreateCompatibleDC(nullptr)) {}
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    ~MemoryDc() {
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    HDC get() const { return dc_; }

  private:
    HDC dc_;
};

inline BITMAP Describe(HGDIOBJ bitmap) {
    BITMAP description = {};
    EXPECT_EQ(GetObjectW(bitmap, sizeof(description), &description), int(sizeof(BITMAP)));
    return description;
}

inline std::unique_ptr<Canvas> MarkedCanvas(int width, int height, bool bottomUp = false) {
    auto canvas = Canvas::Create(width, height, bottomUp);
    if (canvas != nullptr) canvas->Fill(kMarker);
    return canvas;
}

// A 1 bpp bitmap of `width` x 1 whose first `ones` pixels are set, made as GDI makes monochrome
// bitmaps: compatible with a memory DC that still holds its default bitmap.
inline HBITMAP MonoRow(HDC monoDc, int width, int ones) {
    const HBITMAP bitmap = CreateCompatibleBitmap(monoDc, width, 1);
    const HGDIOBJ old = SelectObject(monoDc, bitmap);
    const HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    const HGDIOBJ oldPen = SelectObject(monoDc, white);
    if (ones > 1) Rectangle(monoDc, 0, 0, ones, 1);
    SelectObject(monoDc, oldPen);
    DeleteObject(white);
    SelectObject(monoDc, old);
    return bitmap;
}

}  // namespace gdi_test
