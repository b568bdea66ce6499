// The sheet's size from the document settings, and its rectangle on the canvas.
#include "render/paper_geometry.h"

#include <utility>

#include "render/pixel_math.h"
#include "settings/numbers.h"
#include "settings/setting_keys.h"

namespace render {

namespace {

// An upright A3 sheet, in thousandths of an inch. Constants in their own right: converting
// 297 x 420 mm would give 11693 x 16535.
constexpr LONG kDefaultPaperWidth = 11690;
constexpr LONG kDefaultPaperHeight = 16533;

// Along the fitted dimension the sheet starts 10 pixels in and ends 20 before the far edge.
constexpr LONG kLeadingMargin = 10;
constexpr LONG kTrailingMargin = 20;

bool IsMultiplePagesPerSheet(const WString& layout) {
    return layout == values::kTwoPagesPerSheet || layout == values::kSixPagesPerSheet ||
           layout == values::kEightPagesPerSheet;
}

}  // namespace

SIZE GetPaperSize(const DocumentSettings& document) {
    SIZE paper = {kDefaultPaperWidth, kDefaultPaperHeight};
    if (document.width.empty() || document.height.empty()) return paper;

    paper.cx = ToThousandthInch(ParseScaledNumber(document.width, 0));
    paper.cy = ToThousandthInch(ParseScaledNumber(document.height, 0));
    // The two exchanges are independent: landscape with several pages per sheet cancels out.
    if (document.orientation == values::kLandscape) std::swap(paper.cx, paper.cy);
    if (IsMultiplePagesPerSheet(document.layout) && document.perLogicalPage != values::kOn) {
        std::swap(paper.cx, paper.cy);
    }
    return paper;
}

std::optional<RECT> CalcPaperRect(const SIZE& canvas, const SIZE& paper) {
    if (canvas.cx == 0 || canvas.cy == 0 || paper.cx == 0 || paper.cy == 0) return std::nullopt;
    RECT sheet = {0, 0, 0, 0};

    const double ratio = static_cast<double>(paper.cx) / static_cast<double>(paper.cy);
    const LONG fitMargins = kLeadingMargin + kTrailingMargin;
    if (paper.cx < paper.cy) {
        // Upright: the canvas height limits the sheet, centred across the whole canvas width.
        sheet.top = kLeadingMargin;
        sheet.bottom = PixelDifference(canvas.cy, kTrailingMargin);
        const double w = ratio * PixelDifference(canvas.cy, fitMargins);
        sheet.left = TruncateToPixel((canvas.cx - w) * 0.5);
        sheet.right = TruncateToPixel(w + (canvas.cx - w) * 0.5);
    } else {
        sheet.left = kLeadingMargin;
        sheet.right = PixelDifference(canvas.cx, kTrailingMargin);
        const double h = PixelDifference(canvas.cx, fitMargins) / ratio;
        sheet.top = TruncateToPixel((canvas.cy - h) * 0.5);
        sheet.bottom = TruncateToPixel(h + (canvas.cy - h) * 0.5);
    }
    return sheet;
}

}  // namespace render
