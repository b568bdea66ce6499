// What the BMP reader's stages share: the bytes, a bounds-checked view of them, and the facts the
// headers establish for the pixel stage. Nothing here knows about handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "surface.h"

namespace winlayer {
namespace bmp {

// The largest picture this reader makes. Policy, not a property of the format: a watermark
// thumbnail never needs more, and it bounds the memory a hostile header can make us allocate to
// 256 MiB of 32-bit pixels (at any shape; a side is also limited to what a 16-bit coordinate
// holds, as GDI coordinates of the drawing code are).
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 26;
constexpr std::int64_t kMaxSide = 32767;

// Overflow-checked product of the picture's dimensions and a per-item byte count; false when the
// product leaves 64 bits (required) or exceeds `limit` (policy of the caller). Every size the
// reader computes from header fields goes through here.
bool CheckedProduct(std::uint64_t a, std::uint64_t b, std::uint64_t limit, std::uint64_t* out);

// Reads little-endian fields at absolute offsets. Every read names its bounds: Has() before a
// read whose absence refuses the file, ByteOr0() where absent bytes read as 0 as the Windows
// loader reads a file that ends early.
class ByteView {
  public:
    ByteView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t size() const { return size_; }
    bool Has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= size_ && count <= size_ - offset;
    }
    std::uint8_t ByteOr0(std::uint64_t offset) const { return offset < size_ ? data_[offset] : 0; }
    // The bytes at `offset`; callers check Has(offset, count) for all they read through it.
    const std::uint8_t* At(std::uint64_t offset) const { return data_ + offset; }
    // Callers check Has(offset, 2 or 4) first; past the end these still read zeros.
    std::uint16_t U16(std::uint64_t offset) const {
        return static_cast<std::uint16_t>(ByteOr0(offset) | ByteOr0(offset + 1) << 8);
    }
    std::uint32_t U32(std::uint64_t offset) const {
        return static_cast<std::uint32_t>(U16(offset)) | static_cast<std::uint32_t>(U16(offset + 2))
                                                             << 16;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
};

enum class Encoding { kIndexed, kRle8, kRle4, kRgb24, kCopy32, kBitfields };

// One colour channel of a bitfield pixel: where it sits and how wide it is.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;  // lowest set bit
    int bits = 0;   // from the lowest to the highest set bit
};

struct Context {
    explicit Context(ByteView view) : bytes(view) {}
    ByteView bytes;
    std::string reason;  // why the file is refused, once a stage refuses it

    // File header.
    std::uint32_t pixelOffset = 0;  // bfOffBits; 0 means "right after the colour table"
    // Info header.
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::uint64_t tableOffset = 0;  // where the colour table (or a 40-byte header's masks) starts
    Encoding encoding = Encoding::kIndexed;
    Channel channels[3];  // red, green, blue
    // Colour table.
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    bool monochrome = false;
    std::uint64_t dataOffset = 0;
};

bool Refuse(Context& context, const char* reason);

// The pixel stage: fills a surface of the context's size (rows top first) or refuses.
bool DecodePixels(Context& context, Surface& surface);

}  // namespace bmp
}  // namespace winlayer
