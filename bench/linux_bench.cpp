// The benchmark's scenes against the Linux layer, with Google Benchmark: one paint per scene
// through the plug-in's exports; each picture read by LoadImageW from its file (what a paint
// pays) and decoded by the reader from memory, each beside its floor; the tile counts measured
// on the canvas with what each scene's paint does ("copies" lines) and the heap bytes one paint
// holds at its peak ("memory" lines), both read by run.sh. With --dialog_rows it times only the
// settings dialog's repaint at each display resolution instead ("dialog/..." rows and "dialog"
// lines); with --thread_rows only paints in parallel ("threads/..." rows).
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "bench/bmp_writer.h"
#include "bench/memory_counter.h"
#include "bench/scenes.h"
#include "bmp_reader.h"
#include "winlayer/display.h"

// Every StretchBlt the plug-in calls passes through here on its way to the layer (the program
// exports its symbols, and a dlopen-ed library's calls bind to the program's first), so the
// "copies" lines can say how many StretchBlt calls one paint makes: the layer reuses its last
// scaled copy only for a call that repeats the previous one's mapping.
namespace {
std::atomic<long> stretchBltCalls{0};
}  // namespace

extern "C" BOOL WINAPI StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc,
                                  int ySrc, int widthSrc, int heightSrc, DWORD rop) {
    using Real = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, DWORD);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "StretchBlt"));
    ++stretchBltCalls;
    return real(dst, x, y, width, height, src, xSrc, ySrc, widthSrc, heightSrc, rop);
}

namespace {

// StretchBlt calls in one paint of `scene` (after a first paint, as the timed ones are).
long StretchBltCallsPerPaint(const PluginLibrary& library, const bench::Scene& scene,
                             const bench::Picture* picture) {
    std::string error;
    std::unique_ptr<bench::ScenePainter> painter =
        bench::ScenePainter::Create(library, scene, picture, &error);
    if (!painter || !painter->Paint()) return -1;
    const long before = stretchBltCalls;
    painter->Paint();
    return stretchBltCalls - before;
}

constexpr int kDpi = 96;  // the display resolution of the 300 x 424 scenes, as Wine's default

// One paint of the scene, with the layer at `dpi` as a host sets it. The resolution holds for the
// process, so each row sets its own before it paints.
void RegisterPaintAt(const PluginLibrary& library, const std::string& name,
                     const bench::Scene& scene, const bench::Picture* picture, int dpi) {
    benchmark::RegisterBenchmark(name.c_str(), [&library, scene, picture,
                                                dpi](benchmark::State& state) {
        WlSetDisplayResolution(dpi);
        std::string error;
        std::unique_ptr<bench::ScenePainter> painter =
            bench::ScenePainter::Create(library, scene, picture, &error);
        if (!painter || !painter->Paint()) {
            state.SkipWithError(("cannot paint: " + error).c_str());
            return;
        }
        for (auto _ : state) benchmark::DoNotOptimize(painter->Paint());
        state.counters["copies"] = static_cast<double>(bench::CopiesPerPaint(scene, picture, dpi));
    })->Unit(benchmark::kMillisecond);
}

void RegisterPaint(const PluginLibrary& library, const bench::Scene& scene,
                   const bench::Picture* picture) {
    RegisterPaintAt(library, std::string("paint/") + scene.name, scene, picture, kDpi);
}

// The dialog's repaint at one display resolution, on the dialog's canvas at that resolution.
void RegisterDialogPaint(const PluginLibrary& library, const bench::Scene& scene,
                         const bench::Picture* picture, int dpi) {
    RegisterPaintAt(library, std::string("dialog/") + scene.name + "/dpi:" + std::to_string(dpi),
                    scene, picture, dpi);
}

// "dialog <scene> <dpi> <width>x<height> <copies worked out> <copies measured> <what it does>",
// each measured at its own resolution.
void PrintDialogScenes(const PluginLibrary& library, const std::vector<bench::Picture>& pictures) {
    for (const int dpi : bench::kDialogResolutions) {
        WlSetDisplayResolution(dpi);
        for (const bench::Scene& scene : bench::DialogScenes(dpi)) {
            const bench::Picture* picture = bench::FindPicture(pictures, scene.picture);
            std::printf("dialog\t%s\t%d\t%dx%d\t%ld\t%ld\t%s\n", scene.name, dpi, scene.canvasWidth,
                        scene.canvasHeight, bench::CopiesPerPaint(scene, picture, dpi),
                        bench::MeasuredCopiesPerPaint(library, scene, picture), scene.times);
        }
    }
    WlSetDisplayResolution(kDpi);
}

bool TakeOption(int* argc, char** argv, const char* option) {
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], option) != 0) continue;
        for (int j = i; j + 1 < *argc; ++j) argv[j] = argv[j + 1];
        --*argc;
        return true;
    }
    return false;
}

// Paints in parallel: each thread its own plug-in object and canvas painting the same scene, as a
// preview service or a batch renderer would, at 1, 2 and 4 threads. items_per_second is the
// paints per second of all the threads together.
void RegisterThreadPaint(const PluginLibrary& library, const bench::Scene& scene,
                         const bench::Picture* picture) {
    benchmark::RegisterBenchmark((std::string("threads/") + scene.name).c_str(),
                                 [&library, scene, picture](benchmark::State& state) {
                                     std::string error;
                                     std::unique_ptr<bench::ScenePainter> painter =
                                         bench::ScenePainter::Create(library, scene, picture,
                                                                     &error);
                                     if (!painter || !painter->Paint()) {
                                         state.SkipWithError(("cannot paint: " + error).c_str());
                                         return;
                                     }
                                     for (auto _ : state)
                                         benchmark::DoNotOptimize(painter->Paint());
                                     state.SetItemsProcessed(state.iterations());
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0)
        ->Threads(1)
        ->Threads(2)
        ->Threads(4);
}

int RunThreadRows(int argc, char** argv) {
    std::unique_ptr<PluginLibrary> library;
    std::vector<bench::Picture> pictures;
    if (!bench::StartBenchmark(&library, &pictures)) return 1;
    WlSetDisplayResolution(kDpi);
    for (const char* name : {"single_1200x900_24bpp", "tiled_45_1200x900"}) {
        for (const bench::Scene& scene : bench::Scenes()) {
            if (std::strcmp(scene.name, name) == 0) {
                RegisterThreadPaint(*library, scene, bench::FindPicture(pictures, scene.picture));
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::RemovePictures(pictures);
    return 0;
}

int RunDialogRows(int argc, char** argv) {
    std::unique_ptr<PluginLibrary> library;
    std::vector<bench::Picture> pictures;
    if (!bench::StartDialogBenchmark(&library, &pictures)) return 1;
    // Every scene at every resolution, a whole pass through the resolutions per scene, so that a
    // busy spell of the machine falls on neighbouring resolutions alike.
    for (std::size_t i = 0; i < bench::DialogScenes(kDpi).size(); ++i) {
        for (const int dpi : bench::kDialogResolutions) {
            const bench::Scene scene = bench::DialogScenes(dpi)[i];
            RegisterDialogPaint(*library, scene, bench::FindPicture(pictures, scene.picture), dpi);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintDialogScenes(*library, pictures);
    bench::RemovePictures(pictures);
    return 0;
}

// A reader takes milliseconds at most, so a neighbour on a shared core easily doubles one run:
// every reader and floor row is timed in several runs and reported by the fastest ("_min").
void FastestOfRepetitions(benchmark::internal::Benchmark* b) {
    b->Repetitions(9)->MinTime(0.1)->ReportAggregatesOnly(true)->ComputeStatistics(
        "min", [](const std::vector<double>& runs) {
            return *std::min_element(runs.begin(), runs.end());
        });
}

void RegisterTimed(const std::string& name, const std::function<bool()>& call) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [call](benchmark::State& state) {
                                     for (auto _ : state) {
                                         if (!call()) {
                                             state.SkipWithError("failed");
                                             return;
                                         }
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Apply(FastestOfRepetitions);
}

// Four rows a picture. reader_file: LoadImageW from the file and DeleteObject, what a paint pays.
// floor_file: the file read and the decoded bytes written once (ReaderFloor::FromFile).
// reader_memory: the reader alone on the file's bytes in memory. floor_memory: those bytes read
// once and the decoded bytes written once (ReaderFloor::FromMemory).
void RegisterReader(const bench::Picture& picture, const std::vector<std::uint8_t>& bytes) {
    // The layer's WCHAR is UTF-16; the temporary paths are ASCII.
    const std::u16string path(picture.path.begin(), picture.path.end());
    RegisterTimed(std::string("reader_file/") + picture.name, [path] {
        const HANDLE bitmap =
            LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        if (bitmap == nullptr) return false;
        DeleteObject(bitmap);
        return true;
    });
    auto floor = std::make_shared<bench::ReaderFloor>(picture);
    RegisterTimed(std::string("floor_file/") + picture.name, [floor] { return floor->FromFile(); });
    RegisterTimed(std::string("reader_memory/") + picture.name, [&bytes] {
        std::string reason;
        std::optional<winlayer::Surface> surface =
            winlayer::DecodeBmp(bytes.data(), bytes.size(), &reason);
        if (!surface) return false;
        benchmark::DoNotOptimize(surface->pixels.data());
        return true;
    });
    RegisterTimed(std::string("floor_memory/") + picture.name, [floor, &bytes] {
        floor->FromMemory(bytes);
        benchmark::ClobberMemory();
        return true;
    });
}

// Heap bytes live at the peak of one paint, counted from before the host made its canvas: the
// canvas, the preview object with its off-screen bitmap, the decoded picture, and whatever else
// the paint allocates. The second paint is the steady state, when the object already holds the
// previous off-screen bitmap.
bool ReportPeakMemory(const PluginLibrary& library, const bench::Scene& scene,
                      const bench::Picture* picture) {
    const std::size_t before = bench::LiveBytes();
    bench::ResetPeak();
    std::string error;
    std::unique_ptr<bench::ScenePainter> painter =
        bench::ScenePainter::Create(library, scene, picture, &error);
    if (!painter || !painter->Paint()) return false;
    const std::size_t first = bench::PeakBytes() - before;
    bench::ResetPeak();
    painter->Paint();
    const std::size_t second = bench::PeakBytes() - before;
    const std::size_t decoded =
        picture == nullptr ? 0 : std::size_t{4} * picture->width * picture->height;
    std::printf("memory\t%s\t%zu\t%zu\t%zu\n", scene.name, first, second, decoded);
    // A count below the decoded picture means the layer's allocations bypass the counter.
    return first >= decoded;
}

// "--memory_scene=NAME" reports only that scene's heap peak, in a process of its own: the layer
// keeps the blocks of freed big bitmaps for the next one, so in one process every scene after the
// first would find its picture's block already made (and counted before the scene began).
const bench::Scene* MemoryScene(int argc, char** argv) {
    const std::string option = "--memory_scene=";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.compare(0, option.size(), option) != 0) continue;
        for (const bench::Scene& scene : bench::Scenes()) {
            if (argument.substr(option.size()) == scene.name) return &scene;
        }
    }
    return nullptr;
}

int ReportMemory(const PluginLibrary& library, const bench::Scene& scene,
                 const std::vector<bench::Picture>& pictures) {
    bench::CountHeap(true);
    if (!ReportPeakMemory(library, scene, bench::FindPicture(pictures, scene.picture))) {
        std::fprintf(stderr, "%s: the paint's memory was not counted\n", scene.name);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (TakeOption(&argc, argv, "--dialog_rows")) return RunDialogRows(argc, argv);
    if (TakeOption(&argc, argv, "--thread_rows")) return RunThreadRows(argc, argv);
    std::unique_ptr<PluginLibrary> library;
    std::vector<bench::Picture> pictures;
    if (!bench::StartBenchmark(&library, &pictures)) return 1;
    WlSetDisplayResolution(kDpi);
    if (const bench::Scene* scene = MemoryScene(argc, argv)) {
        const int status = ReportMemory(*library, *scene, pictures);
        bench::RemovePictures(pictures);
        return status;
    }
    std::vector<std::vector<std::uint8_t>> files(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (!bench::ReadFile(pictures[i].path, &files[i])) {
            std::fprintf(stderr, "cannot read %s\n", pictures[i].path.c_str());
            return 1;
        }
    }
    for (const bench::Scene& scene : bench::Scenes()) {
        RegisterPaint(*library, scene, bench::FindPicture(pictures, scene.picture));
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].readerRows) RegisterReader(pictures[i], files[i]);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const bench::Scene& scene : bench::Scenes()) {
        const bench::Picture* picture = bench::FindPicture(pictures, scene.picture);
        std::printf("copies\t%s\t%ld\t%ld\t%s\t%ld\n", scene.name,
                    bench::CopiesPerPaint(scene, picture, kDpi),
                    bench::MeasuredCopiesPerPaint(*library, scene, picture), scene.times,
                    StretchBltCallsPerPaint(*library, scene, picture));
    }
    bench::RemovePictures(pictures);
    return 0;
}
