// The benchmark's scenes against the Linux layer, with Google Benchmark: one paint per scene
// through the plug-in's exports, the BMP reader alone beside a plain copy of the same bytes, and
// the heap bytes one paint holds at its peak ("memory" lines, read by run.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bench/bmp_writer.h"
#include "bench/memory_counter.h"
#include "bench/scenes.h"
#include "bmp_reader.h"
#include "winlayer/testing.h"

namespace {

constexpr int kDpi = 96;  // the layer's memory device contexts, as Wine's

void RegisterPaint(const PluginLibrary& library, const bench::Scene& scene,
                   const bench::Picture* picture) {
    benchmark::RegisterBenchmark(
        (std::string("paint/") + scene.name).c_str(),
        [&library, &scene, picture](benchmark::State& state) {
            std::string error;
            std::unique_ptr<bench::ScenePainter> painter =
                bench::ScenePainter::Create(library, scene, picture, &error);
            if (!painter || !painter->Paint()) {
                state.SkipWithError(("cannot paint: " + error).c_str());
                return;
            }
            for (auto _ : state) benchmark::DoNotOptimize(painter->Paint());
            state.counters["copies"] =
                static_cast<double>(bench::CopiesPerPaint(scene, picture, kDpi));
        })
        ->Unit(benchmark::kMillisecond);
}

// The reader and the copy each take well under a millisecond on data that fits in the cache, so
// a neighbour on a shared core easily doubles one run: both are timed in several runs and
// reported by the fastest ("_min"; run.sh computes MB/s from its time and file_bytes).
void FastestOfRepetitions(benchmark::internal::Benchmark* b) {
    b->Repetitions(9)->ReportAggregatesOnly(true)->ComputeStatistics(
        "min", [](const std::vector<double>& runs) {
            return *std::min_element(runs.begin(), runs.end());
        });
}

void RegisterReader(const bench::Picture& picture, const std::vector<std::uint8_t>& bytes) {
    benchmark::RegisterBenchmark(
        (std::string("reader/") + picture.name).c_str(),
        [&bytes](benchmark::State& state) {
            std::string reason;
            for (auto _ : state) {
                std::optional<winlayer::Surface> surface =
                    winlayer::DecodeBmp(bytes.data(), bytes.size(), &reason);
                if (!surface) {
                    state.SkipWithError(("refused: " + reason).c_str());
                    return;
                }
                benchmark::DoNotOptimize(surface->pixels.data());
            }
            state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
            state.counters["file_bytes"] = static_cast<double>(bytes.size());
        })
        ->Unit(benchmark::kMicrosecond)
        ->Apply(FastestOfRepetitions);
    benchmark::RegisterBenchmark(
        (std::string("memcpy/") + picture.name).c_str(),
        [&bytes](benchmark::State& state) {
            std::vector<std::uint8_t> copy(bytes.size());
            for (auto _ : state) {
                std::memcpy(copy.data(), bytes.data(), bytes.size());
                benchmark::ClobberMemory();
            }
            state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
            state.counters["file_bytes"] = static_cast<double>(bytes.size());
        })
        ->Unit(benchmark::kMicrosecond)
        ->Apply(FastestOfRepetitions);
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

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<PluginLibrary> library;
    std::vector<bench::Picture> pictures;
    if (!bench::StartBenchmark(&library, &pictures)) return 1;
    WlSetDeviceResolution(kDpi);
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
    for (std::size_t i = 0; i < pictures.size(); ++i) RegisterReader(pictures[i], files[i]);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    int status = 0;
    bench::CountHeap(true);
    for (const bench::Scene& scene : bench::Scenes()) {
        if (!ReportPeakMemory(*library, scene, bench::FindPicture(pictures, scene.picture))) {
            std::fprintf(stderr, "%s: the paint's memory was not counted\n", scene.name);
            status = 1;
        }
    }
    bench::RemovePictures(pictures);
    return status;
}
