// What the BMP reader's stages share: the bytes, a bounds-checked view of them, and the facts the
// headers establish for the pixel stage. Nothing here knows about handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "size_limits.h"
#include "surface.h"

namespace winlayer {
namespace bmp {

// Overflow-checked product of the picture's dimensions and a per-item byte count; false when the
// product leaves 64 bits (required) or exceeds `limit` (policy of the caller). Every size the
// reader computes from header fields goes through here.
bool CheckedProduct(std::uint64_t a, std::uint64_t b, std::uint64_t limit, std::uint64_t* out);

// Reads little-endian fields at absolute file offsets from a window of the file: `size` bytes
// whose first is at file offset `base` (0 for the whole file or its head). Every read names its
// bounds: Has() before a read whose absence refuses the file, ByteOr0() where absent bytes read
// as 0 as the Windows loader reads a file that ends early. A window holds every byte of the file
// that its reader asks for, up to the file's end, so a byte past the window is past the file.
// Offsets below `base` are a bug of the caller; they wrap to "absent", never out of bounds.
class ByteView {
  public:
    ByteView(const std::uint8_t* data, std::size_t size, std::uint64_t base = 0)
        : data_(data), size_(size), base_(base) {}
    bool Has(std::uint64_t offset, std::uint64_t count) const {
        const std::uint64_t at = offset - base_;
        return offset >= base_ && at <= size_ && count <= size_ - at;
    }
    std::uint8_t ByteOr0(std::uint64_t offset) const {
        const std::uint64_t at = offset - base_;
        return offset >= base_ && at < size_ ? data_[at] : 0;
    }
    // How many bytes the window holds from `offset` on.
    std::uint64_t BytesFrom(std::uint64_t offset) const {
        const std::uint64_t at = offset - base_;
        return offset >= base_ && at <= size_ ? size_ - at : 0;
    }
    // The bytes at `offset`; callers check Has(offset, count) for all they read through it.
    const std::uint8_t* At(std::uint64_t offset) const { return data_ + (offset - base_); }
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
    std::uint64_t base_;
};

enum class Encoding { kIndexed, kRle8, kRle4, kRgb24, kCopy32, kBitfields };

// 24 bpp rows: `rows` rows of `width` pixels of three bytes (blue, green, red) to 0x00RRGGBB
// words, row r's bytes at in + r * inStride and its pixels at out + r * outStep, by the fastest
// kernel this CPU runs among those allowed. StartPixels chooses it once per picture. Every kernel
// makes the same words; tests allow fewer kernels to hold each against the others, and
// AllowRgb24KernelsUpTo says whether the CPU runs the fastest one it names.
using ExpandRgb24Rows = void (*)(const std::uint8_t* in, std::size_t inStride, std::uint32_t* out,
                                 std::ptrdiff_t outStep, std::int32_t width, std::int32_t rows);
enum class Rgb24Kernel { kPortable, kSsse3, kAvx2 };
ExpandRgb24Rows ChooseRgb24Rows();
bool AllowRgb24KernelsUpTo(Rgb24Kernel fastest);

// One colour channel of a bitfield pixel: where it sits and how wide it is.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;  // lowest set bit
    int bits = 0;   // from the lowest to the highest set bit
};

struct Context {
    explicit Context(ByteView view) : bytes(view) {}
    // What the header stages read: the whole file, or its first kHeadersAndWidestTable bytes.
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
    // biSizeImage: for run-length data the length of the codes, which no loader reads past.
    std::uint32_t imageSize = 0;
    std::uint64_t tableOffset = 0;  // where the colour table (or a 40-byte header's masks) starts
    Encoding encoding = Encoding::kIndexed;
    Channel channels[3];  // red, green, blue
    // Colour table.
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    bool monochrome = false;
    std::uint64_t dataOffset = 0;
    // Made by StartPixels for indexed and run-length pixels: the colour of every index the bit
    // count can name.
    std::vector<std::uint32_t> indexColours;
    // Chosen by StartPixels for 24 bpp rows.
    ExpandRgb24Rows expandRgb24 = nullptr;
};

bool Refuse(Context& context, const char* reason);

// The header stages: file header, info header and colour table, read from `context.bytes`.
// None reads past kHeadersAndWidestTable (the widest table, 256 RGBQUADs, after the widest
// header), so the head of a file serves them exactly as the whole file does.
bool ReadHeaders(Context& context);
constexpr std::size_t kHeadersAndWidestTable = 14 + 124 + 256 * 4;

// The pixel stage, in steps so that the bytes may arrive in pieces. StartPixels makes the
// surface (rows top first, its pixels unset: the decoding writes every one) or refuses; then
// either DecodeRle once, with a window from dataOffset
// to the end of the codes or of the file, whichever comes first, or DecodeRows for each band of
// uncompressed rows, with a window holding every byte of rows [first, end) that the file has (a
// row's bytes start at dataOffset + row * RowStride, rows counted as the file stores them). Every
// row must be given to DecodeRows once.
bool StartPixels(Context& context, Surface& surface);
bool IsRunLength(const Context& context);
std::uint64_t RowStride(const Context& context);
void DecodeRows(const Context& context, const ByteView& window, std::int32_t first,
                std::int32_t end, Surface& surface);
void DecodeRle(const Context& context, const ByteView& window, Surface& surface);

}  // namespace bmp
}  // namespace winlayer
