// A tiny built-in 5 x 8 pixel font (7 above the baseline, 1 for descenders) for the labels of the
// contact sheet, so the host needs no font files and draws the same letters on every target.
#pragma once

#include <cstdint>
#include <string>

#include "host/image.h"

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 8;
constexpr int kGlyphAdvance = kGlyphWidth + 1;

// Width in pixels of `text` drawn at `scale` (each font pixel a scale x scale square).
int TextWidth(const std::string& text, int scale);

// Draws `text` with its top-left corner at (x, y); pixels outside the image are skipped. Lower-
// case letters, digits, blank and _ = ( ) - . : / are drawn; other characters as a box. (Not
// DrawText: where windows.h is included, that name is a macro.)
void DrawLabel(Image* image, int x, int y, const std::string& text, int scale,
               std::uint32_t colour);
