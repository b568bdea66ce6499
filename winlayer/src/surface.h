// Pixel storage of one bitmap, as the raster code sees it: no handles, no device contexts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "pixel_pool.h"

namespace winlayer {

// Pixel storage whose resize() leaves new pixels unset: a decoded picture or a stretched block
// writes every pixel anyway, and zeroing a picture first would cost about as much as decoding a
// 24 bpp one.
// assign(n, value) and the (n, value) constructor still set every pixel. Large stores take their
// memory from the pixel pool (pixel_pool.h), so a block may hold a freed bitmap's pixels: every
// maker of a store either sets or writes all of its pixels.
template <class T>
class UnsetOnResize : public std::allocator<T> {
  public:
    template <class U>
    struct rebind {
        using other = UnsetOnResize<U>;
    };
    UnsetOnResize() = default;
    template <class U>
    UnsetOnResize(const UnsetOnResize<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(pixel_pool::Allocate(n * sizeof(T)));
    }
    void deallocate(T* at, std::size_t n) noexcept { pixel_pool::Free(at, n * sizeof(T)); }
    template <class U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible<U>::value) {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
using PixelStore = std::vector<std::uint32_t, UnsetOnResize<std::uint32_t>>;

// A 32-bit pixel is 0xAARRGGBB, exactly as a 32 bpp BI_RGB DIB holds it; a monochrome bitmap holds
// 0 or 1 per pixel (1 = the background colour when drawn into colour).
struct Surface {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bitsPerPixel = 32;  // 32 or 1
    bool bottomUp = false;  // rows stored bottom row first (a DIB section's memory layout)
    PixelStore pixels;

    std::uint32_t* Row(std::int32_t y) {
        return pixels.data() + static_cast<std::ptrdiff_t>(bottomUp ? height - 1 - y : y) * width;
    }
    const std::uint32_t* Row(std::int32_t y) const {
        return pixels.data() + static_cast<std::ptrdiff_t>(bottomUp ? height - 1 - y : y) * width;
    }
};

// A half-open rectangle of device pixels: left and top inclusive, right and bottom exclusive.
struct PixelBox {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
};

}  // namespace winlayer
