#include "bench/scenes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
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
        case Encoding::kRle8EndOnly:
            return EncodeBmp8RleEndOnly(picture.width, picture.height);
    }
    return {};
}

// The plug-in's default sheet, an upright 11690 x 16533 thousandths of an inch, and the dialog's
// upright A4 sheet, 210 x 297 mm: 8268 x 11693 thousandths.
constexpr double kDefaultPaperWidth = 11690, kDefaultPaperHeight = 16533;
constexpr double kA4PaperWidth = 8268, kA4PaperHeight = 11693;

// Where the plug-in draws an upright sheet on the scene's canvas: from 10 pixels below the top to
// 20 above the bottom, centred across (the default sheet on 300 x 424: 10..289 x 10..404).
struct SheetBox {
    int left, top, right, bottom;
    double paperHeight;
};

SheetBox SheetOf(const Scene& scene) {
    const double paperWidth = scene.dialogSettings ? kA4PaperWidth : kDefaultPaperWidth;
    const double paperHeight = scene.dialogSettings ? kA4PaperHeight : kDefaultPaperHeight;
    const double width = paperWidth / paperHeight * (scene.canvasHeight - 30);
    const double left = (scene.canvasWidth - width) * 0.5;
    return {static_cast<int>(left), 10, static_cast<int>(width + left), scene.canvasHeight - 20,
            paperHeight};
}

// Whether SheetOf knows the scene's sheet: the default or the dialog's paper, limited by the
// canvas's height.
bool SheetWorkedOut(const Scene& scene) {
    return scene.documentWidth == nullptr && SheetOf(scene).left >= 0;
}

long TilesOnSheet(const SheetBox& sheet, long width, long height) {
    const long columns = (sheet.right - sheet.left + width - 1) / width;
    const long rows = (sheet.bottom - sheet.top + height - 1) / height;
    return columns * rows;
}

// The dialog's preview control at 96 dpi, border included, and that border, which stays 2 pixels
// (WS_EX_CLIENTEDGE) at every resolution.
constexpr int kPreviewControlWidth = 304, kPreviewControlHeight = 428, kPreviewBorder = 2;

int ScaledFrom96(int pixels, int dpi) {
    // MulDiv: rounded half away from zero.
    return static_cast<int>((static_cast<long long>(pixels) * dpi + 48) / 96);
}

bool WritePictures(std::vector<Picture>* pictures, std::string* error) {
    std::error_code failure;
    // A folder of this run's own: another benchmark running at the same time removes its own.
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path(failure) /
        ("wmp-bench-pictures-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    if (!failure) std::filesystem::create_directories(directory, failure);
    if (failure) {
        *error = "cannot make the picture directory: " + failure.message();
        return false;
    }
    std::uint32_t seed = 1;
    for (Picture& picture : *pictures) {
        picture.path = (directory / (std::string(picture.name) + ".bmp")).string();
        if (!WriteFile(picture.path, Encode(picture, seed++))) {
            *error = "cannot write " + picture.path;
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<Picture> MakePictures(std::string* error) {
    std::vector<Picture> pictures = {
        {"1200x900_24bpp", 1200, 900, Encoding::kRgb24, {}},
        {"4000x3000_24bpp", 4000, 3000, Encoding::kRgb24, {}},
        {"1200x900_32bpp", 1200, 900, Encoding::kRgb32, {}},
        {"2000x2000_rle8", 2000, 2000, Encoding::kRle8, {}},
        {"64x64_24bpp", 64, 64, Encoding::kRgb24, {}},
        {"1x300_24bpp", 1, 300, Encoding::kRgb24, {}, false},
        {"32767x1024_rle8_end_only", 32767, 1024, Encoding::kRle8EndOnly, {}, false},
    };
    if (!WritePictures(&pictures, error)) return {};
    return pictures;
}

std::vector<Picture> MakeDialogPictures(std::string* error) {
    std::vector<Picture> pictures = {{"sample_240x120_24bpp", 240, 120, Encoding::kRgb24, {}}};
    if (!WritePictures(&pictures, error)) return {};
    return pictures;
}

void RemovePictures(const std::vector<Picture>& pictures) {
    for (const Picture& picture : pictures) std::remove(picture.path.c_str());
    std::error_code ignored;
    if (!pictures.empty()) {
        std::filesystem::remove(std::filesystem::path(pictures.front().path).parent_path(),
                                ignored);
    }
}

const std::vector<Scene>& Scenes() {
    // Sizes chosen for the copy counts on the default sheet (see CopiesPerPaint): 200 gives tiles
    // of 59 x 44 (5 x 9 = 45), 77 of 22 x 17 (13 x 24 = 312), 20 of 5 x 4 (56 x 99 = 5,544), and
    // 150 draws the 64 x 64 picture at 2 x 2 (140 x 197 = 27,580). At 100 the 1200 x 900 picture
    // is drawn 29 x 22 pixels, the 4000 x 3000 one 99 x 74.
    static const std::vector<Scene> scenes = {
        {"composition_only", nullptr, 100, false, "canvas, shadow and sheet; no picture"},
        {"single_1200x900_24bpp", "1200x900_24bpp", 100, false,
         "the 3.2 MB file read and decoded, drawn once"},
        {"tiled_45_1200x900", "1200x900_24bpp", 200, true,
         "the same file read and decoded, tiled at piw_size 200"},
        {"tiled_312_1200x900", "1200x900_24bpp", 77, true,
         "the same file read and decoded, tiled at piw_size 77"},
        {"tiled_5544_1200x900", "1200x900_24bpp", 20, true,
         "the same file read and decoded, tiled at piw_size 20"},
        {"tiled_27580_64x64", "64x64_24bpp", 150, true, "a 12 KB file, tiled at piw_size 150"},
        {"single_2000x2000_rle8", "2000x2000_rle8", 100, false,
         "a run-length file read and decoded to 16 MB, drawn once"},
        {"single_4000x3000_24bpp", "4000x3000_24bpp", 100, false,
         "the 36 MB file read and decoded to 48 MB, drawn once"},
        // Tiles larger than the canvas along an axis: a paint costs what the canvas shows, not
        // the sheet's extent or the tiles beside the canvas; each tiled scene beside the same
        // picture drawn once on the same sheet and canvas.
        {"tall_sheet_single_1x300", "1x300_24bpp", -152, false,
         "a 1 x 300 picture drawn once on a sheet 2^29 pixels tall (200 x 283 canvas)", 200, 283,
         false, "-3", "-2147483648"},
        {"tall_sheet_tiled_1x300", "1x300_24bpp", -152, true,
         "the same, tiled: each tile taller than the canvas", 200, 283, false, "-3", "-2147483648"},
        {"declared_rle_single", "32767x1024_rle8_end_only", 3, false,
         "a 60-byte run-length file declaring 32767 x 1024 (128 MiB decoded), drawn once at "
         "piw_size 3 (48 x 900 canvas)",
         48, 900},
        {"declared_rle_tiled", "32767x1024_rle8_end_only", 3, true,
         "the same, tiled: each tile wider than the canvas", 48, 900},
    };
    return scenes;
}

int DialogCanvasWidth(int dpi) {
    return ScaledFrom96(kPreviewControlWidth, dpi) - 2 * kPreviewBorder;
}

int DialogCanvasHeight(int dpi) {
    return ScaledFrom96(kPreviewControlHeight, dpi) - 2 * kPreviewBorder;
}

std::vector<Scene> DialogScenes(int dpi) {
    // piw_size 1000 is the dialog's default: the 240 x 120 picture is drawn 84 x 42 pixels at
    // every resolution, 40 tiles on the 96 dpi sheet. At 200 it is drawn 16 x 8 pixels, 900 tiles.
    std::vector<Scene> scenes = {
        {"dialog_composition", nullptr, 1000, false,
         "the dialog's canvas, shadow and A4 sheet; no picture"},
        {"dialog_single_sample", "sample_240x120_24bpp", 1000, false,
         "the dialog's default: a 240 x 120 file read and decoded, drawn once at the centre"},
        {"dialog_tiled_sample", "sample_240x120_24bpp", 1000, true,
         "the same, tiled at the dialog's default piw_size 1000"},
        {"dialog_tiled_sample_200", "sample_240x120_24bpp", 200, true,
         "the same, tiled at piw_size 200"},
    };
    for (Scene& scene : scenes) {
        scene.canvasWidth = DialogCanvasWidth(dpi);
        scene.canvasHeight = DialogCanvasHeight(dpi);
        scene.dialogSettings = true;
    }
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
    if (!SheetWorkedOut(scene)) return -1;
    const SheetBox sheet = SheetOf(scene);
    const double scale = (sheet.bottom - sheet.top) / ((sheet.paperHeight / 100.0) * dpi);
    const long width = static_cast<long>((scene.size / 100.0) * (picture->width * scale));
    const long height = static_cast<long>((scene.size / 100.0) * (picture->height * scale));
    if (width < 1 || height < 1) return 0;
    return TilesOnSheet(sheet, width, height);
}

long MeasuredCopiesPerPaint(const PluginLibrary& library, const Scene& scene,
                            const Picture* picture) {
    if (picture == nullptr) return 0;
    if (scene.repeat && !SheetWorkedOut(scene)) return -1;
    Scene once = scene;
    once.repeat = false;
    std::string error;
    std::unique_ptr<ScenePainter> painter = ScenePainter::Create(library, once, picture, &error);
    if (!painter || !painter->Paint()) return -1;
    const SheetBox sheet = SheetOf(scene);
    // The picture's pixels are those that are none of the composition's colours.
    int left = scene.canvasWidth, top = scene.canvasHeight, right = -1, bottom = -1;
    for (int y = sheet.top; y < sheet.bottom; ++y) {
        for (int x = sheet.left; x < sheet.right; ++x) {
            const std::uint32_t pixel = painter->canvas().Pixel(x, y) & 0xFFFFFFu;
            if (pixel == 0xFFFFFF || pixel == 0xFAFAFA || pixel == 0x7F7F7F || pixel == 0x010101) {
                continue;
            }
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return -1;
    if (!scene.repeat) return 1;
    return TilesOnSheet(sheet, right - left + 1, bottom - top + 1);
}

ReaderFloor::ReaderFloor(const Picture& picture)
    : picture_(picture), piece_(std::size_t{1} << 16), decoded_(DecodedBytes(picture)) {}

void ReaderFloor::WriteDecodedShare(std::size_t start, std::size_t size, std::size_t fileSize,
                                    std::uint8_t value) {
    const auto at = [&](std::size_t offset) {
        return static_cast<std::size_t>(static_cast<double>(offset) / fileSize * decoded_.size());
    };
    const std::size_t from = at(start), to = at(start + size);
    std::memset(decoded_.data() + from, value, to - from);
}

bool ReaderFloor::FromFile() {
    std::FILE* file = std::fopen(picture_.path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fseek(file, 0, SEEK_END);
    const std::size_t fileSize = static_cast<std::size_t>(std::ftell(file));
    std::fseek(file, 0, SEEK_SET);
    std::size_t done = 0;
    while (done < fileSize) {
        const std::size_t got = std::fread(piece_.data(), 1, piece_.size(), file);
        if (got == 0) break;
        WriteDecodedShare(done, got, fileSize, piece_[got / 2]);
        done += got;
    }
    std::fclose(file);
    return done == fileSize;
}

void ReaderFloor::FromMemory(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t start = 0; start < bytes.size(); start += piece_.size()) {
        const std::size_t size = std::min(piece_.size(), bytes.size() - start);
        // Every byte of the piece read, by the C library's fastest loop, into the piece buffer,
        // which stays in the cache.
        std::memcpy(piece_.data(), &bytes[start], size);
        WriteDecodedShare(start, size, bytes.size(), piece_[size / 2]);
    }
}

std::unique_ptr<ScenePainter> ScenePainter::Create(const PluginLibrary& library, const Scene& scene,
                                                   const Picture* picture, std::string* error) {
    std::unique_ptr<ScenePainter> painter(new ScenePainter());
    painter->library_ = &library;
    painter->canvas_ = Canvas::Create(scene.canvasWidth, scene.canvasHeight);
    if (!painter->canvas_) {
        *error = "cannot make the canvas";
        return nullptr;
    }
    painter->object_ = library.create();
    if (painter->object_ == nullptr) {
        *error = "PVW_CreateObject failed";
        return nullptr;
    }
    AddSceneSettings(scene, picture, &painter->settings_);
    return painter;
}

void AddSceneSettings(const Scene& scene, const Picture* picture, SettingsList* settings) {
    const WString size = Wide(std::to_string(scene.size));
    if (scene.dialogSettings) {
        // What the dialog passes before the picture's name (host/dialog/dialog_state.cpp).
        settings->Add(WIDE("documentsize_x"), WIDE("21000"));
        settings->Add(WIDE("documentsize_y"), WIDE("29700"));
        settings->Add(WIDE("orientation"), WIDE("portrait"));
        settings->Add(WIDE("layout"), WIDE("1pagespersheet"));
        settings->Add(WIDE("piw_perlogicalpage"), WIDE("off"));
    }
    if (scene.documentWidth != nullptr) {
        const WString width = Wide(scene.documentWidth), height = Wide(scene.documentHeight);
        settings->Add(WIDE("documentsize_x"), width.c_str());
        settings->Add(WIDE("documentsize_y"), height.c_str());
    }
    settings->Add(WIDE("piw_size"), size.c_str());
    settings->Add(WIDE("piw_repeat"), scene.repeat ? WIDE("on") : WIDE("off"));
    settings->Add(WIDE("piw_position"), WIDE("center"));
    if (picture != nullptr) {
        const WString path = Wide(picture->path);
        settings->Add(WIDE("piw_filepath"), path.c_str());
    }
    if (scene.dialogSettings) {
        settings->Add(WIDE("piw_positionx_inch"), WIDE("0"));
        settings->Add(WIDE("piw_positiony_inch"), WIDE("0"));
    }
}

ScenePainter::~ScenePainter() {
    if (object_ != nullptr) library_->release(object_);
}

bool ScenePainter::Paint() {
    return library_->paint(object_, settings_.head(), canvas_->dc()) == 1;
}

namespace {

bool Start(std::unique_ptr<PluginLibrary>* library, std::vector<Picture>* pictures,
           std::vector<Picture> (*make)(std::string*)) {
    std::string error;
    *library = PluginLibrary::Load(PluginLibrary::DefaultPath(), &error);
    if (!*library) {
        std::fprintf(stderr, "cannot load the plug-in: %s\n", error.c_str());
        return false;
    }
    *pictures = make(&error);
    if (pictures->empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool StartBenchmark(std::unique_ptr<PluginLibrary>* library, std::vector<Picture>* pictures) {
    return Start(library, pictures, MakePictures);
}

bool StartDialogBenchmark(std::unique_ptr<PluginLibrary>* library, std::vector<Picture>* pictures) {
    return Start(library, pictures, MakeDialogPictures);
}

}  // namespace bench
