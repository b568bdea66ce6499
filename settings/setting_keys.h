// Every key the plug-in reads and every word a value is compared with. Constant arrays, so they
// exist before the first request and need no start-up code.
#pragma once

#include "platform/win32.h"

namespace keys {
constexpr WCHAR kDocumentSizeX[] = WIDE("documentsize_x");
constexpr WCHAR kDocumentSizeY[] = WIDE("documentsize_y");
constexpr WCHAR kOrientation[] = WIDE("orientation");
constexpr WCHAR kLayout[] = WIDE("layout");
constexpr WCHAR kPerLogicalPage[] = WIDE("piw_perlogicalpage");
constexpr WCHAR kPositionXInch[] = WIDE("piw_positionx_inch");
constexpr WCHAR kPositionYInch[] = WIDE("piw_positiony_inch");
constexpr WCHAR kFilePath[] = WIDE("piw_filepath");
constexpr WCHAR kSize[] = WIDE("piw_size");
constexpr WCHAR kRepeat[] = WIDE("piw_repeat");
constexpr WCHAR kPosition[] = WIDE("piw_position");
}  // namespace keys

// The values a setting's value is compared with.
namespace values {
constexpr WCHAR kOn[] = WIDE("on");
constexpr WCHAR kLandscape[] = WIDE("landscape");
constexpr WCHAR kTwoPagesPerSheet[] = WIDE("2pagespersheet");
constexpr WCHAR kSixPagesPerSheet[] = WIDE("6pagespersheet");
constexpr WCHAR kEightPagesPerSheet[] = WIDE("8pagespersheet");
constexpr WCHAR kTopLeft[] = WIDE("topleft");
constexpr WCHAR kTopCenter[] = WIDE("topcenter");
constexpr WCHAR kTopRight[] = WIDE("topright");
constexpr WCHAR kBottomLeft[] = WIDE("bottomleft");
constexpr WCHAR kBottomCenter[] = WIDE("bottomcenter");
constexpr WCHAR kBottomRight[] = WIDE("bottomright");
constexpr WCHAR kCenter[] = WIDE("center");
}  // namespace values
