#include "bench/scenes.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "bench/bmp_writer.h"

namespace bench {
namespace {

WString Wide(const std::string& text) {
    // Temporary directories and the names written here are ASCII.
    return WString(text.begin(), text.end());
}

std::vector<std::uint8_t> Encode(const Picture& picture, std::uint32_t seed) {
    switch (picture.encoding) {
        case Encoding::kRgb24:
            return EncodeBmp24(picture.width, picture.height, seed);
        case Encoding::kRgb32:
            return EncodeBmp32(picture.width, picture.height, seed);
        case Encoding::kRle8:
            return EncodeBmp8Rle(picture.width, picture.height, seed);
    }
    return {};
}

// The default sheet on the benchmark's canvas: 16533 thousandths of an inch high, upright,
// drawn from row 10 to row 404 and from column 10 to column 289.
constexpr int kSheetLeft = 10, kSheetTop = 10, kSheetRight = 289, kSheetBottom = 404;
constexpr double kPaperHeight = 16533;

}  // namespace

std::vector<Picture> MakePictures(std::string* error) {
    std::vector<Picture> pictures = {
        {"1200x900_24bpp", 1200, 900, Encoding::kRgb24, {}},
        {"1200x900_32bpp", 1200, 900, Encoding::kRgb32, {}},
        {"2000x2000_rle8", 2000, 2000, Encoding::kRle8, {}},
        {"64x64_24bpp", 64, 64, Encoding::kRgb24, {}},
    };
    std::error_code failure;
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path(failure) / "wmp-bench-pictures";
    if (!failure) std::filesystem::create_directories(directory, failure);
    if (failure) {
        *error = "cannot make the picture directory: " + failure.message();
        return {};
    }
    std::uint32_t seed = 1;
    for (Picture& picture : pictures) {
        picture.path = (directory / (std::string(picture.name) + ".bmp")).string();
        if (!WriteFile(picture.path, Encode(picture, seed++))) {
            *error = "cannot write " + picture.path;
            return {};
        }
    }
    return pictures;
}

void RemovePictures(const std::vector<Picture>& pictures) {
    for (const Picture& picture : pictures) std::remove(picture.path.c_str());
}

const std::vector<Scene>& Scenes() {
    // Sizes chosen for the copy counts on the default sheet (see CopiesPerPaint): 77 gives tiles
    // of 22 x 17 (13 x 24 = 312), 203 of 60 x 45 (5 x 9 = 45), 21 of 6 x 4 (47 x 99 = 4,653, the
    // count nearest 5,000), and 150 draws the 64 x 64 picture at 2 x 2 (140 x 197 = 27,580; a
    // square picture can only give 12,276 or 27,580 near 20,000).
    static const std::vector<Scene> scenes = {
        {"composition_only", nullptr, 100, false},
        {"single_1200x900_24bpp", "1200x900_24bpp", 100, false},
        {"single_2000x2000_rle8", "2000x2000_rle8", 100, false},
        {"tiled_45_1200x900", "1200x900_24bpp", 203, true},
        {"tiled_312_1200x900", "1200x900_24bpp", 77, true},
        {"tiled_4653_1200x900", "1200x900_24bpp", 21, true},
        {"tiled_27580_64x64", "64x64_24bpp", 150, true},
    };
    return scenes;
}

const Picture* FindPicture(const std::vector<Picture>& pictures, const char* name) {
    if (name == nullptr) return nullptr;
    for (const Picture& picture : pictures) {
        if (std::string(picture.name) == name) return &picture;
    }
    return nullptr;
}

long CopiesPerPaint(const Scene& scene, const Picture* picture, int dpi) {
    if (picture == nullptr) return 0;
    if (!scene.repeat) return 1;
    const double scale = (kSheetBottom - kSheetTop) / ((kPaperHeight / 100.0) * dpi);
    const long width = static_cast<long>((scene.size / 100.0) * (picture->width * scale));
    const long height = static_cast<long>((scene.size / 100.0) * (picture->height * scale));
    if (width < 1 || height < 1) return 0;
    const long columns = (kSheetRight - kSheetLeft + width - 1) / width;
    const long rows = (kSheetBottom - kSheetTop + height - 1) / height;
    return columns * rows;
}

std::unique_ptr<ScenePainter> ScenePainter::Create(const PluginLibrary& library, const Scene& scene,
                                                   const Picture* picture, std::string* error) {
    std::unique_ptr<ScenePainter> painter(new ScenePainter());
    painter->library_ = &library;
    painter->canvas_ = Canvas::Create(kCanvasWidth, kCanvasHeight);
    if (!painter->canvas_) {
        *error = "cannot make the canvas";
        return nullptr;
    }
    painter->object_ = library.create();
    if (painter->object_ == nullptr) {
        *error = "PVW_CreateObject failed";
        return nullptr;
    }
    const WString size = Wide(std::to_string(scene.size));
    painter->settings_.Add(WIDE("piw_size"), size.c_str());
    painter->settings_.Add(WIDE("piw_repeat"), scene.repeat ? WIDE("on") : WIDE("off"));
    painter->settings_.Add(WIDE("piw_position"), WIDE("center"));
    if (picture != nullptr) {
        const WString path = Wide(picture->path);
        painter->settings_.Add(WIDE("piw_filepath"), path.c_str());
    }
    return painter;
}

ScenePainter::~ScenePainter() {
    if (object_ != nullptr) library_->release(object_);
}

bool ScenePainter::Paint() {
    return library_->paint(object_, settings_.head(), canvas_->dc()) == 1;
}

bool StartBenchmark(std::unique_ptr<PluginLibrary>* library, std::vector<Picture>* pictures) {
    std::string error;
    *library = PluginLibrary::Load(PluginLibrary::DefaultPath(), &error);
    if (!*library) {
        std::fprintf(stderr, "cannot load the plug-in: %s\n", error.c_str());
        return false;
    }
    *pictures = MakePictures(&error);
    if (pictures->empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace bench
