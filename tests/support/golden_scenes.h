// The table of preview scenes that the goldens were made from, the pictures they name, and the
// painting of one scene onto a fresh canvas.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/canvas.h"
#include "platform/win32.h"
#include "support/settings_list.h"
#include "watermark_preview_plugin.h"

namespace scenes {

// A setting value beginning with '@' names a picture of the fixture directory, one beginning
// with '%' a file of the shared BMP corpus; every other value is passed as written.
struct Scene {
    const char* name;  // also the golden's file name
    int width;
    int height;
    std::vector<std::pair<WString, WString>> settings;
    bool bottomUp = false;
    bool needsCorpus = false;
};

// Test names and failure messages show the scene by its name.
inline void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

const std::vector<Scene>& Table();

// Writes the pictures that scenes name; false when the temporary directory is unusable.
bool PreparePictures(const std::filesystem::path& directory);

// The host's list for a scene, with picture names made into full paths.
SettingsList BuildSettings(const std::vector<std::pair<WString, WString>>& settings,
                           const std::filesystem::path& pictures);

// A canvas filled with a marker and then painted through `paint`; null when no canvas can be made
// or the request fails (the result is then in `result`).
std::unique_ptr<Canvas> Paint(PVW_PaintImageFn paint, void* object, const SettingsList& settings,
                              int width, int height, bool bottomUp, int* result);

// The same, painted by a fresh object of the library loaded as a host loads it; null, with `error`
// saying why, when the library or the object cannot be had, or as Paint.
std::unique_ptr<Canvas> PaintWithLoadedPlugin(const SettingsList& settings, int width, int height,
                                              bool bottomUp, int* result, std::string* error);

// Whether the shared BMP corpus is present.
bool CorpusAvailable();
std::filesystem::path CorpusDirectory();

}  // namespace scenes
