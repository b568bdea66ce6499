// Feeds arbitrary bytes to DecodeBmp. Beyond the sanitizers' checks, a decoded picture must keep
// the reader's promises: within the size limit, one pixel per position, monochrome values 0 or 1,
// and the same pixels from the portable row loop as from the fastest kernel this CPU has.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bmp_reader.h"
#include "bmp_reader_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string reason;
    const auto surface = winlayer::DecodeBmp(data, size, &reason);
    if (!surface) {
        if (reason.empty()) std::abort();  // every refusal says why
        return 0;
    }
    const auto w = static_cast<std::uint64_t>(surface->width);
    const auto h = static_cast<std::uint64_t>(surface->height);
    if (surface->width <= 0 || surface->height <= 0 || w > winlayer::bmp::kMaxSide ||
        h > winlayer::bmp::kMaxSide || w * h > winlayer::bmp::kMaxPixels ||
        surface->pixels.size() != w * h) {
        std::abort();
    }
    if (surface->bitsPerPixel == 1) {
        for (const std::uint32_t pixel : surface->pixels) {
            if (pixel > 1) std::abort();
        }
    } else if (surface->bitsPerPixel != 32) {
        std::abort();
    }
    winlayer::bmp::AllowRgb24KernelsUpTo(winlayer::bmp::Rgb24Kernel::kPortable);
    const auto portable = winlayer::DecodeBmp(data, size, &reason);
    winlayer::bmp::AllowRgb24KernelsUpTo(winlayer::bmp::Rgb24Kernel::kAvx2);
    if (!portable || portable->pixels != surface->pixels) std::abort();
    return 0;
}
