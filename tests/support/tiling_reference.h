// What the tiling tests share: the pictures, the sheet's clip as the preview selects it, and the
// reference tiling of one StretchBlt of the whole picture per tile.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "host/canvas.h"
#include "platform/win32.h"
#include "support/bmp_fixtures.h"
#include "support/golden_image.h"

namespace tiling_test {

constexpr std::uint32_t kMarker = 0xA5123456;  // a canvas pixel nothing has written

// Every pixel differs from its neighbours and from the frame, so a wrong sample, a wrong AND of
// shrinking or a shifted copy shows.
inline std::uint32_t Speckled(int x, int y) {
    const std::uint32_t v =
        static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
    return (v ^ (v >> 13)) & 0x00FFFFFFu;
}

// A picture file of the test's own, loaded as the preview loads it and held by a memory DC.
class Picture {
  public:
    Picture(const std::filesystem::path& file, HDC like) {
        bitmap_ = static_cast<HBITMAP>(LoadImageW(nullptr, fixtures::ToWide(file).c_str(),
                                                  IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        if (bitmap_ == nullptr) return;
        BITMAP info = {};
        if (GetObjectW(bitmap_, sizeof(info), &info) == 0) return;
        size_ = {info.bmWidth, info.bmHeight};
        dc_ = CreateCompatibleDC(like);
        if (dc_ != nullptr) SelectObject(dc_, bitmap_);
    }
    ~Picture() {
        if (dc_ != nullptr) DeleteDC(dc_);
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return dc_ != nullptr; }
    HDC dc() const { return dc_; }
    SIZE size() const { return size_; }

  private:
    HBITMAP bitmap_ = nullptr;
    HDC dc_ = nullptr;
    SIZE size_ = {0, 0};
};

// The clip the preview draws its picture through: the sheet inside its one-pixel border.
inline void ClipToSheetInside(HDC dc, const RECT& sheet) {
    const HRGN region =
        CreateRectRgn(sheet.left + 1, sheet.top + 1, sheet.right - 1, sheet.bottom - 1);
    ASSERT_NE(region, nullptr);
    SelectClipRgn(dc, region);
    DeleteObject(region);
}

// Tiles one by one: rows from the sheet's top, columns from its left, one StretchBlt each.
inline void StretchTileByTile(HDC dc, const Picture& picture, const RECT& sheet, SIZE drawn) {
    if (drawn.cx < 1 || drawn.cy < 1) return;
    for (std::int64_t y = sheet.top; y < sheet.bottom; y += drawn.cy) {
        for (std::int64_t x = sheet.left; x < sheet.right; x += drawn.cx) {
            StretchBlt(dc, static_cast<int>(x), static_cast<int>(y), drawn.cx, drawn.cy,
                       picture.dc(), 0, 0, picture.size().cx, picture.size().cy, SRCCOPY);
        }
    }
}

struct CanvasShape {
    int width;
    int height;
    bool bottomUp;
};

// A marker-filled canvas with the sheet's clip, painted by `tile`, as an image.
template <typename Tiler>
golden::Image PaintThroughClip(const CanvasShape& shape, const RECT& sheet, const Tiler& tile) {
    const std::unique_ptr<Canvas> canvas =
        Canvas::Create(shape.width, shape.height, shape.bottomUp);
    if (canvas == nullptr) {
        ADD_FAILURE() << "no canvas " << shape.width << "x" << shape.height;
        return {};
    }
    canvas->Fill(kMarker);
    ClipToSheetInside(canvas->dc(), sheet);
    tile(canvas->dc());
    SelectClipRgn(canvas->dc(), nullptr);
    return golden::FromCanvas(*canvas);
}

}  // namespace tiling_test
