// The BMP file reader behind LoadImageW(..., IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "surface.h"

namespace winlayer {

// The picture in a BMP file's bytes, at the file's own size: monochrome for a 1 bpp file whose
// palette is black then white, 32 bpp otherwise. Nothing, with `reason` saying why, when the bytes
// are no picture this reader takes.
std::optional<Surface> DecodeBmp(const std::uint8_t* data, std::size_t size, std::string* reason);

// A file's bytes for a reader that takes them in pieces.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // The file's length, fixed when it was opened: nothing at or past it is ever asked for.
    virtual std::uint64_t Size() const = 0;
    // Copies up to `count` bytes from `offset` (offset + count <= Size()) into `buffer`, setting
    // `got` to how many: fewer only when the file ended early (it may have shrunk since it was
    // opened), and those missing bytes read as zeros. False when the file could not be read,
    // which fails the load.
    virtual bool ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count,
                        std::size_t* got) = 0;
};

// As DecodeBmp on the source's bytes, reading them in pieces: the headers and colour table, then
// bands of uncompressed rows through one small buffer (a gap before the pixels is never read);
// run-length data is read whole. So the picture's own bytes are never all in memory at once.
// Refused, too, when the source fails to read.
std::optional<Surface> DecodeBmp(ByteSource& source, std::string* reason);

}  // namespace winlayer
