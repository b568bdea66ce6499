// 24 bpp rows to 32-bit pixels: the reader's hottest loop, where a picture is most often stored
// this way and the work per byte is least. x86 CPUs spread the bytes with shuffles, eight pixels
// per instruction with AVX2 or four with SSSE3, whichever the CPU has; elsewhere, and for each
// row's last pixels, a portable loop makes the same words.
#include <atomic>
#include <cstring>

#include "bmp_reader_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WINLAYER_SHUFFLE_KERNELS 1
#else
#define WINLAYER_SHUFFLE_KERNELS 0
#endif

namespace winlayer {
namespace bmp {
namespace {

std::atomic<Rgb24Kernel> fastestAllowed{Rgb24Kernel::kAvx2};

// Both targets are little-endian, so the file's words load, and pixels store, as they lie.
std::uint64_t LoadLittleEndian64(const std::uint8_t* in) {
    std::uint64_t word;
    std::memcpy(&word, in, sizeof(word));
    return word;
}
std::uint32_t LoadLittleEndian32(const std::uint8_t* in) {
    std::uint32_t word;
    std::memcpy(&word, in, sizeof(word));
    return word;
}
void StoreLittleEndian64(std::uint32_t* out, std::uint64_t twoPixels) {
    std::memcpy(out, &twoPixels, sizeof(twoPixels));
}

// Four pixels from twelve bytes at a time, stored two to a 64-bit word: a byte-by-byte loop
// costs several times this.
__attribute__((always_inline)) inline void ExpandPortable(const std::uint8_t* in,
                                                          std::uint32_t* __restrict out,
                                                          std::int32_t count) {
    std::int32_t x = 0;
    for (; x + 4 <= count; x += 4, in += 12) {
        const std::uint64_t first = LoadLittleEndian64(in);
        const std::uint64_t last = LoadLittleEndian32(in + 8);
        const std::uint64_t pair01 = (first & 0xffffffu) | (first >> 24 & 0xffffffu) << 32;
        const std::uint64_t pair23 = (first >> 48 | (last & 0xffu) << 16) | (last >> 8) << 32;
        StoreLittleEndian64(out + x, pair01);
        StoreLittleEndian64(out + x + 2, pair23);
    }
    for (; x < count; ++x, in += 3) {
        out[x] = static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
                 static_cast<std::uint32_t>(in[2]) << 16;
    }
}

void ExpandRowsPortable(const std::uint8_t* in, std::size_t inStride, std::uint32_t* out,
                        std::ptrdiff_t outStep, std::int32_t width, std::int32_t rows) {
    for (std::int32_t r = 0; r < rows; ++r) {
        ExpandPortable(in + r * inStride, out + r * outStep, width);
    }
}

#if WINLAYER_SHUFFLE_KERNELS
// Every load below reads 16 bytes that all lie among the pixels it expands: no byte past a
// row's last pixel is touched, however the row ends.

__attribute__((target("ssse3"), always_inline)) inline __m128i Load16(const std::uint8_t* in) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
}

// Bytes 0-11 of a register to four pixels; index -1 makes each pixel's top byte zero.
__attribute__((target("ssse3"), always_inline)) inline void StoreFour(std::uint32_t* out,
                                                                      __m128i bytes) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, spread));
}

// Sixteen pixels from the 48 bytes of three loads. Returns how many pixels it wrote.
__attribute__((target("ssse3"), always_inline)) inline std::int32_t ExpandBySixteen(
    const std::uint8_t* in, std::uint32_t* out, std::int32_t count) {
    std::int32_t x = 0;
    for (; x + 16 <= count; x += 16, in += 48) {
        const __m128i first = Load16(in), second = Load16(in + 16), third = Load16(in + 32);
        StoreFour(out + x, first);                                   // bytes 0-11
        StoreFour(out + x + 4, _mm_alignr_epi8(second, first, 12));  // bytes 12-23
        StoreFour(out + x + 8, _mm_alignr_epi8(third, second, 8));   // bytes 24-35
        StoreFour(out + x + 12, _mm_srli_si128(third, 4));           // bytes 36-47
    }
    return x;
}

__attribute__((target("ssse3"))) void ExpandRowsSsse3(const std::uint8_t* in, std::size_t inStride,
                                                      std::uint32_t* out, std::ptrdiff_t outStep,
                                                      std::int32_t width, std::int32_t rows) {
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::uint8_t* rowIn = in + r * inStride;
        std::uint32_t* rowOut = out + r * outStep;
        const std::int32_t done = ExpandBySixteen(rowIn, rowOut, width);
        ExpandPortable(rowIn + static_cast<std::ptrdiff_t>(done) * 3, rowOut + done, width - done);
    }
}

// Two 16-byte loads, one to each half of a register.
__attribute__((target("avx2"), always_inline)) inline __m256i LoadHalves(const std::uint8_t* low,
                                                                         const std::uint8_t* high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(low)), Load16(high), 1);
}

__attribute__((target("avx2"), always_inline)) inline void StoreEight(std::uint32_t* out,
                                                                      __m256i pixels) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pixels);
}

// Thirty-two pixels from 96 bytes, eight per shuffle: each half of a register holds the twelve
// bytes of four pixels, at its start except in the last high half, which is loaded four bytes
// early so that it ends with the 96th byte. Returns how many pixels it wrote.
__attribute__((target("avx2"), always_inline)) inline std::int32_t ExpandByThirtyTwo(
    const std::uint8_t* in, std::uint32_t* out, std::int32_t count) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                            1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i spreadLast =
        _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                         4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    std::int32_t x = 0;
    for (; x + 32 <= count; x += 32, in += 96) {
        StoreEight(out + x, _mm256_shuffle_epi8(LoadHalves(in, in + 12), spread));
        StoreEight(out + x + 8, _mm256_shuffle_epi8(LoadHalves(in + 24, in + 36), spread));
        StoreEight(out + x + 16, _mm256_shuffle_epi8(LoadHalves(in + 48, in + 60), spread));
        StoreEight(out + x + 24, _mm256_shuffle_epi8(LoadHalves(in + 72, in + 80), spreadLast));
    }
    return x;
}

__attribute__((target("avx2"))) void ExpandRowsAvx2(const std::uint8_t* in, std::size_t inStride,
                                                    std::uint32_t* out, std::ptrdiff_t outStep,
                                                    std::int32_t width, std::int32_t rows) {
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::uint8_t* rowIn = in + r * inStride;
        std::uint32_t* rowOut = out + r * outStep;
        std::int32_t done = ExpandByThirtyTwo(rowIn, rowOut, width);
        if (done == width) continue;
        done += ExpandBySixteen(rowIn + static_cast<std::ptrdiff_t>(done) * 3, rowOut + done,
                                width - done);
        ExpandPortable(rowIn + static_cast<std::ptrdiff_t>(done) * 3, rowOut + done, width - done);
    }
}

bool CpuHas(Rgb24Kernel kernel) {
    static const bool ssse3 = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3") != 0);
    static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    switch (kernel) {
        case Rgb24Kernel::kPortable:
            return true;
        case Rgb24Kernel::kSsse3:
            return ssse3;
        case Rgb24Kernel::kAvx2:
            return avx2;
    }
    return false;
}
#else
bool CpuHas(Rgb24Kernel kernel) { return kernel == Rgb24Kernel::kPortable; }
#endif

}  // namespace

ExpandRgb24Rows ChooseRgb24Rows() {
    const Rgb24Kernel allowed = fastestAllowed.load(std::memory_order_relaxed);
#if WINLAYER_SHUFFLE_KERNELS
    if (allowed >= Rgb24Kernel::kAvx2 && CpuHas(Rgb24Kernel::kAvx2)) return ExpandRowsAvx2;
    if (allowed >= Rgb24Kernel::kSsse3 && CpuHas(Rgb24Kernel::kSsse3)) return ExpandRowsSsse3;
#else
    (void)allowed;  // only the portable loop exists here
#endif
    return ExpandRowsPortable;
}

bool AllowRgb24KernelsUpTo(Rgb24Kernel fastest) {
    fastestAllowed.store(fastest);
    return CpuHas(fastest);
}

}  // namespace bmp
}  // namespace winlayer
