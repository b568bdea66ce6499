// The sheet's size from the document settings and its rectangle on the canvas.
#include <gtest/gtest.h>

#include <vector>
#include <utility>

#include "plugin/watermark_preview.h"
#include "support/wide_text.h"

namespace {

// A value no rule produces, so a member that was not written shows.
constexpr LONG kMarker = -777777;

using Pairs = std::vector<std::pair<const WCHAR*, const WCHAR*>>;

SIZE PaperSizeFor(const Pairs& pairs) {
    WatermarkPreview preview;
    SettingsMap settings;
    for (const auto& pair : pairs) settings.emplace(pair.first, pair.second);
    preview.SetSettings(settings);
    SIZE paper = {kMarker, kMarker};
    preview.GetPaperSize(&paper);
    return paper;
}

TEST(GetPaperSize, FromDocumentSizeOrientationAndLayout) {
    struct Case {
        const char* what;
        Pairs settings;
        LONG width;
        LONG height;
    } const cases[] = {
        {"no settings: upright A3 default", {}, 11690, 16533},
        {"only the width given", {{WIDE("documentsize_x"), WIDE("21000")}}, 11690, 16533},
        {"height empty, landscape not applied",
         {{WIDE("documentsize_x"), WIDE("21000")},
          {WIDE("documentsize_y"), WIDE("")},
          {WIDE("orientation"), WIDE("landscape")}},
         11690,
         16533},
        {"A4",
         {{WIDE("documentsize_x"), WIDE("21000")}, {WIDE("documentsize_y"), WIDE("29700")}},
         8268,
         11693},
        {"A4 landscape",
         {{WIDE("documentsize_x"), WIDE("21000")},
          {WIDE("documentsize_y"), WIDE("29700")},
          {WIDE("orientation"), WIDE("landscape")}},
         11693,
         8268},
        {"landscape and two pages per sheet cancel",
         {{WIDE("documentsize_x"), WIDE("21000")},
          {WIDE("documentsize_y"), WIDE("29700")},
          {WIDE("orientation"), WIDE("landscape")},
          {WIDE("layout"), WIDE("2pagespersheet")}},
         8268,
         11693},
        {"per logical page other than on",
         {{WIDE("documentsize_x"), WIDE("21000")},
          {WIDE("documentsize_y"), WIDE("29700")},
          {WIDE("orientation"), WIDE("landscape")},
          {WIDE("layout"), WIDE("2pagespersheet")},
          {WIDE("piw_perlogicalpage"), WIDE("On")}},
         8268,
         11693},
        {"per logical page on suppresses the layout exchange",
         {{WIDE("documentsize_x"), WIDE("21000")},
          {WIDE("documentsize_y"), WIDE("29700")},
          {WIDE("orientation"), WIDE("landscape")},
          {WIDE("layout"), WIDE("2pagespersheet")},
          {WIDE("piw_perlogicalpage"), WIDE("on")}},
         11693,
         8268},
        {"six pages per sheet",
         {{WIDE("documentsize_x"), WIDE("21000")},
          {WIDE("documentsize_y"), WIDE("29700")},
          {WIDE("layout"), WIDE("6pagespersheet")}},
         11693,
         8268},
        {"eight pages per sheet",
         {{WIDE("documentsize_x"), WIDE("21000")},
          {WIDE("documentsize_y"), WIDE("29700")},
          {WIDE("layout"), WIDE("8pagespersheet")}},
         11693,
         8268},
        {"other layout",
         {{WIDE("documentsize_x"), WIDE("21000")},
          {WIDE("documentsize_y"), WIDE("29700")},
          {WIDE("layout"), WIDE("4pagespersheet")}},
         8268,
         11693},
        {"orientation compared case-sensitively",
         {{WIDE("documentsize_x"), WIDE("21000")},
          {WIDE("documentsize_y"), WIDE("29700")},
          {WIDE("orientation"), WIDE("Landscape")}},
         8268,
         11693},
        {"orientation with a trailing blank",
         {{WIDE("documentsize_x"), WIDE("21000")},
          {WIDE("documentsize_y"), WIDE("29700")},
          {WIDE("orientation"), WIDE("landscape ")}},
         8268,
         11693},
        {"Letter",
         {{WIDE("documentsize_x"), WIDE("21590")}, {WIDE("documentsize_y"), WIDE("27940")}},
         8500,
         11000},
        {"text that is no number",
         {{WIDE("documentsize_x"), WIDE("wide")}, {WIDE("documentsize_y"), WIDE("29700")}},
         0,
         11693},
        // Extremes: the numbers saturate at the 32-bit range before the unit conversion.
        {"extreme sizes",
         {{WIDE("documentsize_x"), WIDE("-2147483647")}, {WIDE("documentsize_y"), WIDE("1e12")}},
         -845466003,
         845466003},
    };
    for (const Case& c : cases) {
        const SIZE paper = PaperSizeFor(c.settings);
        EXPECT_EQ(paper.cx, c.width) << c.what;
        EXPECT_EQ(paper.cy, c.height) << c.what;
    }
}

struct RectCase {
    SIZE canvas;
    SIZE paper;
    RECT expected;
};

void ExpectSheet(const RectCase& c) {
    WatermarkPreview preview;
    RECT sheet = {kMarker, kMarker, kMarker, kMarker};
    preview.CalcPaperRect(&c.canvas, &c.paper, &sheet);
    EXPECT_EQ(sheet.left, c.expected.left) << "canvas " << c.canvas.cx << "x" << c.canvas.cy
                                           << ", paper " << c.paper.cx << "x" << c.paper.cy;
    EXPECT_EQ(sheet.top, c.expected.top) << "canvas " << c.canvas.cx << "x" << c.canvas.cy
                                         << ", paper " << c.paper.cx << "x" << c.paper.cy;
    EXPECT_EQ(sheet.right, c.expected.right) << "canvas " << c.canvas.cx << "x" << c.canvas.cy
                                             << ", paper " << c.paper.cx << "x" << c.paper.cy;
    EXPECT_EQ(sheet.bottom, c.expected.bottom) << "canvas " << c.canvas.cx << "x" << c.canvas.cy
                                               << ", paper " << c.paper.cx << "x" << c.paper.cy;
}

TEST(CalcPaperRect, FitsTheSheetByItsOrientation) {
    const RectCase cases[] = {
        {{200, 150}, {11690, 16533}, {57, 10, 142, 130}},
        {{200, 150}, {16533, 11690}, {10, 14, 180, 135}},
        {{200, 200}, {1000, 1000}, {10, 15, 180, 185}},     // square: the width limits
        {{100, 300}, {11690, 16533}, {-45, 10, 145, 280}},  // overhangs both sides
        {{300, 100}, {16533, 11690}, {10, -45, 280, 145}},
        {{20, 20}, {11690, 16533}, {13, 10, 6, 0}},  // under 30 pixels: inverted, passed on
        // A negative extent is no zero: it goes through the same arithmetic.
        {{200, 150}, {-1000, 1000}, {160, 10, 40, 130}},
    };
    for (const RectCase& c : cases) ExpectSheet(c);
}

TEST(CalcPaperRect, ZeroExtentLeavesTheSheetUnwritten) {
    const SIZE sizes[][2] = {
        {{0, 150}, {11690, 16533}},
        {{200, 0}, {11690, 16533}},
        {{200, 150}, {0, 16533}},
        {{200, 150}, {11690, 0}},
    };
    for (const auto& pair : sizes) {
        ExpectSheet({pair[0], pair[1], {kMarker, kMarker, kMarker, kMarker}});
    }
}

// A huge negative document size makes coordinates far beyond 32 bits; they are held at +-2^29.
TEST(CalcPaperRect, ExtremeProportionsGiveHeldCoordinates) {
    constexpr LONG kLimit = 1 << 29;
    const RectCase cases[] = {
        {{200, 150}, {-845466003, 1}, {kLimit, 10, -kLimit, 130}},
        {{200, 150}, {1, -845466003}, {10, kLimit, 180, -kLimit}},
    };
    for (const RectCase& c : cases) ExpectSheet(c);
}

}  // namespace
