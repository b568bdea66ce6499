// Where a single watermark picture's top-left corner lands on the sheet.
#pragma once

#include "platform/win32.h"

namespace render {

// The top-left corner of a single picture of `drawn` pixels at `position` (an anchor word; any
// other value is the sheet's centre moved by `offset`, in thousandths of an inch on the paper,
// scaled as the paper is to the sheet). `dc`'s resolution is read for the offset only.
POINT CalcImageOrigin(HDC dc, const WString& position, const RECT& sheet, const SIZE& paper,
                      const SIZE& drawn, const POINT& offset);

}  // namespace render
