// Scaled block transfer, SRCCOPY in the default BLACKONWHITE mode.
#pragma once

#include <cstdint>
#include <vector>

#include "raster.h"
#include "surface.h"

namespace winlayer {

// Which source indices feed each destination index along one axis, for one pair of extents.
// Tiling draws the same source rectangle at the same size many times; the table depends only on
// the two lengths and on whether the last source index is left out, never on positions, so it is
// built once and shared by all the tiles.
class AxisPlan {
  public:
    AxisPlan() = default;
    // Lengths are |extent|; `dropLast` is the single-pixel-destination quirk (see stretch.cpp).
    AxisPlan(std::int64_t sourceLength, std::int64_t destLength, bool dropLast);

    bool Matches(std::int64_t sourceLength, std::int64_t destLength, bool dropLast) const {
        return built_ && sourceLength == source_ && destLength == dest_ && dropLast == dropLast_;
    }
    // Source indices [Begin(j), End(j)) land on destination index j.
    std::int64_t Begin(std::int64_t j) const { return begin_[static_cast<std::size_t>(j)]; }
    std::int64_t End(std::int64_t j) const { return end_[static_cast<std::size_t>(j)]; }

  private:
    bool built_ = false;
    std::int64_t source_ = 0;
    std::int64_t dest_ = 0;
    bool dropLast_ = false;
    std::vector<std::uint32_t> begin_;
    std::vector<std::uint32_t> end_;
};

// A rectangle as StretchBlt takes it: an origin and signed extents (a negative one mirrors).
struct SignedRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One StretchBlt call, resolved once where the layer takes it: the source rectangle, the
// destination rectangle, and the destination's clip (within its bitmap), the one place the clip is
// applied.
struct StretchRequest {
    SignedRect destination;
    SignedRect source;
    PixelBox clip;
    // A zero extent on either side draws nothing.
    bool DrawsNothing() const {
        return destination.width == 0 || destination.height == 0 || source.width == 0 ||
               source.height == 0;
    }
};

// The two axes' tables for one request's extents. Building costs one entry per destination index
// of the whole extent, so it is only worth it for extents that are drawn many times.
struct StretchPlan {
    AxisPlan x;
    AxisPlan y;
    static StretchPlan For(const StretchRequest& request);
    bool Matches(const StretchRequest& request) const;
};

// Copies the request's source rectangle of `src` onto its destination rectangle of `dst`,
// writing only pixels inside its clip. Shrinking ANDs the source pixels that fall together. Each
// source pixel changes depth as `conversion` says (see ConvertPixel) before the AND. Returns what
// GDI returns.
//
// With a `plan` that matches the extents its tables are used instead of fresh ones (the pixels
// are the same either way); a plan for other extents is ignored. Without one, a small per-thread
// cache keeps the last plan once the same extents come twice in a row.
bool StretchCopy(Surface& dst, const Surface& src, const StretchRequest& request,
                 const DepthConversion& conversion);
bool StretchCopy(Surface& dst, const Surface& src, const StretchRequest& request,
                 const DepthConversion& conversion, const StretchPlan* plan);

}  // namespace winlayer
