// StretchBlt with SRCCOPY in the default stretch mode, 32 bpp canvases as destination and source.
// Each source pixel clears its own bit, so a destination pixel shows exactly which source pixels
// were ANDed into it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "support/stretchblt_calls.h"

namespace {

using stretchblt_test::Call;
using stretchblt_test::Clip;
using stretchblt_test::kMarker;

// Source pixel (x, y) clears bit x mod xBits and bit xBits + y mod (32 - xBits).
std::uint32_t Bits(int x, int y, int xBits) {
    std::uint32_t bits = 0;
    if (xBits > 0) bits |= 1u << (x % xBits);
    if (xBits < 32) bits |= 1u << (xBits + y % (32 - xBits));
    return bits;
}

std::unique_ptr<Canvas> Source(int w, int h, int xBits, bool bottomUp) {
    auto canvas = Canvas::Create(w, h, bottomUp);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) canvas->SetPixel(x, y, ~Bits(x, y, xBits));
    }
    return canvas;
}

// "a-b" or "a" (source pixels) per destination index; "" leaves the pixel untouched. Tokens are
// separated by commas or spaces.
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> out;
    std::string token;
    for (char c : text + ",") {
        if (c == ',' || c == ' ') {
            out.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    return out;
}

// The source pixels a token names, or false for an untouched pixel.
bool Range(const std::string& token, int& first, int& last) {
    if (token.empty() || token == "_") return false;
    const std::size_t dash = token.find('-', 1);
    first = std::atoi(token.substr(0, dash).c_str());
    last = dash == std::string::npos ? first : std::atoi(token.substr(dash + 1).c_str());
    return true;
}

// Expected tokens by destination pixel along one axis of `size` pixels, from tokens by
// destination index laid out from `origin` forwards (sign > 0) or backwards (sign < 0).
std::vector<std::string> TokensByPixel(int size, int origin, int sign, const std::string& byIndex) {
    std::vector<std::string> out(static_cast<std::size_t>(size));
    const std::vector<std::string> tokens = Tokens(byIndex);
    for (std::size_t j = 0; j < tokens.size(); ++j) {
        const int p = origin + sign * static_cast<int>(j);
        if (p >= 0 && p < size) out[static_cast<std::size_t>(p)] = tokens[j];
    }
    return out;
}

// Runs one call onto a marked destination and checks every destination pixel against the
// expected source ranges of its column and row.
void Check(const std::string& name, int dw, int dh, int sw, int sh, int xBits, const Call& c,
           const std::vector<std::string>& byColumn, const std::vector<std::string>& byRow,
           bool bottomUp) {
    SCOPED_TRACE(name + (bottomUp ? " (bottom-up)" : " (top-down)"));
    auto src = Source(sw, sh, xBits, bottomUp);
    auto dst = Canvas::Create(dw, dh, !bottomUp);
    ASSERT_TRUE(src && dst);
    dst->Fill(kMarker);
    EXPECT_TRUE(
        StretchBlt(dst->dc(), c.xd, c.yd, c.wd, c.hd, src->dc(), c.xs, c.ys, c.ws, c.hs, SRCCOPY));
    int mismatches = 0;
    for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw; ++x) {
            int x0, x1, y0, y1;
            std::uint32_t expected = kMarker;
            if (Range(byColumn[x], x0, x1) && Range(byRow[y], y0, y1)) {
                std::uint32_t bits = 0;
                for (int sy = y0; sy <= y1; ++sy) {
                    for (int sx = x0; sx <= x1; ++sx) bits |= Bits(sx, sy, xBits);
                }
                expected = ~bits;
            }
            if (dst->Pixel(x, y) != expected && ++mismatches <= 6) {
                ADD_FAILURE() << "pixel (" << x << "," << y << ") from columns '" << byColumn[x]
                              << "' rows '" << byRow[y] << "': expected " << std::hex << expected
                              << ", got " << dst->Pixel(x, y);
            }
        }
    }
}

struct MapCase {
    int s, d;
    std::string map;  // source indices by destination index
};

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ",") + p;
    return out;
}

// 40 → 39 is the identity except one pixel that takes two; 39 → 40 doubles one.
std::string NearIdentity(int s, int d) {
    std::vector<std::string> parts;
    for (int j = 0; j < d; ++j) {
        const int i = j < 19 || s < d ? (j <= 19 ? j : j - 1) : j + 1;
        parts.push_back(s > d && j == 19 ? "19-20" : std::to_string(i));
    }
    return Join(parts);
}

TEST(StretchBlt, OneAxisMappingsCentreSampleWithTiesToTheLowerIndexAndAndOnShrink) {
    const std::vector<MapCase> cases = {
        {7, 3, "0-1,2-4,5-6"},
        {8, 3, "0-2,3-4,5-7"},
        {8, 5, "0-1,2,3-4,5,6-7"},
        {5, 3, "0-1,2,3-4"},
        {3, 2, "0-1,2"},
        {8, 1, "0-6"},  // a single destination pixel leaves the last source pixel out
        {40, 39, NearIdentity(40, 39)},
        {39, 40, NearIdentity(39, 40)},
        {3, 7, "0 0 1 1 1 2 2"},
        {5, 17, "0 0 0 1 1 1 1 2 2 2 3 3 3 3 4 4 4"},
        {4, 10, "0 0 0 1 1 2 2 2 3 3"},
        {2, 5, "0 0 0 1 1"},
        {3, 8, "0 0 0 1 1 2 2 2"},
        {400, 22,
         "0-17,18-35,36-54,55-72,73-90,91-108,109-126,127-144,145-163,164-181,182-199,"
         "200-217,218-235,236-254,255-272,273-290,291-308,309-326,327-344,345-363,"
         "364-381,382-399"},
    };
    for (const MapCase& m : cases) {
        for (bool bottomUp : {false, true}) {
            const std::string name = std::to_string(m.s) + "->" + std::to_string(m.d);
            Check(name + " horizontal", m.d, 1, m.s, 1, 32, {0, 0, m.d, 1, 0, 0, m.s, 1},
                  TokensByPixel(m.d, 0, 1, m.map), {"0"}, bottomUp);
            Check(name + " vertical", 1, m.d, 1, m.s, 0, {0, 0, 1, m.d, 0, 0, 1, m.s}, {"0"},
                  TokensByPixel(m.d, 0, 1, m.map), bottomUp);
        }
    }
}

struct PlaneCase {
    std::string name;
    int dw, dh, sw, sh;
    Call call;
    std::string columns, rows;  // by destination pixel, "_" = untouched
};

void CheckInBothRowOrders(const std::vector<PlaneCase>& cases) {
    for (const PlaneCase& c : cases) {
        for (bool bottomUp : {false, true}) {
            Check(c.name, c.dw, c.dh, c.sw, c.sh, 16, c.call, Tokens(c.columns), Tokens(c.rows),
                  bottomUp);
        }
    }
}

TEST(StretchBlt, AxesMapIndependentlyAndShrinkAndsTheProductSet) {
    const std::vector<PlaneCase> cases = {
        {"7x5 -> 3x2", 3, 2, 7, 5, {0, 0, 3, 2, 0, 0, 7, 5}, "0-1,2-4,5-6", "0-2,3-4"},
        {"7x5 -> 3x11",
         3,
         11,
         7,
         5,
         {0, 0, 3, 11, 0, 0, 7, 5},
         "0-1,2-4,5-6",
         "0 0 1 1 2 2 2 3 3 4 4"},
        {"7x5 -> 17x2",
         17,
         2,
         7,
         5,
         {0, 0, 17, 2, 0, 0, 7, 5},
         "0 0 1 1 1 2 2 3 3 3 4 4 5 5 5 6 6",
         "0-2,3-4"},
        {"source origin inside", 3, 2, 9, 7, {0, 0, 3, 2, 2, 1, 7, 5}, "2-3,4-6,7-8", "1-3,4-5"},
        {"8x8 -> 1x1", 1, 1, 8, 8, {0, 0, 1, 1, 0, 0, 8, 8}, "0-6", "0-6"},
    };
    CheckInBothRowOrders(cases);
}

TEST(StretchBlt, NegativeExtentsMirrorAboutTheOriginPixel) {
    const std::vector<PlaneCase> cases = {
        // wd = -7 at xd = 9 covers 3..9: 9 takes source 0 and 3 takes source 6.
        {"wd -7 same size",
         12,
         5,
         7,
         5,
         {9, 0, -7, 5, 0, 0, 7, 5},
         "_ _ _ 6 5 4 3 2 1 0 _ _",
         "0 1 2 3 4"},
        {"hd -5 same size",
         7,
         11,
         7,
         5,
         {0, 9, 7, -5, 0, 0, 7, 5},
         "0 1 2 3 4 5 6",
         "_ _ _ _ _ 4 3 2 1 0 _"},
        {"both negative",
         12,
         11,
         7,
         5,
         {9, 9, -7, -5, 0, 0, 7, 5},
         "_ _ _ 6 5 4 3 2 1 0 _ _",
         "_ _ _ _ _ 4 3 2 1 0 _"},
        {"wd -3 shrink",
         11,
         5,
         7,
         5,
         {9, 0, -3, 5, 0, 0, 7, 5},
         "_ _ _ _ _ _ _ 5-6 2-4 0-1 _",
         "0 1 2 3 4"},
        {"wd -17 enlarge",
         21,
         1,
         5,
         1,
         {19, 0, -17, 1, 0, 0, 5, 1},
         "_ _ _ 4 4 4 3 3 3 3 2 2 2 1 1 1 1 0 0 0 _",
         "0"},
        // With a negative extent a single destination pixel ANDs every source pixel.
        {"8 -> 1 mirrored", 3, 1, 8, 1, {1, 0, -1, 1, 0, 0, 8, 1}, "_ 0-7 _", "0"},
        {"ws -7 from 6", 7, 5, 7, 5, {0, 0, 7, 5, 6, 0, -7, 5}, "6 5 4 3 2 1 0", "0 1 2 3 4"},
        {"ws -7 and wd -7",
         12,
         5,
         7,
         5,
         {9, 0, -7, 5, 6, 0, -7, 5},
         "_ _ _ 0 1 2 3 4 5 6 _ _",
         "0 1 2 3 4"},
        {"ws -8 -> 3", 3, 1, 8, 1, {0, 0, 3, 1, 7, 0, -8, 1}, "5-7,3-4,0-2", "0"},
    };
    CheckInBothRowOrders(cases);
}

// GDI takes the destination extent times the source extent in 32 bits: where that does not fit,
// the axis draws its first source pixel alone, at the origin (a positive extent) or on the two
// pixels beside it (a negative one). A picture drawn hundreds of millions of pixels wide becomes a
// line at its origin, far off the canvas.
TEST(StretchBlt, ExtentsWhoseProductWithTheSourceOverflows32BitsDrawTheFirstSourcePixelOnly) {
    const std::vector<PlaneCase> cases = {
        {"2^29 x 4 wide: overflows",
         8,
         1,
         4,
         1,
         {0, 0, 1 << 29, 1, 0, 0, 4, 1},
         "0 _ _ _ _ _ _ _",
         "0"},
        {"2^29 - 1 x 4 wide: fits",
         8,
         1,
         4,
         1,
         {0, 0, (1 << 29) - 1, 1, 0, 0, 4, 1},
         "0 0 0 0 0 0 0 0",
         "0"},
        {"-2^29 x 4 wide: fits",
         8,
         1,
         4,
         1,
         {7, 0, -(1 << 29), 1, 0, 0, 4, 1},
         "0 0 0 0 0 0 0 0",
         "0"},
        {"-(2^29 + 1) x 4 wide: overflows",
         8,
         1,
         4,
         1,
         {7, 0, -(1 << 29) - 1, 1, 0, 0, 4, 1},
         "_ _ _ _ _ _ 0 0",
         "0"},
        {"overflowing at an origin off the canvas",
         8,
         1,
         4,
         1,
         {-5, 0, 1 << 29, 1, 0, 0, 4, 1},
         "_ _ _ _ _ _ _ _",
         "0"},
        {"both axes",
         8,
         8,
         4,
         4,
         {3, 2, 1 << 29, 1 << 29, 0, 0, 4, 4},
         "_ _ _ 0 _ _ _ _",
         "_ _ 0 _ _ _ _ _"},
        {"a source of 2 from 1: 2^30 overflows",
         8,
         1,
         4,
         1,
         {2, 0, 1 << 30, 1, 1, 0, 2, 1},
         "_ _ 1 _ _ _ _ _",
         "0"},
        {"a source of 2 from 1: 2^29 fits",
         8,
         1,
         4,
         1,
         {2, 0, 1 << 29, 1, 1, 0, 2, 1},
         "_ _ 1 1 1 1 1 1",
         "0"},
    };
    CheckInBothRowOrders(cases);
}

TEST(StretchBlt, PixelsOutsideEitherBitmapAreSkippedWithoutMovingTheMapping) {
    const std::vector<PlaneCase> cases = {
        // 5 -> 17 placed at (-3,-2): the visible part keeps its unclipped sources.
        {"destination top-left outside",
         14,
         15,
         5,
         5,
         {-3, -2, 17, 17, 0, 0, 5, 5},
         "1 1 1 1 2 2 2 3 3 3 3 4 4 4",
         "0 1 1 1 1 2 2 2 3 3 3 3 4 4 4"},
        // Source x = -2..4 of a 5-wide bitmap shrunk 7 -> 3: the outside pixels leave the AND.
        {"source left outside", 3, 1, 5, 1, {0, 0, 3, 1, -2, 0, 7, 1}, "_,0-2,3-4", "0"},
        {"source right outside", 3, 1, 5, 1, {0, 0, 3, 1, 0, 0, 7, 1}, "0-1,2-4,_", "0"},
        // ws = -7 from x = 7 of a 7-wide bitmap: source 7 lies outside, its pixel is untouched.
        {"mirrored source one outside",
         7,
         1,
         7,
         1,
         {0, 0, 7, 1, 7, 0, -7, 1},
         "_ 6 5 4 3 2 1",
         "0"},
        {"enlarge from source partly outside",
         7,
         1,
         3,
         1,
         {0, 0, 7, 1, -1, 0, 3, 1},
         "_ _ 0 0 0 1 1",
         "0"},
    };
    CheckInBothRowOrders(cases);
}

TEST(StretchBlt, AClipRegionLimitsThePixelsWrittenButNotTheirValues) {
    struct ClipCase {
        std::string name;
        int sw, sh;
        Call call;
    };
    const std::vector<ClipCase> cases = {
        {"enlarge 5 -> 17", 5, 5, {0, 0, 17, 17, 0, 0, 5, 5}},
        {"shrink 17 -> 11", 17, 17, {0, 0, 11, 11, 0, 0, 17, 17}},
        {"mirrored 7 -> 12", 7, 7, {11, 11, -12, -12, 0, 0, 7, 7}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = Source(c.sw, c.sh, 16, false);
        auto whole = Canvas::Create(17, 17);
        auto clipped = Canvas::Create(17, 17, true);
        ASSERT_TRUE(src && whole && clipped);
        whole->Fill(kMarker);
        clipped->Fill(kMarker);
        Clip(*clipped, 3, 3, 9, 8);
        const Call& k = c.call;
        EXPECT_TRUE(StretchBlt(whole->dc(), k.xd, k.yd, k.wd, k.hd, src->dc(), k.xs, k.ys, k.ws,
                               k.hs, SRCCOPY));
        EXPECT_TRUE(StretchBlt(clipped->dc(), k.xd, k.yd, k.wd, k.hd, src->dc(), k.xs, k.ys, k.ws,
                               k.hs, SRCCOPY));
        int written = 0;
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 17; ++x) {
                const bool inside = x >= 3 && x < 9 && y >= 3 && y < 8;
                const std::uint32_t expected = inside ? whole->Pixel(x, y) : kMarker;
                written += inside && expected != kMarker;
                EXPECT_EQ(clipped->Pixel(x, y), expected) << "at (" << x << "," << y << ")";
            }
        }
        EXPECT_EQ(written, 6 * 5) << "every pixel inside the clip is written";
    }
}

TEST(StretchBlt, AZeroExtentDrawsNothingAndSucceeds) {
    auto src = Source(5, 5, 16, false);
    auto dst = Canvas::Create(8, 8);
    ASSERT_TRUE(src && dst);
    dst->Fill(kMarker);
    const std::vector<Call> calls = {{0, 0, 0, 5, 0, 0, 5, 5}, {0, 0, 5, 0, 0, 0, 5, 5},
                                     {0, 0, 5, 5, 0, 0, 0, 5}, {0, 0, 5, 5, 0, 0, 5, 0},
                                     {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, -5, 0, 0, 0, -5, 5}};
    for (const Call& k : calls) {
        EXPECT_TRUE(StretchBlt(dst->dc(), k.xd, k.yd, k.wd, k.hd, src->dc(), k.xs, k.ys, k.ws, k.hs,
                               SRCCOPY));
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(dst->Pixel(x, y), kMarker) << x << "," << y;
    }
}

TEST(StretchBlt, FailsWhenTheLeftOutLastPixelIsTheOnlyOneInsideTheSource) {
    auto src = Source(8, 1, 32, false);
    auto dst = Canvas::Create(3, 1);
    ASSERT_TRUE(src && dst);
    dst->Fill(kMarker);
    // Source x = -7..0: only x = 0 is inside, and 8 -> 1 leaves the last source pixel out.
    EXPECT_FALSE(StretchBlt(dst->dc(), 1, 0, 1, 1, src->dc(), -7, 0, 8, 1, SRCCOPY));
    // One more pixel inside: x = 0 is folded, nothing fails.
    EXPECT_TRUE(StretchBlt(dst->dc(), 2, 0, 1, 1, src->dc(), -6, 0, 8, 1, SRCCOPY));
    EXPECT_EQ(dst->Pixel(0, 0), kMarker);
    EXPECT_EQ(dst->Pixel(1, 0), kMarker) << "the failing call draws nothing";
    EXPECT_EQ(dst->Pixel(2, 0), ~Bits(0, 0, 32));
}

// A monochrome bitmap in its own memory DC, filled by copying a colour canvas: pixels equal to
// the colour DC's background colour (white by default) become 1, all others 0.
struct MonoBitmap {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ original = nullptr;
    ~MonoBitmap() {
        if (original != nullptr) SelectObject(dc, original);
        if (bitmap != nullptr) DeleteObject(bitmap);
        if (dc != nullptr) DeleteDC(dc);
    }
};

TEST(StretchBlt, AMonochromeSourceTakesTheDestinationColoursBeforeTheAnd) {
    // Row 0: 1 0 1 1 0 0; row 1 all 1.
    const int bits[2][6] = {{1, 0, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 1}};
    auto colour = Canvas::Create(6, 2);
    ASSERT_TRUE(colour);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x) colour->SetPixel(x, y, bits[y][x] ? 0x00ffffffu : 0x00123456u);
    }
    MonoBitmap mono;
    mono.dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(mono.dc, nullptr);
    mono.bitmap = CreateCompatibleBitmap(mono.dc, 6, 2);  // the DC holds the 1 bpp stock bitmap
    ASSERT_NE(mono.bitmap, nullptr);
    BITMAP info = {};
    ASSERT_EQ(GetObjectW(mono.bitmap, sizeof(info), &info), static_cast<int>(sizeof(info)));
    ASSERT_EQ(info.bmBitsPixel, 1);
    mono.original = SelectObject(mono.dc, mono.bitmap);
    ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 6, 2, colour->dc(), 0, 0, SRCCOPY));
    // The source DC's own colours play no part.
    SetTextColor(mono.dc, RGB(0x11, 0x22, 0x33));
    SetBkColor(mono.dc, RGB(0x44, 0x55, 0x66));

    auto dst = Canvas::Create(9, 2);
    ASSERT_TRUE(dst);
    dst->Fill(kMarker);
    SetTextColor(dst->dc(), RGB(0xff, 0, 0));  // bit 0 → 0x00ff0000
    SetBkColor(dst->dc(), RGB(0, 0xff, 0));    // bit 1 → 0x0000ff00
    // Copied as is: every bit takes its colour.
    EXPECT_TRUE(StretchBlt(dst->dc(), 0, 0, 6, 2, mono.dc, 0, 0, 6, 2, SRCCOPY));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(dst->Pixel(x, y), bits[y][x] ? 0x0000ff00u : 0x00ff0000u) << x << "," << y;
        }
    }
    // Row 0 shrunk 6 -> 3 pairs (1,0), (1,1), (0,0): red AND green is black, not either colour.
    EXPECT_TRUE(StretchBlt(dst->dc(), 6, 0, 3, 1, mono.dc, 0, 0, 6, 1, SRCCOPY));
    EXPECT_EQ(dst->Pixel(6, 0), 0x00000000u);
    EXPECT_EQ(dst->Pixel(7, 0), 0x0000ff00u);
    EXPECT_EQ(dst->Pixel(8, 0), 0x00ff0000u);
    EXPECT_EQ(dst->Pixel(6, 1), kMarker);
    // Both rows shrunk together, 6x2 -> 3x1 (mirrored vertically, so that no row is left out):
    // the four bits of each pixel take their colours first.
    EXPECT_TRUE(StretchBlt(dst->dc(), 6, 1, 3, -1, mono.dc, 0, 1, 6, -2, SRCCOPY));
    EXPECT_EQ(dst->Pixel(6, 1), 0x00000000u);
    EXPECT_EQ(dst->Pixel(7, 1), 0x0000ff00u);
    EXPECT_EQ(dst->Pixel(8, 1), 0x00000000u);
}

// Colour into monochrome: a source pixel equal to the source DC's background colour becomes 1,
// every other pixel 0, and that happens to each source pixel before the AND of a shrink.
struct IntoMonoCase {
    const char* name;
    COLORREF sourceBackground;
    std::vector<std::string> source;  // rows of W white, g 0x010101, c 0x563412, k black
    int wd, hd;
    std::vector<std::string> bits;  // the monochrome destination's rows
};

constexpr COLORREF kCustomBackground = RGB(0x56, 0x34, 0x12);

std::uint32_t IntoMonoSourcePixel(char code) {
    switch (code) {
        case 'W':
            return 0x00ffffffu;
        case 'g':
            return 0x00010101u;
        case 'c':
            return 0x00563412u;
        default:
            return 0x00000000u;
    }
}

std::unique_ptr<Canvas> IntoMonoSource(const std::vector<std::string>& rows) {
    auto canvas = Canvas::Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    if (canvas == nullptr) return canvas;
    for (int y = 0; y < canvas->height(); ++y) {
        for (int x = 0; x < canvas->width(); ++x) {
            canvas->SetPixel(x, y, IntoMonoSourcePixel(rows[y][x]));
        }
    }
    return canvas;
}

// A new (all black) monochrome bitmap selected into a memory DC of its own.
std::unique_ptr<MonoBitmap> BlankMono(int width, int height) {
    auto mono = std::make_unique<MonoBitmap>();
    mono->dc = CreateCompatibleDC(nullptr);
    if (mono->dc == nullptr) return nullptr;
    // Beside the DC's 1 bpp stock bitmap, a compatible bitmap is monochrome.
    mono->bitmap = CreateCompatibleBitmap(mono->dc, width, height);
    if (mono->bitmap == nullptr) return nullptr;
    mono->original = SelectObject(mono->dc, mono->bitmap);
    return mono;
}

// The rows of a monochrome bitmap as '0' and '1', read by copying it into a colour canvas with
// the default colours (0 black, 1 white).
std::vector<std::string> MonoRows(HDC mono, int width, int height) {
    std::vector<std::string> rows;
    auto reader = Canvas::Create(width, height);
    if (reader == nullptr || !BitBlt(reader->dc(), 0, 0, width, height, mono, 0, 0, SRCCOPY)) {
        return rows;
    }
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = reader->Pixel(x, y);
            row += pixel == 0x00ffffffu ? '1' : pixel == 0 ? '0' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(StretchBlt, IntoMonochromeTheSourceBackgroundColourBecomesWhiteBeforeTheAnd) {
    const IntoMonoCase cases[] = {
        {"same size, default background", RGB(255, 255, 255), {"Wgck"}, 4, 1, {"1000"}},
        {"same size, background set", kCustomBackground, {"Wgck"}, 4, 1, {"0010"}},
        {"enlarged",
         kCustomBackground,
         {"Wgck", "ckWg"},
         8,
         3,
         {"00001100", "00001100", "11000000"}},
        {"shrunk, default background", RGB(255, 255, 255), {"WWWgWk"}, 3, 1, {"100"}},
        // c AND W is c itself: only converting each pixel first makes the first pair 0.
        {"shrunk, background set", kCustomBackground, {"cWccWW"}, 3, 1, {"010"}},
        {"shrunk both ways",
         kCustomBackground,
         {"cWccWW", "cWccWc", "cccccc", "Wccccc"},
         3,
         2,
         {"010", "011"}},
        {"shrunk across, enlarged down",
         kCustomBackground,
         {"cWccWW", "cccWcc"},
         3,
         4,
         {"010", "010", "101", "101"}},
    };
    for (const IntoMonoCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto colour = IntoMonoSource(c.source);
        ASSERT_TRUE(colour);
        SetBkColor(colour->dc(), c.sourceBackground);
        SetTextColor(colour->dc(), c.sourceBackground ^ 0x00ffffffu);  // plays no part
        const auto stretched = BlankMono(c.wd, c.hd);
        ASSERT_TRUE(stretched);
        EXPECT_TRUE(StretchBlt(stretched->dc, 0, 0, c.wd, c.hd, colour->dc(), 0, 0, colour->width(),
                               colour->height(), SRCCOPY));
        EXPECT_EQ(MonoRows(stretched->dc, c.wd, c.hd), c.bits);
        if (c.wd == colour->width() && c.hd == colour->height()) {
            // A plain copy follows the same rule.
            const auto copied = BlankMono(c.wd, c.hd);
            ASSERT_TRUE(copied);
            EXPECT_TRUE(BitBlt(copied->dc, 0, 0, c.wd, c.hd, colour->dc(), 0, 0, SRCCOPY));
            EXPECT_EQ(MonoRows(copied->dc, c.wd, c.hd), c.bits) << "BitBlt";
        }
    }
}

}  // namespace
