// The benchmark's scenes timed with a plain clock loop, for the targets without Google Benchmark
// and for the comparisons between targets: the DLL against the real GDI under Wine, the
// WebAssembly module under Node, and the same loop natively on Linux beside it. The plug-in is
// loaded as the settings dialog loads it. Prints one tab-separated line per figure on stdout, read
// by run.sh:  paint <scene> <ms per paint> <copies worked out> <copies measured on the canvas>
// and  reader <picture> <ms per LoadImageW from the file> <ms for the reader's floor>.
// With --dialog-dpi=N it times only the settings dialog's repaint on the dialog's canvas at N dpi:
//   dialog <scene> <dpi> <width>x<height> <ms per paint> <copies worked out> <copies measured>
// The display's resolution is the system's to set (on Windows its scaling, under Wine the
// prefix's), so the program only checks that device contexts report N, and reports nothing when
// they report another.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "bench/scenes.h"
#include "platform/win32.h"

namespace {

using Clock = std::chrono::steady_clock;

// Mean seconds per call over at least `minCalls` calls and at least `minSeconds`, after one call
// that warms caches and the loader. A call that takes seconds is measured once: the densest
// tiling takes about ten seconds a paint under Wine.
double SecondsPerCall(const std::function<void()>& call, int minCalls, double minSeconds) {
    const Clock::time_point warmUp = Clock::now();
    call();
    if (std::chrono::duration<double>(Clock::now() - warmUp).count() > 1.0) minCalls = 1;
    int calls = 0;
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    while (calls < minCalls || elapsed < minSeconds) {
        call();
        ++calls;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return elapsed / calls;
}

// The fastest of several such means: the readers take milliseconds, and a busy neighbour on a
// shared core easily doubles one run (the Linux program reports its fastest run too).
double FastestSecondsPerCall(const std::function<void()>& call, int minCalls, double minSeconds) {
    double fastest = SecondsPerCall(call, minCalls, minSeconds);
    for (int run = 1; run < 5; ++run)
        fastest = std::min(fastest, SecondsPerCall(call, minCalls, minSeconds));
    return fastest;
}

int CanvasDpi() {
    const HDC dc = CreateCompatibleDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
    return dpi;
}

// N from "--dialog-dpi=N", 0 without the option, -1 for a bad value.
int DialogResolutionAsked(int argc, char** argv) {
    const char option[] = "--dialog-dpi=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], option, sizeof(option) - 1) != 0) continue;
        char* end = nullptr;
        const long dpi = std::strtol(argv[i] + sizeof(option) - 1, &end, 10);
        return *end == '\0' && dpi > 0 && dpi <= 4800 ? static_cast<int>(dpi) : -1;
    }
    return 0;
}

// A painter that has painted the scene once; null, said on stderr, when it cannot paint.
std::unique_ptr<bench::ScenePainter> ReadyPainter(const PluginLibrary& library,
                                                  const bench::Scene& scene,
                                                  const bench::Picture* picture) {
    std::string error;
    std::unique_ptr<bench::ScenePainter> painter =
        bench::ScenePainter::Create(library, scene, picture, &error);
    if (painter && painter->Paint()) return painter;
    std::fprintf(stderr, "%s: cannot paint %s\n", scene.name, error.c_str());
    return nullptr;
}

int TimeDialogRepaint(int dpi) {
    const int reported = CanvasDpi();
    if (reported != dpi) {
        std::fprintf(stderr,
                     "refused: memory device contexts report %d dpi, not %d; no row reported\n",
                     reported, dpi);
        return 2;
    }
    std::unique_ptr<PluginLibrary> library;
    std::vector<bench::Picture> pictures;
    if (!bench::StartDialogBenchmark(&library, &pictures)) return 1;
    int status = 0;
    for (const bench::Scene& scene : bench::DialogScenes(dpi)) {
        const bench::Picture* picture = bench::FindPicture(pictures, scene.picture);
        const std::unique_ptr<bench::ScenePainter> painter = ReadyPainter(*library, scene, picture);
        if (!painter) {
            status = 1;
            continue;
        }
        // The canvas the plug-in paints into, checked too: its own memory device context.
        const int canvasDpi = GetDeviceCaps(painter->canvas().dc(), LOGPIXELSY);
        if (canvasDpi != dpi) {
            std::fprintf(stderr, "refused: the canvas reports %d dpi, not %d\n", canvasDpi, dpi);
            status = 2;
            break;
        }
        const double seconds = SecondsPerCall([&] { painter->Paint(); }, 3, 0.5);
        std::printf("dialog\t%s\t%d\t%dx%d\t%.3f\t%ld\t%ld\n", scene.name, dpi, scene.canvasWidth,
                    scene.canvasHeight, seconds * 1e3, bench::CopiesPerPaint(scene, picture, dpi),
                    bench::MeasuredCopiesPerPaint(*library, scene, picture));
        std::fflush(stdout);
    }
    bench::RemovePictures(pictures);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const int dialogDpi = DialogResolutionAsked(argc, argv);
    if (dialogDpi < 0) {
        std::fprintf(stderr, "--dialog-dpi takes a resolution of 1 to 4800\n");
        return 1;
    }
    if (dialogDpi > 0) return TimeDialogRepaint(dialogDpi);
    std::unique_ptr<PluginLibrary> library;
    std::vector<bench::Picture> pictures;
    if (!bench::StartBenchmark(&library, &pictures)) return 1;
    const int dpi = CanvasDpi();
    int status = 0;
    for (const bench::Scene& scene : bench::Scenes()) {
        const bench::Picture* picture = bench::FindPicture(pictures, scene.picture);
        const std::unique_ptr<bench::ScenePainter> painter = ReadyPainter(*library, scene, picture);
        if (!painter) {
            status = 1;
            continue;
        }
        const double seconds = SecondsPerCall([&] { painter->Paint(); }, 3, 0.5);
        std::printf("paint\t%s\t%.3f\t%ld\t%ld\n", scene.name, seconds * 1e3,
                    bench::CopiesPerPaint(scene, picture, dpi),
                    bench::MeasuredCopiesPerPaint(*library, scene, picture));
        std::fflush(stdout);
    }
    for (const bench::Picture& picture : pictures) {
        if (!picture.readerRows) continue;
        // What a paint pays for its picture: LoadImageW from the file, as the plug-in calls it.
        const WString path(picture.path.begin(), picture.path.end());
        const double load = FastestSecondsPerCall(
            [&] {
                const HANDLE bitmap =
                    LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
                if (bitmap != nullptr) DeleteObject(bitmap);
            },
            5, 0.1);
        bench::ReaderFloor floor(picture);
        if (!floor.FromFile()) {
            status = 1;
            continue;
        }
        const double floorSeconds = FastestSecondsPerCall([&] { floor.FromFile(); }, 5, 0.1);
        std::printf("reader\t%s\t%.3f\t%.3f\n", picture.name, load * 1e3, floorSeconds * 1e3);
        std::fflush(stdout);
    }
    bench::RemovePictures(pictures);
    return status;
}
