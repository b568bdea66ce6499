// The BMP file reader behind LoadImageW(..., IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "surface.h"

namespace winlayer {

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
    // The `count` bytes from `offset` (offset + count <= Size()) where they already lie in memory,
    // lent for as long as the source lives; null when they must be copied out with ReadAt. The
    // reader asks before every read, so bytes in memory are decoded where they are, never copied.
    virtual const std::uint8_t* Lend(std::uint64_t offset, std::size_t count) {
        (void)offset;
        (void)count;
        return nullptr;
    }
};

// A file's bytes that are all in memory already: every read is lent.
class MemorySource final : public ByteSource {
  public:
    MemorySource(const std::uint8_t* data, std::size_t size)
        : data_(data), size_(data != nullptr ? size : 0) {}
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count,
                std::size_t* got) override;
    const std::uint8_t* Lend(std::uint64_t offset, std::size_t count) override;

  private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// The picture in a BMP file's bytes, at the file's own size: monochrome for a 1 bpp file whose
// palette is black then white, 32 bpp otherwise. Nothing, with `reason` saying why, when the bytes
// are no picture this reader takes, or when the source fails to read.
// The bytes are taken in pieces: the headers and colour table, then bands of uncompressed rows
// through one small buffer (a gap before the pixels is never read); run-length data is read whole.
// So a file's picture bytes are never all in memory at once.
std::optional<Surface> DecodeBmp(ByteSource& source, std::string* reason);

// DecodeBmp over bytes already in memory (a MemorySource): the same reader, reading nothing twice.
std::optional<Surface> DecodeBmp(const std::uint8_t* data, std::size_t size, std::string* reason);

}  // namespace winlayer
