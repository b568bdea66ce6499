// The PNG encoder behind WriteImageFile, one implementation per target: the system's libpng on
// Linux (png_writer_libpng.cpp); zlib and the few chunks written here for the Windows host, whose
// cross toolchain has zlib but no libpng (png_writer_zlib.cpp). Both read the picture a row at a
// time and make the same choices, so both targets write the same pixels at the same speed.
#pragma once

#include <cstdint>
#include <cstdio>

#include "host/image.h"

// RGB, 8 bits a channel, no interlacing. Every row carries the "Sub" filter (each byte less the
// same colour's byte one pixel to the left): one subtraction a byte, which turns a preview's
// large flat areas and gentle gradients into runs of zeros. zlib's fastest level then packs
// those well, and a big canvas does not take seconds. A pHYs chunk records the resolution,
// `pixelsPerMetre` both ways (the unit metre). False when the file cannot be written (errno
// says why).
bool WritePng(std::FILE* file, const PixelRows& rows, std::uint32_t pixelsPerMetre);

// zlib's level for both encoders: its fastest that still compresses.
constexpr int kPngCompressionLevel = 1;

// A row's colour bytes in file order (red, green, blue); `rgb` holds 3 * width bytes.
void PackRgbRow(const std::uint32_t* pixels, int width, unsigned char* rgb);
