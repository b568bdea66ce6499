// The command line of the host: options and settings pairs, in the order given.
#pragma once

#include <string>
#include <vector>

#include "host/image_writer.h"
#include "host/settings_input.h"

// The largest canvas side: a 32-bit canvas of 8192 x 8192 pixels is 256 MiB, about what a
// 32-bit process can still allocate in one piece. The contact sheet keeps to it as a whole.
constexpr int kMaxCanvasSide = 8192;
constexpr int kDefaultCanvasWidth = 300;
constexpr int kDefaultCanvasHeight = 424;
// The display resolutions --dpi takes, in pixels per logical inch: the Linux layer's range.
constexpr int kMinDisplayResolution = 1;
constexpr int kMaxDisplayResolution = 4800;

// Where settings come from, in command-line order: a `key=value` argument or a settings file.
struct SettingSource {
    bool isFile = false;
    SettingPair pair;  // when not a file
    std::string path;  // when a file
};

struct Options {
    bool help = false;
    bool contactSheet = false;
    std::string pluginPath;  // empty: the plug-in next to the program
    std::string outputPath;  // empty: preview.png or contact-sheet.png (.bmp for BMP)
    bool formatGiven = false;
    ImageFormat format = ImageFormat::kPng;
    int width = kDefaultCanvasWidth;
    int height = kDefaultCanvasHeight;
    int dotsPerInch = 0;  // --dpi; 0 when not given
    std::vector<SettingSource> sources;
};

// Parses the arguments (without the program's name). False with `error` for an unknown option,
// an option without its value, a malformed pair or value, or a canvas size or resolution out of
// range.
bool ParseOptions(const std::vector<std::string>& arguments, Options* options, std::string* error);

// The settings pairs of every source in command-line order, the files read; false with `error`
// when a settings file cannot be read or parsed.
bool GatherSettings(const Options& options, SettingPairs* pairs, std::string* error);

// The format a file name asks for: BMP for a name ending in ".bmp" in any case, else PNG.
ImageFormat FormatForPath(const std::string& path);
