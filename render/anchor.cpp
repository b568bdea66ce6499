// Where a single watermark picture's top-left corner lands on the sheet.
#include "render/anchor.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/system_calls.h"
#include "render/pixel_math.h"
#include "settings/setting_keys.h"

namespace render {

namespace {

// The picture is never turned; the corner vector is still formed through the rotation so that
// the arithmetic stays the one the thumbnail has always used.
constexpr double kRotation = 0.0;

// Division by a zero divisor (a paper height under 100 thousandths, a resolution of 0) follows
// IEEE arithmetic and the result is then held by TruncateToPixel.
static_assert(std::numeric_limits<double>::is_iec559, "IEEE double arithmetic is assumed");

}  // namespace

POINT CalcImageOrigin(HDC dc, const WString& position, const RECT& sheet, const SIZE& paper,
                      const SIZE& drawn, const POINT& offset) {
    const std::int32_t halfWidth = drawn.cx / 2;
    const std::int32_t halfHeight = drawn.cy / 2;
    const std::int32_t middleX = PixelSum(sheet.left, PixelDifference(sheet.right, sheet.left) / 2);
    const std::int32_t middleY = PixelSum(sheet.top, PixelDifference(sheet.bottom, sheet.top) / 2);
    const std::int32_t centredX = PixelDifference(middleX, halfWidth);
    const std::int32_t rightX = PixelDifference(sheet.right, drawn.cx);
    const std::int32_t bottomY = PixelDifference(sheet.bottom, drawn.cy);

    if (position == values::kTopLeft) {
        return POINT{sheet.left, sheet.top};
    } else if (position == values::kTopCenter) {
        return POINT{centredX, sheet.top};
    } else if (position == values::kTopRight) {
        return POINT{rightX, sheet.top};
    } else if (position == values::kBottomLeft) {
        return POINT{sheet.left, bottomY};
    } else if (position == values::kBottomCenter) {
        return POINT{centredX, bottomY};
    } else if (position == values::kBottomRight) {
        return POINT{rightX, bottomY};
    } else {
        // "center" is the custom offset with both offsets 0.
        const int dpi = sys::GetDeviceCaps(dc, LOGPIXELSY);
        const bool centred = position == values::kCenter;
        const std::int32_t ox = centred ? 0 : offset.x;
        const std::int32_t oy = centred ? 0 : offset.y;
        // The paper height loses its last two digits here (an integer division); the product is
        // formed wide so that no resolution can overflow it.
        const std::int64_t divisor = static_cast<std::int64_t>(paper.cy / 100) * dpi;
        const double k = PixelDifference(sheet.bottom, sheet.top) / static_cast<double>(divisor);
        const std::int32_t px = TruncateToPixel(((ox / 100.0) * dpi) * k);
        const std::int32_t py = TruncateToPixel(((oy / 100.0) * dpi) * k);
        const double s = sys::sin(kRotation);
        const double c = sys::cos(kRotation);
        return POINT{
            TruncateToPixel((-(halfWidth * c) + -(halfHeight * s)) + PixelSum(px, middleX)),
            TruncateToPixel(PixelSum(py, middleY) - (-(s * halfWidth) + (halfHeight * c)))};
    }
}

}  // namespace render
