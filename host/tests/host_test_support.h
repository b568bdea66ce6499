// What the host's end-to-end tests share: running the host in-process, writing and decoding
// files, and painting through the plug-in directly to compare with what the host wrote.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/image.h"
#include "host/settings_input.h"

struct HostRun {
    int status;
    std::string out;
    std::string err;
};

HostRun RunWmpreview(const std::vector<std::string>& arguments);

void WriteText(const std::string& path, const std::string& text);
bool Exists(const std::string& path);

// A PNG or BMP file decoded to 0x00RRGGBB pixels; an empty image when it does not decode.
Image Decode(const std::string& path);

// What the plug-in paints for `pairs`, straight into a canvas, without the host's code between.
Image PaintDirectly(const SettingPairs& pairs, int width, int height);

// Pixels that are neither canvas, shadow, sheet nor outline: the watermark picture's.
int PicturePixels(const Image& image);

// The first differing pixel, for a readable failure.
::testing::AssertionResult SameImage(const Image& actual, const Image& expected);

Image Crop(const Image& image, int left, int top, int width, int height);
