#include "stretch.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <vector>

#include "fault_seam.h"

namespace winlayer {
namespace {

// Positions and products are 64-bit throughout: extents reach ±2^31 and origins sit anywhere in
// the 32-bit plane, so xd + wd or 2·j·S would overflow an int.
using i64 = std::int64_t;
using u64 = std::uint64_t;

i64 Length(int extent) { return extent < 0 ? -static_cast<i64>(extent) : extent; }

// Windows leaves the last source index out when one axis shrinks to a single pixel with both
// extents positive (8→1 ANDs 0..6); with either extent negative all of them are ANDed.
bool DropsLast(int ws, int wd) { return wd == 1 && ws > 1; }

// Source indices [first, last) for destination index j: centre sampling with ties to the lower
// index. Enlarging, j takes the source pixel its centre falls in; shrinking, each source pixel
// goes to the destination pixel its own centre falls in, so the pixels of j form one run.
struct IndexRange {
    i64 first;
    i64 last;
};

i64 FirstShrunkInto(u64 j, u64 s, u64 d) {
    if (j == 0) return 0;
    const u64 numerator = 2 * j * s - d + 1;  // positive: s > d and j >= 1
    return static_cast<i64>((numerator + 2 * d - 1) / (2 * d));
}

IndexRange FreshRange(i64 j, i64 s, i64 d, bool dropLast) {
    const u64 uj = static_cast<u64>(j), us = static_cast<u64>(s), ud = static_cast<u64>(d);
    if (s <= d) {
        const i64 i = static_cast<i64>((2 * uj * us + us - 1) / (2 * ud));
        return {i, i + 1};
    }
    const i64 first = FirstShrunkInto(uj, us, ud);
    if (j == d - 1) return {first, dropLast ? s - 1 : s};
    return {first, FirstShrunkInto(uj + 1, us, ud)};
}

// One destination pixel of one axis and the run of source pixels (bitmap coordinates, half open,
// empty when none of them lies inside the source bitmap) that is ANDed into it.
struct Span {
    std::int32_t dest;
    std::int32_t first;
    std::int32_t last;
};

struct StretchAxis {
    i64 destOrigin;
    int destExtent;
    i64 srcOrigin;
    int srcExtent;
    std::int32_t clipFirst;  // destination pixels [clipFirst, clipLast) may be written
    std::int32_t clipLast;
    std::int32_t srcSize;  // the source bitmap's width or height
};

struct AxisResult {
    std::vector<Span> spans;  // only the destination pixels inside the clip
    bool onlyDroppedPixelInside = false;
};

AxisResult MapAxis(const StretchAxis& a) {
    AxisResult result;
    const i64 s = Length(a.srcExtent), d = Length(a.destExtent);
    const bool dropLast = DropsLast(a.srcExtent, a.destExtent);

    // Source indices whose pixels lie inside the source bitmap.
    i64 inFirst = a.srcExtent > 0 ? -a.srcOrigin : a.srcOrigin - a.srcSize + 1;
    i64 inLast = a.srcExtent > 0 ? a.srcSize - a.srcOrigin : a.srcOrigin + 1;
    inFirst = std::max<i64>(inFirst, 0);
    inLast = std::min<i64>(inLast, s);
    result.onlyDroppedPixelInside = dropLast && inFirst < inLast && inFirst >= s - 1;

    // Destination indices whose pixels lie inside the clip; the mapping itself stays anchored
    // at the origins, clipping only chooses which indices are visited.
    i64 jFirst, jLast;
    if (a.destExtent > 0) {
        jFirst = a.clipFirst - a.destOrigin;
        jLast = a.clipLast - a.destOrigin;
    } else {
        jFirst = a.destOrigin - a.clipLast + 1;
        jLast = a.destOrigin - a.clipFirst + 1;
    }
    jFirst = std::max<i64>(jFirst, 0);
    jLast = std::min<i64>(jLast, d);
    if (jFirst >= jLast) return result;

    result.spans.reserve(static_cast<std::size_t>(jLast - jFirst));
    for (i64 j = jFirst; j < jLast; ++j) {
        IndexRange r = FreshRange(j, s, d, dropLast);
        r.first = std::max(r.first, inFirst);
        r.last = std::min(r.last, inLast);
        const i64 dest = a.destExtent > 0 ? a.destOrigin + j : a.destOrigin - j;
        Span span{static_cast<std::int32_t>(dest), 0, 0};
        if (r.first < r.last) {
            const i64 first = a.srcExtent > 0 ? a.srcOrigin + r.first : a.srcOrigin - r.last + 1;
            span.first = static_cast<std::int32_t>(first);
            span.last = static_cast<std::int32_t>(first + (r.last - r.first));
        }
        result.spans.push_back(span);
    }
    return result;
}

// The part of `src` that the spans read, copied, for a copy of a bitmap onto itself: every
// destination pixel must see the source as it was before the call.
Surface CopyReadBox(const Surface& src, const AxisResult& x, const AxisResult& y, i64& dx,
                    i64& dy) {
    std::int32_t x0 = src.width, x1 = 0, y0 = src.height, y1 = 0;
    for (const Span& s : x.spans) {
        if (s.first < s.last) x0 = std::min(x0, s.first), x1 = std::max(x1, s.last);
    }
    for (const Span& s : y.spans) {
        if (s.first < s.last) y0 = std::min(y0, s.first), y1 = std::max(y1, s.last);
    }
    Surface box;
    box.bitsPerPixel = src.bitsPerPixel;
    box.width = std::max(0, x1 - x0);
    box.height = std::max(0, y1 - y0);
    box.pixels.resize(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height));
    for (std::int32_t row = 0; row < box.height; ++row) {
        const std::uint32_t* from = src.Row(y0 + row) + x0;
        std::copy(from, from + box.width, box.Row(row));
    }
    dx = x0;
    dy = y0;
    return box;
}

// Source and destination of the same depth: pixels go as they are.
struct SameDepth {
    std::uint32_t operator()(std::uint32_t v) const { return v; }
};

// into[i] &= from[i] for `count` pixels, four at a time (one 128-bit register, which every
// 64-bit x86 processor has) where it can: the compiler's own vectoriser leaves this loop alone at
// -O2, as it cannot rule out that the rows overlap.
void AndRow(std::uint32_t* into, const std::uint32_t* from, std::size_t count) {
    using Four = std::uint32_t __attribute__((vector_size(16)));
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        Four a, b;
        std::memcpy(&a, into + i, sizeof a);
        std::memcpy(&b, from + i, sizeof b);
        a &= b;
        std::memcpy(into + i, &a, sizeof a);
    }
    for (; i < count; ++i) into[i] &= from[i];
}

// The AND of rows [first, last) of `src` (rows counted from `offsetY`), columns
// [lo, lo + count) (counted from `offsetX`), each pixel converted first, into `anded`.
template <typename Convert>
void AndOfRows(const Surface& src, i64 offsetX, i64 offsetY, i64 first, i64 last, i64 lo,
               std::size_t count, std::uint32_t* anded, Convert convert) {
    for (i64 row = first; row < last; ++row) {
        const std::uint32_t* in =
            src.Row(static_cast<std::int32_t>(row - offsetY)) + (lo - offsetX);
        if (row == first) {
            for (std::size_t i = 0; i < count; ++i) anded[i] = convert(in[i]);
        } else {
            for (std::size_t i = 0; i < count; ++i) anded[i] &= convert(in[i]);
        }
    }
}

void AndOfRows(const Surface& src, i64 offsetX, i64 offsetY, i64 first, i64 last, i64 lo,
               std::size_t count, std::uint32_t* anded, SameDepth) {
    for (i64 row = first; row < last; ++row) {
        const std::uint32_t* in =
            src.Row(static_cast<std::int32_t>(row - offsetY)) + (lo - offsetX);
        if (row == first) {
            std::memcpy(anded, in, count * sizeof(std::uint32_t));
        } else {
            AndRow(anded, in, count);
        }
    }
}

// Each destination pixel is the AND of its source pixels, each converted to the destination's
// depth first: shrinking a monochrome 1 next to a 0 ANDs the two colours, not the two bits, and
// shrinking colour into monochrome ANDs the bits the colours become. The AND of a shrunk
// destination row's source rows is taken first, along whole rows (one pass over each source row,
// four pixels at a time), then across each destination pixel's columns: the same AND in another
// order.
template <typename Convert>
void AndSourceBlocksConverting(Surface& dst, const Surface& src, i64 offsetX, i64 offsetY,
                               const AxisResult& x, const AxisResult& y, Convert convert) {
    // The source columns the visible destination pixels read: consecutive destination pixels
    // read consecutive runs, so this is one range.
    i64 lo = std::numeric_limits<i64>::max(), hi = std::numeric_limits<i64>::min();
    for (const Span& xs : x.spans) {
        if (xs.first < xs.last) lo = std::min<i64>(lo, xs.first), hi = std::max<i64>(hi, xs.last);
    }
    if (lo >= hi) return;
    const auto columns = static_cast<std::size_t>(hi - lo);
    std::vector<std::uint32_t> rowsAnd;  // columns lo..hi of the AND of one span's rows
    for (const Span& ys : y.spans) {
        if (ys.first >= ys.last) continue;
        std::uint32_t* out = dst.Row(ys.dest);
        if (ys.last - ys.first == 1) {
            const std::uint32_t* in = src.Row(static_cast<std::int32_t>(ys.first - offsetY));
            for (const Span& xs : x.spans) {
                if (xs.first >= xs.last) continue;
                std::uint32_t acc = ~std::uint32_t{0};
                for (i64 col = xs.first; col < xs.last; ++col) acc &= convert(in[col - offsetX]);
                out[xs.dest] = acc;
            }
            continue;
        }
        rowsAnd.resize(columns);
        std::uint32_t* const anded = rowsAnd.data();
        AndOfRows(src, offsetX, offsetY, ys.first, ys.last, lo, columns, anded, convert);
        for (const Span& xs : x.spans) {
            if (xs.first >= xs.last) continue;
            std::uint32_t acc = ~std::uint32_t{0};
            for (i64 col = xs.first; col < xs.last; ++col) acc &= anded[col - lo];
            out[xs.dest] = acc;
        }
    }
}

// Every visible destination pixel of the mapped axes becomes the AND of its block of source
// pixels (a block of one when the copy grows).
void AndSourceBlocks(Surface& dst, const Surface& src, i64 offsetX, i64 offsetY,
                     const AxisResult& x, const AxisResult& y, const DepthConversion& conversion) {
    // Pixels of the same depth, the common case, skip the conversion's test in the inner loop.
    if (src.bitsPerPixel == dst.bitsPerPixel) {
        AndSourceBlocksConverting(dst, src, offsetX, offsetY, x, y, SameDepth());
        return;
    }
    AndSourceBlocksConverting(dst, src, offsetX, offsetY, x, y, [&](std::uint32_t v) {
        return ConvertPixel(dst, src, v, conversion);
    });
}

}  // namespace

bool StretchCopy(Surface& dst, const Surface& src, const StretchRequest& request,
                 const DepthConversion& conversion) {
    if (request.DrawsNothing()) return true;
    const PixelBox& clip = request.clip;
    assert(clip.Empty() || (clip.left >= 0 && clip.top >= 0 && clip.right <= dst.width &&
                            clip.bottom <= dst.height));
    const SignedRect& to = request.destination;
    const SignedRect& from = request.source;
    const AxisResult x =
        MapAxis(StretchAxis{to.x, to.width, from.x, from.width, clip.left, clip.right, src.width});
    const AxisResult y = MapAxis(
        StretchAxis{to.y, to.height, from.y, from.height, clip.top, clip.bottom, src.height});
    // Nothing visible to write succeeds. Otherwise Windows fails the single-pixel case whose
    // left-out last source pixel is the only one inside the source bitmap. (Wine also fails some
    // other calls whose visible pixels all lack a source inside the bitmap, by no rule found; we
    // succeed there, drawing the same nothing.)
    if (x.spans.empty() || y.spans.empty()) return true;
    if (x.onlyDroppedPixelInside || y.onlyDroppedPixelInside) return false;
    if (&src == &dst) {
        // A bitmap stretched onto itself: the part the spans read is copied first, and running
        // out of memory for it fails the call.
        FailAllocationIfAsked();
        i64 dx = 0, dy = 0;
        const Surface box = CopyReadBox(src, x, y, dx, dy);
        AndSourceBlocks(dst, box, dx, dy, x, y, conversion);
    } else {
        AndSourceBlocks(dst, src, 0, 0, x, y, conversion);
    }
    return true;
}

}  // namespace winlayer
