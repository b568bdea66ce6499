// Tiling by block transfers: the picture is stretched once, and the stretched copy is repeated by
// doubling the filled run, since a StretchBlt of a big picture per tile costs the real GDI
// hundreds of milliseconds a paint. A StretchBlt's sampling depends only on the extents of its
// source and destination, never on the position, and clipping leaves the mapping anchored at the
// destination's origin: every tile is the same block of pixels, so a copy of one is
// indistinguishable from stretching it again.
#include "render/tiling.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "render/drawing.h"
#include "render/owners.h"

namespace render {

namespace {

// One axis of the tiled fill, in canvas pixels. Only the part of the sheet that lies on the
// canvas is filled: the clip keeps every pixel outside the sheet as it was.
struct TileAxis {
    int start = 0;       // first canvas pixel filled
    int length = 0;      // pixels filled; 0 when the sheet misses the canvas on this axis
    int step = 0;        // the drawn size: tile width or height
    int phase = 0;       // the tile's pixel at `start`
    bool wraps = false;  // a tile edge lies inside the filled part
    // The tile's pixels that the stretched copy holds: all of them where the fill crosses a tile
    // edge, else just those filled.
    int copyStart = 0;
    int copyLength = 0;
};

TileAxis LayOutTileAxis(std::int64_t sheetStart, std::int64_t sheetEnd, std::int64_t canvasLength,
                        int step) {
    TileAxis axis;
    const std::int64_t start = std::max<std::int64_t>(sheetStart, 0);
    const std::int64_t end = std::min(sheetEnd, canvasLength);
    if (end <= start) return axis;
    axis.start = static_cast<int>(start);
    axis.length = static_cast<int>(end - start);
    axis.step = step;
    axis.phase = static_cast<int>((start - sheetStart) % step);
    axis.wraps = static_cast<std::int64_t>(axis.phase) + axis.length > step;
    axis.copyStart = axis.wraps ? 0 : axis.phase;
    axis.copyLength = axis.wraps ? step : axis.length;
    return axis;
}

// A run of pixels of the fill taken from the stretched copy.
struct Run {
    int to = 0;
    int from = 0;
    int length = 0;
};

// The fill's first period: from the phase to the tile's edge, then the tile's pixels before the
// phase, as far as the fill reaches. Without an edge inside the fill, the copy is the fill.
int PeriodRuns(const TileAxis& axis, Run runs[2]) {
    if (!axis.wraps) {
        runs[0] = {0, 0, axis.length};
        return 1;
    }
    const int toEdge = axis.step - axis.phase;
    runs[0] = {0, axis.phase, toEdge};
    const int rest = std::min(axis.phase, axis.length - toEdge);
    if (rest <= 0) return 1;
    runs[1] = {toEdge, 0, rest};
    return 2;
}

int PeriodLength(const TileAxis& axis) {
    return axis.wraps ? std::min(axis.step, axis.length) : axis.length;
}

// A bitmap of the canvas's format, in a memory device context of its own.
class Scratch {
  public:
    Scratch(HDC canvasDC, int width, int height)
        : bitmap_(sys::CreateCompatibleBitmap(canvasDC, width, height)),
          dc_(bitmap_ ? sys::CreateCompatibleDC(canvasDC) : nullptr),
          selected_(dc_.get(), bitmap_.get()) {}
    // Drawing must never land on the stock bitmap a new DC holds: every memory DC shares it.
    explicit operator bool() const { return static_cast<bool>(selected_); }
    HDC dc() const { return dc_.get(); }

  private:
    // In the reverse of the release order: the bitmap leaves the DC, the DC goes, then the bitmap.
    GdiObject<HBITMAP> bitmap_;
    MemoryDC dc_;
    Selection selected_;
};

// Copies the filled `done` columns (rows) on, twice as many each time, until `total` are filled.
void RepeatAcross(HDC fill, int done, int total, int height) {
    while (done < total) {
        const int run = std::min(done, total - done);
        sys::BitBlt(fill, done, 0, run, height, fill, 0, 0, SRCCOPY);
        done += run;
    }
}
void RepeatDown(HDC fill, int done, int total, int width) {
    while (done < total) {
        const int run = std::min(done, total - done);
        sys::BitBlt(fill, 0, done, width, run, fill, 0, 0, SRCCOPY);
        done += run;
    }
}

// False, with nothing drawn, when the bitmaps cannot be had. `across` and `down` reach the
// canvas.
bool DrawTilesFromOneCopy(HDC dc, HDC source, SIZE picture, SIZE drawn, SIZE canvas,
                          const TileAxis& across, const TileAxis& down) {
    // A tile edge in view with a tile wider than the canvas: one tile's copy would outgrow it.
    if (across.copyLength > canvas.cx || down.copyLength > canvas.cy) return false;

    // Without a tile edge in view the stretched copy is the whole fill.
    const bool repeats = across.wraps || down.wraps;
    std::optional<Scratch> fill;
    if (repeats) {
        fill.emplace(dc, across.length, down.length);
        if (!*fill) return false;
    }
    const Scratch copy(dc, across.copyLength, down.copyLength);
    if (!copy) return false;
    sys::StretchBlt(copy.dc(), -across.copyStart, -down.copyStart, drawn.cx, drawn.cy, source, 0, 0,
                    picture.cx, picture.cy, SRCCOPY);

    HDC filled = copy.dc();
    if (repeats) {
        Run columns[2];
        Run rows[2];
        const int columnRuns = PeriodRuns(across, columns);
        const int rowRuns = PeriodRuns(down, rows);
        for (int r = 0; r < rowRuns; ++r) {
            for (int c = 0; c < columnRuns; ++c) {
                sys::BitBlt(fill->dc(), columns[c].to, rows[r].to, columns[c].length,
                            rows[r].length, copy.dc(), columns[c].from, rows[r].from, SRCCOPY);
            }
        }
        RepeatAcross(fill->dc(), PeriodLength(across), across.length, PeriodLength(down));
        RepeatDown(fill->dc(), PeriodLength(down), down.length, across.length);
        filled = fill->dc();
    }
    sys::BitBlt(dc, across.start, down.start, across.length, down.length, filled, 0, 0, SRCCOPY);
    return true;
}

// The tiles one by one, where one is larger than the canvas along an axis. Only those that meet
// the canvas are drawn, so a paint costs what is visible, whatever the sheet's extent; and where
// one stretched tile takes no more memory than the canvas, the picture is stretched once and that
// tile copied to each place: the same pixels, as a stretch's sampling does not depend on where it
// lands (see the top of the file).
void StretchEveryTile(HDC dc, HDC source, SIZE picture, SIZE drawn, SIZE canvas,
                      const TileAxis& across, const TileAxis& down) {
    std::optional<Scratch> tile;
    if (std::int64_t{drawn.cx} * drawn.cy <= std::int64_t{canvas.cx} * canvas.cy) {
        tile.emplace(dc, drawn.cx, drawn.cy);
        if (*tile) {
            sys::StretchBlt(tile->dc(), 0, 0, drawn.cx, drawn.cy, source, 0, 0, picture.cx,
                            picture.cy, SRCCOPY);
        } else {
            tile.reset();
        }
    }
    // From the tile under the first filled pixel on. Wide counters: an edge near the 32-bit limit
    // must not wrap the stepping around.
    const std::int64_t acrossEnd = std::int64_t{across.start} + across.length;
    const std::int64_t downEnd = std::int64_t{down.start} + down.length;
    for (std::int64_t y = down.start - down.phase; y < downEnd; y += drawn.cy) {
        for (std::int64_t x = across.start - across.phase; x < acrossEnd; x += drawn.cx) {
            if (tile) {
                sys::BitBlt(dc, static_cast<int>(x), static_cast<int>(y), drawn.cx, drawn.cy,
                            tile->dc(), 0, 0, SRCCOPY);
            } else {
                sys::StretchBlt(dc, static_cast<int>(x), static_cast<int>(y), drawn.cx, drawn.cy,
                                source, 0, 0, picture.cx, picture.cy, SRCCOPY);
            }
        }
    }
}

}  // namespace

void DrawTiles(HDC dc, HDC source, SIZE picture, const RECT& sheet, SIZE drawn) {
    // A step below one pixel would never reach the sheet's far edge: no tiles then.
    if (drawn.cx < 1 || drawn.cy < 1) return;
    const std::optional<SIZE> measured = GetCanvasSize(dc);
    if (!measured) return;
    const SIZE canvas = *measured;
    const TileAxis across = LayOutTileAxis(sheet.left, sheet.right, canvas.cx, drawn.cx);
    const TileAxis down = LayOutTileAxis(sheet.top, sheet.bottom, canvas.cy, drawn.cy);
    if (across.length == 0 || down.length == 0) return;  // no tile reaches the canvas
    if (!DrawTilesFromOneCopy(dc, source, picture, drawn, canvas, across, down)) {
        StretchEveryTile(dc, source, picture, drawn, canvas, across, down);
    }
}

}  // namespace render
