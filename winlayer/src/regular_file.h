// The file LoadImageW reads: a regular file taken in pieces by the BMP reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bmp_reader.h"

namespace winlayer {

// A regular file, read where the reader asks. Opening does not block and anything but a regular
// file (or a file larger than any picture the reader takes) is refused before a byte is read, so
// a FIFO or a device named like a picture cannot hang the repaint that loads it.
class RegularFile final : public ByteSource {
  public:
    // The file at this UTF-8 path, or null when it cannot be opened or is refused.
    static std::unique_ptr<RegularFile> Open(const std::string& path);
    ~RegularFile() override;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count,
                std::size_t* filled) override;

  private:
    RegularFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_;
    std::uint64_t size_;  // offsets below it fit off_t: it is at most the largest file read
};

}  // namespace winlayer
