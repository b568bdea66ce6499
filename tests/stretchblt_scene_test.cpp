// StretchBlt in random scenes against a slow per-pixel model of its rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/canvas.h"
#include "support/stretchblt_calls.h"

namespace {

using stretchblt_test::Call;
using stretchblt_test::Clip;
using stretchblt_test::kMarker;

// A slow model of the rules, one destination pixel at a time: which destination index the pixel
// is, which source indices land on that index (by trying every one), which of them lie inside
// the source bitmap.
std::vector<long long> ModelSources(long long p, int d0, int wd, int s0, int ws, int size) {
    const long long d = std::llabs(wd), s = std::llabs(ws);
    const long long j = wd > 0 ? p - d0 : d0 - p;
    std::vector<long long> out;
    if (j < 0 || j >= d) return out;
    const bool dropLast = d == 1 && wd > 0 && ws > 0;
    for (long long i = 0; i < s; ++i) {
        const bool lands = s <= d ? i == (2 * j * s + s - 1) / (2 * d)
                                  : (2 * i * d + d - 1) / (2 * s) == j && !(dropLast && i == s - 1);
        const long long q = ws > 0 ? s0 + i : s0 - i;
        if (lands && q >= 0 && q < size) out.push_back(q);
    }
    return out;
}

struct Box {
    int left, top, right, bottom;
};

struct Image {
    int w, h;
    std::vector<std::uint32_t> px;
    std::uint32_t& At(int x, int y) { return px[static_cast<std::size_t>(y * w + x)]; }
};

// Windows fails a call when one axis shrinks to a single pixel with positive extents and the
// left-out last source pixel is the only one inside the source bitmap, unless nothing visible
// is left to write.
bool ModelFails(int wd, int s0, int ws, int size) {
    if (!(wd == 1 && ws > 1)) return false;
    bool lastInside = false, otherInside = false;
    for (int i = 0; i < ws; ++i) {
        const bool inside = s0 + i >= 0 && s0 + i < size;
        (i == ws - 1 ? lastInside : otherInside) |= inside;
    }
    return lastInside && !otherInside;
}

// Whether every pixel of the source rectangle along one axis lies inside the bitmap.
bool ModelInside(int s0, int ws, int size) {
    const long long last = ws > 0 ? s0 + static_cast<long long>(ws) - 1 : s0 + ws + 1LL;
    return s0 >= 0 && s0 < size && last >= 0 && last < size;
}

enum class Outcome { kTrue, kFalse, kUnknown };

// Other calls that have visible pixels to write, a source rectangle partly outside the source
// bitmap and no visible pixel with a source inside it return TRUE or FALSE under Wine by a rule
// not worked out; their return value is not checked (their pixels are: none are written).
Outcome ModelStretch(Image& dst, const Box& clip, const Call& c, const Image& src) {
    if (c.wd == 0 || c.hd == 0 || c.ws == 0 || c.hs == 0) return Outcome::kTrue;
    bool visible = false, written = false;
    for (int y = clip.top; y < clip.bottom; ++y) {
        for (int x = clip.left; x < clip.right; ++x) {
            const long long jx = c.wd > 0 ? x - c.xd : c.xd - x;
            const long long jy = c.hd > 0 ? y - c.yd : c.yd - y;
            visible |= jx >= 0 && jx < std::llabs(c.wd) && jy >= 0 && jy < std::llabs(c.hd);
            const auto cols = ModelSources(x, c.xd, c.wd, c.xs, c.ws, src.w);
            const auto rows = ModelSources(y, c.yd, c.hd, c.ys, c.hs, src.h);
            if (cols.empty() || rows.empty()) continue;
            std::uint32_t acc = ~0u;
            for (long long r : rows) {
                for (long long q : cols) acc &= src.px[static_cast<std::size_t>(r * src.w + q)];
            }
            dst.At(x, y) = acc;
            written = true;
        }
    }
    if (!visible || written) return Outcome::kTrue;
    if (ModelFails(c.wd, c.xs, c.ws, src.w) || ModelFails(c.hd, c.ys, c.hs, src.h)) {
        return Outcome::kFalse;
    }
    const bool inside = ModelInside(c.xs, c.ws, src.w) && ModelInside(c.ys, c.hs, src.h);
    return inside ? Outcome::kTrue : Outcome::kUnknown;
}

std::uint64_t Checksum(std::uint64_t h, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 0xff)) * 1099511628211ull;
    return h;
}

struct Rng {
    std::uint64_t state;
    std::uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 33);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
};

// A source origin and extent on one axis. An axis whose source and destination extents have
// opposite signs stays inside the source bitmap: Windows is not consistent beyond it.
void SourceAxis(Rng& rng, int size, bool destNegative, int& origin, int& extent) {
    const bool negative = rng.Below(3) == 0;
    const bool mirrored = negative != destNegative;
    const int length = mirrored ? rng.Between(1, size) : rng.Between(1, size + 8);
    extent = negative ? -length : length;
    if (mirrored) {
        origin = negative ? rng.Between(length - 1, size - 1) : rng.Between(0, size - length);
    } else {
        origin = rng.Between(-6, size + 2);
    }
}

struct SceneResult {
    std::uint64_t drawn = 14695981039346656037ull;
    std::uint64_t model = 14695981039346656037ull;
    int returnMismatches = 0;
};

// Many random calls onto one destination; tiling runs repeat the same extents at moving
// positions, as the plug-in draws a watermark.
SceneResult RunScene(std::uint64_t seed, bool verbose) {
    Rng rng{seed};
    SceneResult result;
    const bool bottomUp = rng.Below(2) == 1;
    const int dw = rng.Between(1, 48), dh = rng.Between(1, 40);
    const int sw = rng.Between(1, 36), sh = rng.Between(1, 30);
    auto dst = Canvas::Create(dw, dh, bottomUp);
    auto src = Canvas::Create(sw, sh, !bottomUp);
    if (!dst || !src) return result;
    if (verbose) std::printf("  destination %dx%d, source %dx%d\n", dw, dh, sw, sh);
    Image model{dw, dh, {}}, source{sw, sh, {}};
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x) {
            // Mostly ones, so that an AND of many pixels still carries information.
            const std::uint32_t v = rng.Next() | rng.Next() | rng.Next();
            src->SetPixel(x, y, v);
            source.px.push_back(v);
        }
    }
    for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw; ++x) {
            dst->SetPixel(x, y, kMarker ^ static_cast<std::uint32_t>(x * 131 + y));
            model.px.push_back(dst->Pixel(x, y));
        }
    }
    const int calls = rng.Between(1, 12);
    for (int n = 0; n < calls; ++n) {
        Call c{};
        const int dlen = rng.Below(8) == 0 ? 1 : rng.Between(1, 50);
        const int hlen = rng.Below(8) == 0 ? 1 : rng.Between(1, 44);
        c.wd = rng.Below(3) == 0 ? -dlen : dlen;
        c.hd = rng.Below(3) == 0 ? -hlen : hlen;
        if (rng.Below(25) == 0) c.wd = 0;
        SourceAxis(rng, sw, c.wd < 0, c.xs, c.ws);
        SourceAxis(rng, sh, c.hd < 0, c.ys, c.hs);
        c.xd = rng.Between(-20, dw + 10);
        c.yd = rng.Between(-20, dh + 10);
        Box clip{0, 0, dw, dh};
        if (rng.Below(2) == 1) {
            clip.left = rng.Between(0, dw);
            clip.top = rng.Between(0, dh);
            clip.right = rng.Between(clip.left, dw);
            clip.bottom = rng.Between(clip.top, dh);
            Clip(*dst, clip.left, clip.top, clip.right, clip.bottom);
        } else {
            SelectClipRgn(dst->dc(), nullptr);
        }
        const int tiles = rng.Below(3) == 0 ? rng.Between(2, 6) : 1;
        for (int t = 0; t < tiles; ++t) {
            const bool drawn = StretchBlt(dst->dc(), c.xd, c.yd, c.wd, c.hd, src->dc(), c.xs, c.ys,
                                          c.ws, c.hs, SRCCOPY) != FALSE;
            const Outcome expected = ModelStretch(model, clip, c, source);
            if (expected != Outcome::kUnknown && drawn != (expected == Outcome::kTrue)) {
                ++result.returnMismatches;
            }
            if (verbose) {
                std::printf(
                    "  dst (%d,%d,%d,%d) src (%d,%d,%d,%d) clip (%d,%d,%d,%d) -> %d (model 0 TRUE, "
                    "1 FALSE, 2 unknown: %d)\n",
                    c.xd, c.yd, c.wd, c.hd, c.xs, c.ys, c.ws, c.hs, clip.left, clip.top, clip.right,
                    clip.bottom, drawn, static_cast<int>(expected));
            }
            c.xd += c.wd;
            c.yd += rng.Between(-1, 1);
        }
    }
    SelectClipRgn(dst->dc(), nullptr);
    for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw; ++x) {
            result.drawn = Checksum(result.drawn, dst->Pixel(x, y));
            result.model = Checksum(result.model, model.At(x, y));
            if (verbose && dst->Pixel(x, y) != model.At(x, y)) {
                std::printf("  (%d,%d) drawn %08x model %08x\n", x, y, dst->Pixel(x, y),
                            model.At(x, y));
            }
        }
    }
    return result;
}

TEST(StretchBlt, RandomScenesMatchTheModelAndRepeatIdentically) {
    // WMP_STRETCH_SEED reruns one scene and prints its calls and differing pixels.
    const char* only = std::getenv("WMP_STRETCH_SEED");
    const std::uint64_t first = only != nullptr ? std::strtoull(only, nullptr, 10) : 1;
    const std::uint64_t count = only != nullptr ? 1 : 400;
    int failures = 0;
    for (std::uint64_t seed = first; seed < first + count && failures < 5; ++seed) {
        const SceneResult once = RunScene(seed, only != nullptr);
        // The same calls again in the same process: anything kept between calls must not
        // change a pixel.
        const SceneResult again = RunScene(seed, false);
        if (once.drawn != once.model || once.returnMismatches != 0 || again.drawn != once.drawn) {
            ++failures;
            ADD_FAILURE() << "scene seed " << seed << ": checksum " << std::hex << once.drawn
                          << " model " << once.model << " repeat " << again.drawn << std::dec
                          << ", return values differing " << once.returnMismatches
                          << " (rerun with WMP_STRETCH_SEED=" << seed << ")";
        }
    }
}

}  // namespace
