// DecodeBmp's header stages (file header, info header, colour table) and its one pipeline from a
// source of bytes (a file read in pieces, or bytes in memory lent where they lie) to pixels. Each
// stage reads only what it has checked is there and refuses with a reason; the pixel stage is in
// bmp_reader_pixels.cpp.
#include "bmp_reader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "bmp_reader_internal.h"

namespace winlayer {
namespace bmp {

namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV4HeaderSize = 108;
constexpr std::uint32_t kV5HeaderSize = 124;

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

bool ReadFileHeader(Context& context) {
    if (!context.bytes.Has(0, kFileHeaderSize))
        return Refuse(context, "shorter than a file header");
    if (context.bytes.ByteOr0(0) != 'B' || context.bytes.ByteOr0(1) != 'M')
        return Refuse(context, "no BM signature");
    // bfSize and the reserved words are ignored, as the Windows loader ignores them.
    context.pixelOffset = context.bytes.U32(10);
    return true;
}

Channel MakeChannel(std::uint32_t mask) {
    Channel channel;
    channel.mask = mask;
    if (mask == 0) return channel;
    while (((mask >> channel.shift) & 1u) == 0) ++channel.shift;
    int top = 31;
    while (((mask >> top) & 1u) == 0) --top;
    // A mask with gaps is taken as the span it covers, which keeps every channel value below
    // 2^bits and so the expanded value within a byte.
    channel.bits = top - channel.shift + 1;
    return channel;
}

void SetMasks(Context& context, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    context.channels[0] = MakeChannel(red);
    context.channels[1] = MakeChannel(green);
    context.channels[2] = MakeChannel(blue);
}

bool ReadDimensions(Context& context, std::int64_t width, std::int64_t height) {
    // A negative width has no documented meaning (the Windows loader makes a black bitmap of it).
    if (width <= 0) return Refuse(context, "width not positive");
    if (height == 0) return Refuse(context, "height zero");
    context.topDown = height < 0;
    if (context.topDown) height = -height;
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return Refuse(context, "a side exceeds the size limit");
    std::uint64_t pixels = 0;
    if (!CheckedProduct(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                        kMaxPicturePixels, &pixels)) {
        return Refuse(context, "more pixels than the size limit");
    }
    context.width = static_cast<std::int32_t>(width);
    context.height = static_cast<std::int32_t>(height);
    return true;
}

// Which pixel decoder the bit count and compression call for, with the channel masks.
bool ChooseEncoding(Context& context) {
    const std::uint64_t masksAt =
        kFileHeaderSize + 40;  // inside a V4/V5 header, or just after a 40-byte one
    switch (context.compression) {
        case kBiRgb:
            switch (context.bitCount) {
                case 1:
                case 4:
                case 8:
                    context.encoding = Encoding::kIndexed;
                    return true;
                case 16:
                    context.encoding = Encoding::kBitfields;
                    SetMasks(context, 0x7c00, 0x03e0, 0x001f);
                    return true;
                case 24:
                    context.encoding = Encoding::kRgb24;
                    return true;
                case 32:
                    context.encoding = Encoding::kCopy32;
                    return true;
                default:
                    return Refuse(context, "unsupported bit count");
            }
        case kBiRle8:
        case kBiRle4: {
            const bool eight = context.compression == kBiRle8;
            if (context.bitCount != (eight ? 8 : 4))
                return Refuse(context, "RLE with a mismatched bit count");
            // Run-length data is bottom-up by definition: a top-down RLE file is malformed.
            if (context.topDown) return Refuse(context, "top-down RLE");
            context.encoding = eight ? Encoding::kRle8 : Encoding::kRle4;
            return true;
        }
        case kBiBitfields: {
            if (context.bitCount != 16 && context.bitCount != 32)
                return Refuse(context, "bitfields need 16 or 32 bpp");
            if (!context.bytes.Has(masksAt, 12)) return Refuse(context, "bitfield masks missing");
            if (context.headerSize == kInfoHeaderSize) context.tableOffset += 12;
            const std::uint32_t red = context.bytes.U32(masksAt),
                                green = context.bytes.U32(masksAt + 4),
                                blue = context.bytes.U32(masksAt + 8);
            if (context.bitCount == 32 && red == 0xff0000u && green == 0xff00u && blue == 0xffu) {
                context.encoding = Encoding::kCopy32;  // the top byte is kept, as for BI_RGB
            } else {
                context.encoding = Encoding::kBitfields;
                SetMasks(context, red, green, blue);
            }
            return true;
        }
        default:
            return Refuse(context, "unsupported compression");
    }
}

bool ReadInfoHeader(Context& context) {
    if (!context.bytes.Has(kFileHeaderSize, 4)) return Refuse(context, "no info header");
    context.headerSize = context.bytes.U32(kFileHeaderSize);
    const std::uint64_t at = kFileHeaderSize;
    if (context.headerSize == kCoreHeaderSize) {
        if (!context.bytes.Has(at, kCoreHeaderSize))
            return Refuse(context, "info header cut short");
        context.bitCount = context.bytes.U16(at + 10);
        context.compression = kBiRgb;
        context.tableOffset = at + kCoreHeaderSize;
        return ReadDimensions(context, context.bytes.U16(at + 4), context.bytes.U16(at + 6)) &&
               ChooseEncoding(context);
    }
    if (context.headerSize != kInfoHeaderSize && context.headerSize != kV4HeaderSize &&
        context.headerSize != kV5HeaderSize) {
        return Refuse(context, "unsupported info header size");
    }
    if (!context.bytes.Has(at, context.headerSize)) return Refuse(context, "info header cut short");
    const auto width = static_cast<std::int32_t>(context.bytes.U32(at + 4));
    const auto height = static_cast<std::int32_t>(context.bytes.U32(at + 8));
    // Planes and densities are ignored, as the Windows loader ignores them; so is biSizeImage,
    // but for run-length data, whose length it gives.
    context.bitCount = context.bytes.U16(at + 14);
    context.compression = context.bytes.U32(at + 16);
    context.imageSize = context.bytes.U32(at + 20);
    context.colorsUsed = context.bytes.U32(at + 32);
    context.tableOffset = at + context.headerSize;
    return ReadDimensions(context, width, height) && ChooseEncoding(context);
}

bool ReadColorTable(Context& context) {
    const std::uint64_t entrySize = context.headerSize == kCoreHeaderSize ? 3 : 4;
    std::uint64_t entries = context.colorsUsed;  // for 16, 24 and 32 bpp the table only takes room
    if (context.encoding == Encoding::kIndexed || context.encoding == Encoding::kRle8 ||
        context.encoding == Encoding::kRle4) {
        const std::uint32_t full = 1u << context.bitCount;
        const std::uint32_t count =
            context.colorsUsed != 0 && context.colorsUsed < full ? context.colorsUsed : full;
        context.palette.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t entryAt = context.tableOffset + i * entrySize;
            // An entry cut off by the end of the file reads as zeros like any missing byte.
            context.palette[i] =
                static_cast<std::uint32_t>(context.bytes.ByteOr0(entryAt)) |
                static_cast<std::uint32_t>(context.bytes.ByteOr0(entryAt + 1)) << 8 |
                static_cast<std::uint32_t>(context.bytes.ByteOr0(entryAt + 2)) << 16;
        }
        entries = count;
        // Only an exact black-then-white table (reserved bytes zero) gives a monochrome bitmap.
        context.monochrome =
            context.bitCount == 1 && count >= 2 &&
            context.bytes.Has(context.tableOffset, 2 * entrySize) && context.palette[0] == 0 &&
            context.palette[1] == 0xffffffu &&
            (entrySize == 3 || (context.bytes.ByteOr0(context.tableOffset + 3) == 0 &&
                                context.bytes.ByteOr0(context.tableOffset + 7) == 0));
    }
    std::uint64_t tableBytes = 0;
    // colorsUsed is at most 2^32 and an entry 4 bytes, so this cannot leave 64 bits; the limit is
    // only what the product may be.
    CheckedProduct(entries, entrySize, std::numeric_limits<std::uint64_t>::max(), &tableBytes);
    // An offset of 0, or of 14 (the info header's first byte, where no pixels can start), means
    // the pixels right after the colour table, as the Windows loaders read it; any other is taken
    // as it stands (one inside the 14-byte file header the plug-in refuses before any loader).
    const bool unset = context.pixelOffset == 0 || context.pixelOffset == kFileHeaderSize;
    context.dataOffset = unset ? context.tableOffset + tableBytes : context.pixelOffset;
    return true;
}

// Uncompressed rows are read in bands of whole rows of about this many bytes (at least one row):
// few reads for a large picture, and a buffer that is small beside the picture and stays in
// cache while its rows are decoded.
constexpr std::uint64_t kBandBytes = 64 * 1024;

// A source clipped to the file's end, which moves in to wherever a read first comes back short:
// a file that shrinks while it is read reads as a file that ended there. After a failed read
// nothing more is read, and the load is refused once the pixel stage is done.
class ClippedSource {
  public:
    explicit ClippedSource(ByteSource& source) : source_(source), end_(source.Size()) {}
    bool Failed() const { return failed_; }
    std::uint64_t BytesFrom(std::uint64_t offset) const {
        return offset < end_ ? end_ - offset : 0;
    }
    // The bytes of [offset, offset + count) that the file has, as a window: lent by the source
    // where it holds them in memory, else read into the buffer `room(bytes)` gives.
    template <typename Room>
    ByteView Window(std::uint64_t offset, std::size_t count, Room room) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, BytesFrom(offset)));
        if (want == 0 || failed_) return ByteView(nullptr, 0, offset);
        if (const std::uint8_t* lent = source_.Lend(offset, want)) {
            return ByteView(lent, want, offset);
        }
        std::uint8_t* buffer = room(want);
        return ByteView(buffer, Read(offset, buffer, want), offset);
    }

  private:
    std::size_t Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t want) {
        std::size_t got = 0;
        failed_ = !source_.ReadAt(offset, buffer, want, &got);
        got = failed_ ? 0 : std::min(got, want);
        if (got < want) end_ = offset + got;
        return got;
    }

    ByteSource& source_;
    std::uint64_t end_;
    bool failed_ = false;
};

// A buffer for ClippedSource::Window that grows to what a read needs and keeps its size, so the
// bands of a picture share one allocation.
auto GrowInto(std::vector<std::uint8_t>& buffer) {
    return [&buffer](std::size_t bytes) {
        if (buffer.size() < bytes) buffer.resize(bytes);
        return buffer.data();
    };
}

// Run-length data is read whole, as far as the header's length of it: it is usually far smaller
// than the picture it codes, and a row's codes have no fixed place in the file to read them from.
void ReadRle(const Context& context, ClippedSource& source, Surface& surface) {
    const std::uint64_t left =
        std::min<std::uint64_t>({source.BytesFrom(context.dataOffset), context.imageSize,
                                 std::numeric_limits<std::size_t>::max()});
    std::vector<std::uint8_t> buffer;
    DecodeRle(context,
              source.Window(context.dataOffset, static_cast<std::size_t>(left), GrowInto(buffer)),
              surface);
}

// Uncompressed rows, a band at a time through one buffer. The buffer holds a whole band or, when
// the file has less from the first row on, all of that; either way each band's window holds
// every byte of its rows that the file has, which is what DecodeRows needs of it. Once the file
// has ended, the rest of the picture is one band: rows of nothing but zeros, all alike.
void ReadRows(const Context& context, ClippedSource& source, Surface& surface) {
    const std::uint64_t stride = RowStride(context);
    const std::uint64_t bandRows = std::max<std::uint64_t>(1, kBandBytes / stride);
    std::vector<std::uint8_t> buffer;
    for (std::int32_t first = 0; first < context.height;) {
        const std::uint64_t offset =
            context.dataOffset + static_cast<std::uint64_t>(first) * stride;
        const auto end = source.BytesFrom(offset) == 0
                             ? context.height
                             : static_cast<std::int32_t>(std::min<std::uint64_t>(
                                   context.height, static_cast<std::uint64_t>(first) + bandRows));
        const auto want =
            static_cast<std::size_t>(static_cast<std::uint64_t>(end - first) * stride);
        DecodeRows(context, source.Window(offset, want, GrowInto(buffer)), first, end, surface);
        first = end;
    }
}

std::optional<Surface> Result(const Context& context, bool ok, Surface& surface,
                              std::string* reason) {
    if (reason != nullptr && ok) reason->clear();
    if (reason != nullptr && !ok) *reason = context.reason;
    if (!ok) return std::nullopt;
    return std::move(surface);
}

}  // namespace

static_assert(kHeadersAndWidestTable == kFileHeaderSize + kV5HeaderSize + 256 * 4,
              "the head holds the widest header and the widest colour table");

bool ReadHeaders(Context& context) {
    return ReadFileHeader(context) && ReadInfoHeader(context) && ReadColorTable(context);
}

bool CheckedProduct(std::uint64_t a, std::uint64_t b, std::uint64_t limit, std::uint64_t* out) {
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return false;
    const std::uint64_t product = a * b;
    if (product > limit) return false;
    *out = product;
    return true;
}

bool Refuse(Context& context, const char* reason) {
    context.reason = reason;
    return false;
}

}  // namespace bmp

bool MemorySource::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count,
                          std::size_t* got) {
    std::copy_n(data_ + offset, count, buffer);
    *got = count;
    return true;
}

const std::uint8_t* MemorySource::Lend(std::uint64_t offset, std::size_t count) {
    (void)count;
    return data_ + offset;
}

std::optional<Surface> DecodeBmp(ByteSource& source, std::string* reason) {
    bmp::ClippedSource clipped(source);
    // On the stack: the head is small, and a paint's heap should hold nothing of the file.
    std::array<std::uint8_t, bmp::kHeadersAndWidestTable> head;
    bmp::Context context(
        clipped.Window(0, head.size(), [&head](std::size_t) { return head.data(); }));
    Surface surface;
    bool ok = !clipped.Failed() && bmp::ReadHeaders(context) && bmp::StartPixels(context, surface);
    if (ok && bmp::IsRunLength(context)) {
        bmp::ReadRle(context, clipped, surface);
    } else if (ok) {
        bmp::ReadRows(context, clipped, surface);
    }
    if (clipped.Failed()) ok = bmp::Refuse(context, "the file could not be read");
    return bmp::Result(context, ok, surface, reason);
}

std::optional<Surface> DecodeBmp(const std::uint8_t* data, std::size_t size, std::string* reason) {
    MemorySource source(data, size);
    return DecodeBmp(source, reason);
}

}  // namespace winlayer
