// Deterministic test pictures for the benchmarks, written as BMP files: uncompressed 24 and
// 32 bpp, and 8 bpp run-length encoded with a 256-colour palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The whole file in memory; `WriteFile` puts it on disk. Heights are positive (bottom-up rows), as
// most files in the wild are.
std::vector<std::uint8_t> EncodeBmp24(int width, int height, std::uint32_t seed);
std::vector<std::uint8_t> EncodeBmp32(int width, int height, std::uint32_t seed);
std::vector<std::uint8_t> EncodeBmp8Rle(int width, int height, std::uint32_t seed);
// A run-length file that declares its size and holds nothing but the end code (one palette
// entry): a few bytes on disk, the whole declared picture in memory once decoded.
std::vector<std::uint8_t> EncodeBmp8RleEndOnly(int width, int height);

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool ReadFile(const std::string& path, std::vector<std::uint8_t>* bytes);

}  // namespace bench
