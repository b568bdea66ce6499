// Writing the plug-in's picture as a PNG or BMP file. Each colour byte of the file is the matching
// byte of the pixel word, so the file holds exactly the pixels the plug-in painted.
#pragma once

#include <cstdint>
#include <string>

#include "host/image.h"

enum class ImageFormat { kPng, kBmp24, kBmp32 };

// Writes `rows` to `path`: PNG as RGB, 8 bits a channel, no alpha; BMP uncompressed with
// bottom-up rows, 24 bits a pixel or 32 with the unused byte 0. Rows go out one at a time, read
// where they lie: a canvas of 8192 x 8192 pixels is big, and the writer holds one row and the
// encoder's buffers beside it, never another copy. False with `error` saying why (the file name
// and the system's reason); a file left half-written is removed. Both formats record
// `dotsPerInch`, the resolution the picture was painted at (BMP in its header, PNG in a pHYs
// chunk), so that a viewer shows the picture at the size the plug-in meant.
// The path "-" writes the image to standard output instead.
bool WriteImageFile(const std::string& path, ImageFormat format, const PixelRows& rows,
                    int dotsPerInch, std::string* error);
constexpr const char* kStandardOutputPath = "-";

// Pixels per inch as both formats record them: pixels per metre, rounded to the nearest
// (96 -> 3780, 144 -> 5669). `dotsPerInch` is at least 1.
std::uint32_t PixelsPerMetre(int dotsPerInch);
