// Tiling the watermark picture over the sheet.
#pragma once

#include "platform/win32.h"

namespace render {

// Covers the sheet with copies of the picture that `source` holds (`picture` is its size), each
// stretched to `drawn`: rows from sheet.top down in steps of drawn.cy while above sheet.bottom,
// columns from sheet.left in steps of drawn.cx while left of sheet.right, through whatever clip
// `dc` has. The pixels are those of one StretchBlt of the whole picture per tile; the picture is
// stretched once and the copy repeated by block transfers, or, where the bitmaps for that cannot
// be made, stretched for every tile. A step below one pixel draws nothing.
void DrawTiles(HDC dc, HDC source, SIZE picture, const RECT& sheet, SIZE drawn);

}  // namespace render
