// Watermark pictures made by the tests themselves: deterministic 24 bpp Windows bitmap files in a
// temporary directory of their own, so no test depends on the working directory or on files
// lying around.
#pragma once

#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace fixtures {

// The colour of picture pixel (x, y), row 0 at the top, as 0x00RRGGBB.
using PixelPattern = std::function<std::uint32_t(int x, int y)>;

// Writes a bottom-up 24 bpp BI_RGB file (the form every loader reads; rows padded to 4 bytes).
// False when the file cannot be written.
bool WriteBmp24(const std::filesystem::path& file, int width, int height,
                const PixelPattern& pattern);

// A gradient with a one-pixel frame: every inner pixel differs from its neighbours in red, green
// and blue, so that scaling, the AND of shrinking, mirroring and clipping all leave a mark.
std::uint32_t FramedGradient(int width, int height, int x, int y);

// The description of a top-down 32 bpp BI_RGB DIB section of this size, as the host's canvas
// and the tests' own sections are made.
BITMAPINFO TopDown32BitInfo(int width, int height);

// The path as the plug-in receives it from the host: UTF-16 code units.
WString ToWide(const std::filesystem::path& file);

// A tiny BMP writer: file header, 40-byte info header, then `table` (colour entries or masks, one
// DWORD each) and the pixel bytes; bfOffBits points right after the table.
std::vector<std::uint8_t> MakeBmp(std::int32_t width, std::int32_t height, int bitCount,
                                  std::uint32_t compression,
                                  const std::vector<std::uint32_t>& table,
                                  const std::vector<std::uint8_t>& data);

// MakeBmp's file with `pixelBytes` zero bytes of pixels and no table, whose file header says the
// pixels start at `pixelOffset` (0: after the colour table, as a file may say).
std::vector<std::uint8_t> MakeBmpWithPixelOffset(std::int32_t width, std::int32_t height,
                                                 int bitCount, std::uint32_t compression,
                                                 std::uint32_t pixelOffset, std::size_t pixelBytes);

// A 4 x 4 run-length picture (RLE4 or RLE8) of four rows of one colour each: red, green, blue
// and yellow from the bottom up (entry 0 of its table is grey, so black shows only where nothing
// was drawn). Each row is one run and an end of line, the last an end of the bitmap: 16 bytes of
// codes, of which the header's image size claims `length`; its height is negative if `topDown`.
constexpr std::uint32_t kFourRowsCodes = 16;
std::vector<std::uint8_t> FourRunLengthRows(bool fourBits, std::uint32_t length, bool topDown);

// Writes `bytes` as the file; false when it cannot be written.
bool WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// A fresh, uniquely named directory under the system's temporary directory, removed with the
// object.
class TempDirectory {
  public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

  private:
    std::filesystem::path path_;
};

}  // namespace fixtures
