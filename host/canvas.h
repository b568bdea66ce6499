// A host's canvas: a 32-bit top-down DIB section selected into a memory device context, as the
// settings dialog hands it to the plug-in. Pixels read as 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <memory>

#include "host/image.h"
#include "platform/win32.h"

class Canvas {
  public:
    // A canvas of the given size, or null when the system cannot make one. `bottomUp` stores the
    // rows bottom row first, as bitmaps made compatible with a screen are.
    static std::unique_ptr<Canvas> Create(int width, int height, bool bottomUp = false);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixel at column x of row y, counted from the top.
    std::uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t value);
    void Fill(std::uint32_t value);
    // The pixels where they lie, top row first whichever way they are stored.
    PixelRows Rows() const;

  private:
    Canvas() = default;
    std::uint32_t* Row(int y) const;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ original_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool bottomUp_ = false;
};
