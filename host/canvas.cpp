#include "host/canvas.h"

std::unique_ptr<Canvas> Canvas::Create(int width, int height, bool bottomUp) {
    std::unique_ptr<Canvas> canvas(new Canvas());
    canvas->width_ = width;
    canvas->height_ = height;
    canvas->bottomUp_ = bottomUp;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = bottomUp ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    canvas->dc_ = CreateCompatibleDC(nullptr);
    if (canvas->dc_ == nullptr) return nullptr;
    canvas->bitmap_ = CreateDIBSection(canvas->dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (canvas->bitmap_ == nullptr || bits == nullptr) return nullptr;
    canvas->bits_ = static_cast<std::uint32_t*>(bits);
    canvas->original_ = SelectObject(canvas->dc_, canvas->bitmap_);
    return canvas;
}

Canvas::~Canvas() {
    if (dc_ != nullptr && original_ != nullptr) SelectObject(dc_, original_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (dc_ != nullptr) DeleteDC(dc_);
}

std::uint32_t* Canvas::Row(int y) const {
    const int stored = bottomUp_ ? height_ - 1 - y : y;
    return bits_ + static_cast<std::ptrdiff_t>(stored) * width_;
}

std::uint32_t Canvas::Pixel(int x, int y) const { return Row(y)[x]; }

void Canvas::SetPixel(int x, int y, std::uint32_t value) { Row(y)[x] = value; }

PixelRows Canvas::Rows() const {
    return PixelRows{width_, height_, Row(0), bottomUp_ ? -width_ : width_};
}

void Canvas::Fill(std::uint32_t value) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) Row(y)[x] = value;
    }
}
