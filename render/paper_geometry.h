// The paper's size from the document settings, and the sheet's rectangle on the canvas.
#pragma once

#include <optional>

#include "platform/win32.h"

namespace render {

// The document settings that decide the paper's size and which way it lies, as the request
// gives them (empty when absent).
struct DocumentSettings {
    WString width;           // documentsize_x, hundredths of a millimetre
    WString height;          // documentsize_y
    WString orientation;     // "landscape" exchanges width and height
    WString layout;          // several pages per sheet turn the sheet
    WString perLogicalPage;  // "on": the layout does not turn it
};

// The paper as it lies on the sheet, in thousandths of an inch: an upright A3 unless both sizes
// are given.
SIZE GetPaperSize(const DocumentSettings& document);

// The sheet's rectangle on a canvas of `canvas` pixels for paper of `paper`'s proportions: the
// fitted dimension from 10 pixels in to 20 before the far edge, the other centred. None when the
// canvas or the paper has no area.
std::optional<RECT> CalcPaperRect(const SIZE& canvas, const SIZE& paper);

}  // namespace render
