// The benchmark's scenes against the real GDI: the DLL loaded as the settings dialog loads it,
// timed with a plain clock loop. Prints one tab-separated line per figure on stdout, read by
// run.sh:  paint <scene> <ms per paint> <copies>  and  reader <picture> <file MB/s> <memcpy MB/s>.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include "bench/bmp_writer.h"
#include "bench/scenes.h"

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

int CanvasDpi() {
    const HDC dc = CreateCompatibleDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
    return dpi;
}

}  // namespace

int main() {
    std::unique_ptr<PluginLibrary> library;
    std::vector<bench::Picture> pictures;
    if (!bench::StartBenchmark(&library, &pictures)) return 1;
    const int dpi = CanvasDpi();
    int status = 0;
    for (const bench::Scene& scene : bench::Scenes()) {
        const bench::Picture* picture = bench::FindPicture(pictures, scene.picture);
        std::string error;
        std::unique_ptr<bench::ScenePainter> painter =
            bench::ScenePainter::Create(*library, scene, picture, &error);
        if (!painter || !painter->Paint()) {
            std::fprintf(stderr, "%s: cannot paint %s\n", scene.name, error.c_str());
            status = 1;
            continue;
        }
        const double seconds = SecondsPerCall([&] { painter->Paint(); }, 3, 0.5);
        std::printf("paint\t%s\t%.3f\t%ld\n", scene.name, seconds * 1e3,
                    bench::CopiesPerPaint(scene, picture, dpi));
        std::fflush(stdout);
    }
    for (const bench::Picture& picture : pictures) {
        std::vector<std::uint8_t> bytes;
        if (!bench::ReadFile(picture.path, &bytes)) {
            status = 1;
            continue;
        }
        std::wstring path(picture.path.begin(), picture.path.end());
        const double load = SecondsPerCall(
            [&] {
                const HANDLE bitmap =
                    LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
                if (bitmap != nullptr) DeleteObject(bitmap);
            },
            5, 0.3);
        std::vector<std::uint8_t> copy(bytes.size());
        const double memcpySeconds = SecondsPerCall(
            [&] {
                std::memcpy(copy.data(), bytes.data(), bytes.size());
                // Keeps the copy from being optimised away.
                *reinterpret_cast<volatile std::uint8_t*>(&copy[copy.size() / 2]);
            },
            20, 0.2);
        const double megabytes = bytes.size() / 1e6;
        std::printf("reader\t%s\t%.1f\t%.1f\n", picture.name, megabytes / load,
                    megabytes / memcpySeconds);
        std::fflush(stdout);
    }
    bench::RemovePictures(pictures);
    return status;
}
