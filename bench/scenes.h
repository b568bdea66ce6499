// The benchmark's scenes, shared by the Linux and the Windows program: the same pictures, the
// same settings, the same canvas, painted through the plug-in's exported functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "host/plugin_loader.h"
#include "support/settings_list.h"

namespace bench {

constexpr int kCanvasWidth = 300;
constexpr int kCanvasHeight = 424;

enum class Encoding { kRgb24, kRgb32, kRle8, kRle8EndOnly };

struct Picture {
    const char* name;
    int width;
    int height;
    Encoding encoding;
    std::string path;  // filled by MakePictures
    // Whether the readers are timed on it against their floor; not for the pictures that exist
    // for a paint's geometry.
    bool readerRows = true;
};

struct Scene {
    const char* name;
    const char* picture;  // a Picture's name, or null for a sheet without a picture
    int size;             // "piw_size"
    bool repeat;          // "piw_repeat" = "on"
    const char* times;    // what one paint of the scene does, for the table
    int canvasWidth = kCanvasWidth;
    int canvasHeight = kCanvasHeight;
    // The settings dialog's own settings, as it passes them on every repaint (an upright A4
    // sheet, one page a sheet, the picture at the centre), instead of the plug-in's default sheet.
    bool dialogSettings = false;
    // "documentsize_x" and "documentsize_y" where the scene gives its own sheet, else none (the
    // plug-in's default sheet).
    const char* documentWidth = nullptr;
    const char* documentHeight = nullptr;
};

// The resolutions the dialog's repaint is timed at: 100 %, 125 %, 150 % and 200 % display scaling.
constexpr int kDialogResolutions[] = {96, 120, 144, 192};

// The dialog's preview control at `dpi`, as the dialog lays it out: the control, 304 x 428 at
// 96 dpi with its border, scaled by MulDiv(n, dpi, 96), less the border of 2 pixels a side, which
// does not scale (host/dialog/dialog_layout.h, settings_dialog.cpp).
int DialogCanvasWidth(int dpi);
int DialogCanvasHeight(int dpi);

// The dialog's repaint at `dpi`: the same settings at every resolution, on the dialog's canvas at
// that resolution. The picture is drawn the same number of device pixels at every resolution and
// the sheet grows with the canvas, so the tiled scenes have more tiles the higher the resolution.
std::vector<Scene> DialogScenes(int dpi);

// The picture of the dialog scenes: the sample picture's size and format (240 x 120, 24 bits a
// pixel), written like the others; kept apart so that the reader rows stay as they were.
std::vector<Picture> MakeDialogPictures(std::string* error);

// The decoded picture's bytes: 32 bits a pixel, as the readers hold every picture.
inline std::size_t DecodedBytes(const Picture& picture) {
    return std::size_t{4} * static_cast<std::size_t>(picture.width) *
           static_cast<std::size_t>(picture.height);
}

// The pictures, written into a fresh directory under the system's temporary directory; an empty
// list, with `error` set, when they cannot be written.
std::vector<Picture> MakePictures(std::string* error);
const std::vector<Scene>& Scenes();
const Picture* FindPicture(const std::vector<Picture>& pictures, const char* name);
void RemovePictures(const std::vector<Picture>& pictures);

// What both benchmark programs start with: the plug-in loaded from beside the program and the
// pictures written. False, with the reason printed, when either cannot be had.
bool StartBenchmark(std::unique_ptr<PluginLibrary>* library, std::vector<Picture>* pictures);
// The same with the dialog scenes' picture instead.
bool StartDialogBenchmark(std::unique_ptr<PluginLibrary>* library, std::vector<Picture>* pictures);

// How many copies the plug-in makes for a scene on its sheet and canvas at `dpi`: 1 for a single
// picture, 0 without one. Worked out from the plug-in's drawing rules (the default sheet spans
// 10..289 x 10..404 on a 300 x 424 canvas), so the table can say what each scene does; -1 for a
// tiled scene whose sheet is not the default one fitted to the canvas's height.
long CopiesPerPaint(const Scene& scene, const Picture* picture, int dpi);

// The same count from the pixels the plug-in paints: the size of one copy is measured on a
// canvas where the scene's picture is drawn once at the centre at the scene's size, and the
// scene's sheet is divided by it. Measured at the resolution device contexts report now. -1 when
// the paint fails or shows no picture, or the scene's sheet is not worked out (as above).
long MeasuredCopiesPerPaint(const PluginLibrary& library, const Scene& scene,
                            const Picture* picture);

// The least work any reader of `picture` must do: the file's bytes read once and the decoded
// picture's bytes written once, in one pass through a 64 KiB buffer as the layer's reader goes
// (the decoded bytes of each piece written right after it is read, while it is in the cache),
// into buffers made beforehand. FromFile reads the file; FromMemory reads `bytes`, the file
// already in memory. False when the file cannot be read.
class ReaderFloor {
  public:
    explicit ReaderFloor(const Picture& picture);
    bool FromFile();
    void FromMemory(const std::vector<std::uint8_t>& bytes);

  private:
    // Writes the share of the decoded bytes that belongs to file bytes [start, start + size).
    void WriteDecodedShare(std::size_t start, std::size_t size, std::size_t fileSize,
                           std::uint8_t value);
    const Picture& picture_;
    std::vector<std::uint8_t> piece_;
    std::vector<std::uint8_t> decoded_;
};

// The settings a host passes for the scene (with the picture's path, when it has one), added to
// `settings`.
void AddSceneSettings(const Scene& scene, const Picture* picture, SettingsList* settings);

// One plug-in object painting one scene onto its own canvas, as the settings dialog does.
class ScenePainter {
  public:
    static std::unique_ptr<ScenePainter> Create(const PluginLibrary& library, const Scene& scene,
                                                const Picture* picture, std::string* error);
    ~ScenePainter();
    ScenePainter(const ScenePainter&) = delete;
    ScenePainter& operator=(const ScenePainter&) = delete;

    bool Paint();  // one repaint; false when the plug-in refused it
    const Canvas& canvas() const { return *canvas_; }

  private:
    ScenePainter() = default;
    const PluginLibrary* library_ = nullptr;
    void* object_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
    SettingsList settings_;
};

}  // namespace bench
