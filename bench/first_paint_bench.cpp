// What a process pays before the settings dialog shows its first preview: the plug-in's DLL loaded
// (LoadLibraryW and its exports looked up by name, as the dialog loads it), one object created and
// the dialog's default scene painted once. One measurement a process, the DLL's first load in it,
// as every process that opens the printer's settings loads it once; run.sh starts the program
// again for every round. The canvas, the settings list and the picture's file are made before the
// clock starts: the host has them already. Prints one tab-separated line on stdout:
//   first_paint <scene> <DLL bytes> <ms to load> <ms to create> <ms to paint> <ms in all>
// Usage: first_paint_bench.exe [--plugin=PATH]   (default: the DLL next to the program)

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/scenes.h"
#include "platform/win32.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsBetween(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// PATH from "--plugin=PATH", else the DLL next to the program.
std::string PluginPathAsked(int argc, char** argv) {
    const char option[] = "--plugin=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], option, sizeof(option) - 1) == 0) {
            return argv[i] + sizeof(option) - 1;
        }
    }
    return PluginLibrary::DefaultPath();
}

long long FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return file ? static_cast<long long>(file.tellg()) : -1;
}

int CanvasDpi() {
    const HDC dc = CreateCompatibleDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
    return dpi;
}

// The dialog's default scene: its settings and one copy of the sample-sized picture at the centre.
const bench::Scene* DialogDefaultScene(const std::vector<bench::Scene>& scenes) {
    for (const bench::Scene& scene : scenes) {
        if (std::strcmp(scene.name, "dialog_single_sample") == 0) return &scene;
    }
    return nullptr;
}

struct FirstPaint {
    double load = 0, create = 0, paint = 0;
};

// Loads the DLL, creates an object and paints once; false, said on stderr, when any step fails.
bool TimeFirstPaint(const std::string& path, const SettingsList& settings, const Canvas& canvas,
                    FirstPaint* times) {
    std::string error;
    const Clock::time_point start = Clock::now();
    const std::unique_ptr<PluginLibrary> library = PluginLibrary::Load(path, &error);
    const Clock::time_point loaded = Clock::now();
    if (!library) {
        std::fprintf(stderr, "cannot load the plug-in: %s\n", error.c_str());
        return false;
    }
    void* object = library->create();
    const Clock::time_point created = Clock::now();
    if (object == nullptr) {
        std::fprintf(stderr, "PVW_CreateObject failed\n");
        return false;
    }
    const int painted = library->paint(object, settings.head(), canvas.dc());
    const Clock::time_point end = Clock::now();
    library->release(object);
    if (painted != 1) {
        std::fprintf(stderr, "PVW_PaintImage refused the scene\n");
        return false;
    }
    times->load = MillisecondsBetween(start, loaded);
    times->create = MillisecondsBetween(loaded, created);
    times->paint = MillisecondsBetween(created, end);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = PluginPathAsked(argc, argv);
    const std::vector<bench::Scene> scenes = bench::DialogScenes(CanvasDpi());
    const bench::Scene* scene = DialogDefaultScene(scenes);
    std::string error;
    const std::vector<bench::Picture> pictures = bench::MakeDialogPictures(&error);
    if (scene == nullptr || pictures.empty()) {
        std::fprintf(stderr, "cannot set up the scene: %s\n", error.c_str());
        return 1;
    }
    SettingsList settings;
    bench::AddSceneSettings(*scene, bench::FindPicture(pictures, scene->picture), &settings);
    const std::unique_ptr<Canvas> canvas = Canvas::Create(scene->canvasWidth, scene->canvasHeight);
    if (!canvas) std::fprintf(stderr, "cannot make the canvas\n");
    FirstPaint times;
    const bool timed = canvas && TimeFirstPaint(path, settings, *canvas, &times);
    bench::RemovePictures(pictures);
    if (!timed) return 1;
    std::printf("first_paint\t%s\t%lld\t%.3f\t%.3f\t%.3f\t%.3f\n", scene->name, FileBytes(path),
                times.load, times.create, times.paint, times.load + times.create + times.paint);
    return 0;
}
