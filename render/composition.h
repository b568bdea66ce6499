// The thumbnail's background: the white canvas, then the sheet with its grey drop shadow.
#pragma once

#include "platform/win32.h"

namespace render {

// Fills the whole canvas, (0, 0) to `canvas`, white.
void DrawCanvas(HDC dc, const SIZE& canvas);

// The shadow, 2 pixels right of and below the sheet, then the sheet over it.
void DrawSheetWithShadow(HDC dc, const RECT& sheet);

}  // namespace render
