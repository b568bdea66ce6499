// Where a single picture lands at a resolution only the Linux layer's test control can set.
#include <gtest/gtest.h>

#include "anchor_preview.h"
#include "support/wide_text.h"
#include "winlayer/testing.h"

namespace {

// Puts the default resolution back on every way out.
class ResolutionRestorer {
  public:
    ResolutionRestorer() = default;
    ResolutionRestorer(const ResolutionRestorer&) = delete;
    ResolutionRestorer& operator=(const ResolutionRestorer&) = delete;
    ~ResolutionRestorer() { WlForceResolutionForTests(96); }
};

// A resolution of 0 makes the divisor 0 and the offset times the resolution 0: no finite scale,
// and the picture is simply centred.
TEST(CalcImageOrigin, ZeroResolutionCentres) {
    const ResolutionRestorer restorer;
    const long dcsBefore = WlObjectsAlive(OBJ_MEMDC);
    WlForceResolutionForTests(0);
    const OriginCase cases[] = {
        {WIDE("custom"), {20, 10, 150, 190}, {11690, 16533}, {22, 17}, {1000, -500}, {74, 92}},
        {WIDE("center"), {20, 10, 150, 190}, {11690, 16533}, {22, 17}, {1000, -500}, {74, 92}},
        {WIDE("topright"), {20, 10, 150, 190}, {11690, 16533}, {22, 17}, {1000, -500}, {128, 10}},
    };
    for (const OriginCase& c : cases) ExpectOrigin(c);
    EXPECT_EQ(WlObjectsAlive(OBJ_MEMDC), dcsBefore) << "each test preview released its memory DC";
}

}  // namespace
