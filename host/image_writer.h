// Encoding an Image as a PNG or BMP file. Each colour byte of the file is the matching byte of
// the pixel word, so the file holds exactly the pixels the plug-in painted.
#pragma once

#include <string>
#include <vector>

#include "host/image.h"

enum class ImageFormat { kPng, kBmp24, kBmp32 };

// RGB, 8 bits a channel, no alpha.
std::vector<unsigned char> EncodePng(const Image& image);
// Uncompressed, bottom-up rows. 24 bits a pixel, or 32 with the unused byte 0.
std::vector<unsigned char> EncodeBmp(const Image& image, int bitsPerPixel);

// Encodes and writes; false with `error` saying why (the file name and the system's reason).
bool WriteImageFile(const std::string& path, ImageFormat format, const Image& image,
                    std::string* error);
