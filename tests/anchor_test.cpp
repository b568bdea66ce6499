// Where a single picture's top-left corner lands: the seven anchors and the custom offset.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "anchor_preview.h"
#include "settings/numbers.h"
#include "support/wide_text.h"

namespace {

constexpr LONG kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr LONG kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr LONG kLimit = 1 << 29;

// The sheet of the worked examples: half width 11 and half height 8 for a 22 x 17 picture,
// middle (85, 100).
constexpr RECT kSheet = {20, 10, 150, 190};
constexpr SIZE kDrawn = {22, 17};
constexpr SIZE kA3 = {11690, 16533};

TEST(CalcImageOrigin, NamedAnchorsAndCustomOffset) {
    const OriginCase cases[] = {
        {WIDE("topleft"), kSheet, kA3, kDrawn, {1000, -500}, {20, 10}},
        {WIDE("topcenter"), kSheet, kA3, kDrawn, {1000, -500}, {74, 10}},
        {WIDE("topright"), kSheet, kA3, kDrawn, {1000, -500}, {128, 10}},
        {WIDE("bottomleft"), kSheet, kA3, kDrawn, {1000, -500}, {20, 173}},
        {WIDE("bottomcenter"), kSheet, kA3, kDrawn, {1000, -500}, {74, 173}},
        {WIDE("bottomright"), kSheet, kA3, kDrawn, {1000, -500}, {128, 173}},
        {WIDE("center"), kSheet, kA3, kDrawn, {1000, -500}, {74, 92}},
        // 96 dpi: divisor 165 x 96, px = trunc(10.909) = 10, py = trunc(-5.45) = -5.
        {WIDE("custom"), kSheet, kA3, kDrawn, {1000, -500}, {84, 87}},
        {nullptr, kSheet, kA3, kDrawn, {1000, -500}, {84, 87}},
        {WIDE("custom"), kSheet, kA3, kDrawn, {0, 0}, {74, 92}},
        {nullptr, kSheet, kA3, kDrawn, {0, 0}, {74, 92}},
        // Names are compared case-sensitively: these take the custom offset.
        {WIDE("Center"), kSheet, kA3, kDrawn, {1000, -500}, {84, 87}},
        {WIDE("TOPLEFT"), kSheet, kA3, kDrawn, {1000, -500}, {84, 87}},
        {WIDE("center "), kSheet, kA3, kDrawn, {1000, -500}, {84, 87}},
        // Halvings truncate toward zero: 23 halves to 11, -23 to -11, a sheet 131 wide has its
        // middle at 85.
        {WIDE("center"), kSheet, kA3, {23, 17}, {0, 0}, {74, 92}},
        {WIDE("center"), kSheet, kA3, {-23, -17}, {0, 0}, {96, 108}},
        {WIDE("topright"), kSheet, kA3, {-23, 17}, {0, 0}, {173, 10}},
        {WIDE("center"), {20, 10, 151, 191}, kA3, kDrawn, {0, 0}, {74, 92}},
        {WIDE("topcenter"), {20, 10, 151, 190}, kA3, {23, 17}, {0, 0}, {74, 10}},
    };
    for (const OriginCase& c : cases) ExpectOrigin(c);
}

// Extremes have defined results: a zero divisor follows IEEE arithmetic, every converted value
// and every moved edge is held within +-2^29.
TEST(CalcImageOrigin, ExtremeInputsGiveHeldResults) {
    const POINT hugeOffset = {ParseScaledNumber(WIDE("1e12"), 0),
                              ParseScaledNumber(WIDE("-1e12"), 0)};
    ASSERT_EQ(hugeOffset.x, kIntMax);
    ASSERT_EQ(hugeOffset.y, kIntMin);
    const RECT widest = {kIntMin, kIntMin, kIntMax, kIntMax};
    const OriginCase cases[] = {
        // Within range: px = trunc(23427094.3), py = trunc(-23427094.3).
        {WIDE("custom"), kSheet, kA3, kDrawn, hugeOffset, {23427168, -23427002}},
        // A paper height of 100 gives a divisor of 96 only: the offset is held at +-2^29.
        {WIDE("custom"),
         kSheet,
         {11690, 100},
         kDrawn,
         hugeOffset,
         {kLimit - 11, -kLimit + 100 - 8}},
        // A paper height under 100 gives a divisor of 0: an infinite scale, held as above...
        {WIDE("custom"),
         kSheet,
         {11690, 50},
         kDrawn,
         {1000, -500},
         {kLimit - 11, -kLimit + 100 - 8}},
        // ...while no offset times an infinite scale is not a number, which moves nothing.
        {WIDE("custom"), kSheet, {11690, 50}, kDrawn, {0, 0}, {74, 92}},
        {WIDE("center"), kSheet, {11690, 50}, kDrawn, {1000, -500}, {74, 92}},
        // A sheet of zero height with a zero divisor: 0 / 0.
        {WIDE("custom"), {20, 10, 150, 10}, {11690, 50}, kDrawn, {1000, -500}, {74, 2}},
        // Edges at the ends of the 32-bit range: copied edges stay, moved ones are held.
        {WIDE("topleft"), widest, kA3, kDrawn, {0, 0}, {kIntMin, kIntMin}},
        {WIDE("bottomright"), widest, kA3, kDrawn, {0, 0}, {kLimit, kLimit}},
        {WIDE("center"), widest, kA3, kDrawn, {0, 0}, {-kLimit, -kLimit}},
        {WIDE("custom"), widest, kA3, kDrawn, hugeOffset, {-11, -kLimit}},
        {WIDE("bottomright"), kSheet, kA3, {kIntMin, kIntMax}, {0, 0}, {kLimit, -kLimit}},
        {WIDE("center"), kSheet, kA3, {kIntMin, kIntMax}, {0, 0}, {kLimit, -kLimit}},
    };
    for (const OriginCase& c : cases) ExpectOrigin(c);
}

}  // namespace
