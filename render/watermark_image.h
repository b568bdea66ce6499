// The watermark picture: loaded from its file on every paint, scaled in proportion to the sheet,
// clipped to the sheet's inside, tiled or placed once.
#pragma once

#include "platform/win32.h"
#include "settings/setting_reader.h"

namespace render {

// Draws the picture that the settings name onto the bitmap of `target`, inside `sheet`, for paper
// of `paper` (thousandths of an inch) and a custom position's `offset`. Nothing is drawn for a
// null `dc`, a sheet never computed, paper without area, or a picture that cannot be used. The
// settings are read as they are needed: the path first, the tiling once the clip is set, the size
// once the picture is loaded, the position for a single picture last.
void DrawWatermarkImage(HDC dc, HDC target, const RECT& sheet, const SIZE& paper,
                        const POINT& offset, const SettingReader& settings);

}  // namespace render
