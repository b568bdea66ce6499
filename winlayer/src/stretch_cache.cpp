#include "stretch_cache.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "fault_seam.h"
#include "stretch.h"

namespace winlayer {
namespace {

struct MappingKey {
    PixelStamp stamp = kUnstampedPixels;
    int xs = 0, ys = 0, ws = 0, hs = 0;
    int wd = 0, hd = 0;
    DepthConversion conversion;
    int dstBitsPerPixel = 0;

    bool operator==(const MappingKey& other) const {
        return stamp == other.stamp && xs == other.xs && ys == other.ys && ws == other.ws &&
               hs == other.hs && wd == other.wd && hd == other.hd &&
               conversion == other.conversion && dstBitsPerPixel == other.dstBitsPerPixel;
    }
};

struct ScaledCopy {
    MappingKey last;    // the previous call's mapping, kept or not
    bool kept = false;  // `scaled` holds the image of `last`
    Surface scaled;     // |wd| x |hd|, destination index (0, 0) at the top-left
};

ScaledCopy& TheScaledCopy() {
    static ScaledCopy cache;  // guarded by the handle table's lock, like every object of the layer
    return cache;
}

// The scaled image is only a faithful stand-in when every destination pixel of the extent is
// written: then the source rectangle must lie inside the source bitmap (pixels outside it are
// left alone by StretchCopy). Mirrored extents and copies larger than the destination, which
// can only be seen clipped, are not worth keeping.
bool ScaledCopyCanStandIn(const Surface& dst, const Surface& src, const MappingKey& key) {
    if (key.stamp == kUnstampedPixels) return false;
    if (key.wd <= 0 || key.hd <= 0 || key.ws <= 0 || key.hs <= 0) return false;
    if (key.xs < 0 || key.ys < 0) return false;
    if (static_cast<std::int64_t>(key.xs) + key.ws > src.width ||
        static_cast<std::int64_t>(key.ys) + key.hs > src.height) {
        return false;
    }
    const std::int64_t area = static_cast<std::int64_t>(key.wd) * key.hd;
    return area <= static_cast<std::int64_t>(dst.width) * dst.height;
}

bool MakeScaledCopy(ScaledCopy& cache, const Surface& dst, const Surface& src,
                    const MappingKey& key) {
    try {
        FailAllocationIfAsked();
        cache.scaled = Surface();
        cache.scaled.width = key.wd;
        cache.scaled.height = key.hd;
        cache.scaled.bitsPerPixel = dst.bitsPerPixel;
        cache.scaled.pixels.assign(static_cast<std::size_t>(key.wd) * key.hd, 0);
    } catch (const std::bad_alloc&) {
        cache.scaled = Surface();
        return false;
    }
    const PixelBox whole{0, 0, key.wd, key.hd};
    StretchCopy(cache.scaled, whole, 0, 0, key.wd, key.hd, src, key.xs, key.ys, key.ws, key.hs,
                key.conversion);
    return true;
}

// The part of the kept image that falls inside `clip` when its top-left lies at (xd, yd).
void PasteScaledCopy(Surface& dst, const PixelBox& clip, int xd, int yd, const Surface& scaled) {
    const std::int64_t left = std::max<std::int64_t>(clip.left, xd);
    const std::int64_t top = std::max<std::int64_t>(clip.top, yd);
    const std::int64_t right = std::min<std::int64_t>(clip.right, std::int64_t{xd} + scaled.width);
    const std::int64_t bottom =
        std::min<std::int64_t>(clip.bottom, std::int64_t{yd} + scaled.height);
    if (left >= right || top >= bottom) return;
    const std::size_t bytes = static_cast<std::size_t>(right - left) * sizeof(std::uint32_t);
    for (std::int64_t y = top; y < bottom; ++y) {
        const std::uint32_t* from = scaled.Row(static_cast<std::int32_t>(y - yd)) + (left - xd);
        std::memcpy(dst.Row(static_cast<std::int32_t>(y)) + left, from, bytes);
    }
}

}  // namespace

bool CachedStretchCopy(Surface& dst, const PixelBox& clip, int xd, int yd, int wd, int hd,
                       const Surface& src, PixelStamp srcStamp, int xs, int ys, int ws, int hs,
                       const DepthConversion& conversion) {
    assert(&src != &dst);
    const MappingKey key{srcStamp, xs, ys, ws, hs, wd, hd, conversion, dst.bitsPerPixel};
    ScaledCopy& cache = TheScaledCopy();
    if (!ScaledCopyCanStandIn(dst, src, key)) {
        return StretchCopy(dst, clip, xd, yd, wd, hd, src, xs, ys, ws, hs, conversion);
    }
    if (!(cache.kept && cache.last == key)) {
        const bool repeated = cache.last == key;
        cache.last = key;
        cache.kept = false;
        // A mapping seen once is drawn directly: a single picture pays nothing for the cache.
        if (!repeated || !MakeScaledCopy(cache, dst, src, key)) {
            if (!repeated) cache.scaled = Surface();
            return StretchCopy(dst, clip, xd, yd, wd, hd, src, xs, ys, ws, hs, conversion);
        }
        cache.kept = true;
    }
    // With positive extents and the source rectangle inside the source bitmap, StretchCopy
    // writes every destination pixel inside the clip and succeeds.
    if (!clip.Empty()) PasteScaledCopy(dst, clip, xd, yd, cache.scaled);
    return true;
}

}  // namespace winlayer
