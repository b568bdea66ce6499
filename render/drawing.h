// Small drawing routines of the thumbnail.
#pragma once

#include <optional>

#include "platform/win32.h"

namespace render {

// An outlined, filled rectangle; the pen and brush live only inside the call and the device
// context leaves it with the pen and brush it had before.
void DrawFilledRect(HDC dc, const RECT& rect, const COLORREF& fill, const COLORREF& outline,
                    int width, int penStyle);

// The width and height of the bitmap selected into `dc`, the canvas drawn on; none when that
// bitmap cannot be read.
std::optional<SIZE> GetCanvasSize(HDC dc);

}  // namespace render
