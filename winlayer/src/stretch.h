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

// The two axes' tables for one (ws, hs, wd, hd). Building costs one entry per destination index of
// the whole extent, so it is only worth it for extents that are drawn many times.
struct StretchPlan {
    AxisPlan x;
    AxisPlan y;
    static StretchPlan For(int wd, int hd, int ws, int hs);
    bool Matches(int wd, int hd, int ws, int hs) const;
};

// Copies the source rectangle (xs, ys, ws, hs) of `src` onto the destination rectangle
// (xd, yd, wd, hd) of `dst`, writing only pixels inside `clip` (already within dst's bounds).
// Negative extents mirror; a zero extent draws nothing. Shrinking ANDs the source pixels that
// fall together. Each source pixel changes depth as `conversion` says (see ConvertPixel) before
// the AND. Returns what GDI returns.
//
// With a `plan` that matches the extents its tables are used instead of fresh ones (the pixels
// are the same either way); a plan for other extents is ignored. Without one, a small per-thread
// cache keeps the last plan once the same extents come twice in a row.
bool StretchCopy(Surface& dst, const PixelBox& clip, int xd, int yd, int wd, int hd,
                 const Surface& src, int xs, int ys, int ws, int hs,
                 const DepthConversion& conversion);
bool StretchCopy(Surface& dst, const PixelBox& clip, int xd, int yd, int wd, int hd,
                 const Surface& src, int xs, int ys, int ws, int hs,
                 const DepthConversion& conversion, const StretchPlan* plan);

}  // namespace winlayer
