// DecodeBmp's header stages: file header, info header, colour table. Each stage reads only what
// it has checked is there and refuses with a reason; the pixel stage is in bmp_reader_pixels.cpp.
#include "bmp_reader.h"

#include <limits>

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

bool ReadFileHeader(Context& c) {
    if (!c.bytes.Has(0, kFileHeaderSize)) return Refuse(c, "shorter than a file header");
    if (c.bytes.ByteOr0(0) != 'B' || c.bytes.ByteOr0(1) != 'M') return Refuse(c, "no BM signature");
    // bfSize and the reserved words are ignored, as the Windows loader ignores them.
    c.pixelOffset = c.bytes.U32(10);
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

void SetMasks(Context& c, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    c.channels[0] = MakeChannel(red);
    c.channels[1] = MakeChannel(green);
    c.channels[2] = MakeChannel(blue);
}

bool ReadDimensions(Context& c, std::int64_t width, std::int64_t height) {
    // A negative width has no documented meaning (the Windows loader makes a black bitmap of it).
    if (width <= 0) return Refuse(c, "width not positive");
    if (height == 0) return Refuse(c, "height zero");
    c.topDown = height < 0;
    if (c.topDown) height = -height;
    if (width > kMaxSide || height > kMaxSide) return Refuse(c, "a side exceeds the size limit");
    std::uint64_t pixels = 0;
    if (!CheckedProduct(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                        kMaxPixels, &pixels)) {
        return Refuse(c, "more pixels than the size limit");
    }
    c.width = static_cast<std::int32_t>(width);
    c.height = static_cast<std::int32_t>(height);
    return true;
}

// Which pixel decoder the bit count and compression call for, with the channel masks.
bool ChooseEncoding(Context& c) {
    const std::uint64_t masksAt =
        kFileHeaderSize + 40;  // inside a V4/V5 header, or just after a 40-byte one
    switch (c.compression) {
        case kBiRgb:
            switch (c.bitCount) {
                case 1:
                case 4:
                case 8:
                    c.encoding = Encoding::kIndexed;
                    return true;
                case 16:
                    c.encoding = Encoding::kBitfields;
                    SetMasks(c, 0x7c00, 0x03e0, 0x001f);
                    return true;
                case 24:
                    c.encoding = Encoding::kRgb24;
                    return true;
                case 32:
                    c.encoding = Encoding::kCopy32;
                    return true;
                default:
                    return Refuse(c, "unsupported bit count");
            }
        case kBiRle8:
        case kBiRle4: {
            const bool eight = c.compression == kBiRle8;
            if (c.bitCount != (eight ? 8 : 4)) return Refuse(c, "RLE with a mismatched bit count");
            // Run-length data is bottom-up by definition: a top-down RLE file is malformed.
            if (c.topDown) return Refuse(c, "top-down RLE");
            c.encoding = eight ? Encoding::kRle8 : Encoding::kRle4;
            return true;
        }
        case kBiBitfields: {
            if (c.bitCount != 16 && c.bitCount != 32)
                return Refuse(c, "bitfields need 16 or 32 bpp");
            if (!c.bytes.Has(masksAt, 12)) return Refuse(c, "bitfield masks missing");
            if (c.headerSize == kInfoHeaderSize) c.tableOffset += 12;
            const std::uint32_t r = c.bytes.U32(masksAt), g = c.bytes.U32(masksAt + 4),
                                b = c.bytes.U32(masksAt + 8);
            if (c.bitCount == 32 && r == 0xff0000u && g == 0xff00u && b == 0xffu) {
                c.encoding = Encoding::kCopy32;  // the top byte is kept, as for BI_RGB
            } else {
                c.encoding = Encoding::kBitfields;
                SetMasks(c, r, g, b);
            }
            return true;
        }
        default:
            return Refuse(c, "unsupported compression");
    }
}

bool ReadInfoHeader(Context& c) {
    if (!c.bytes.Has(kFileHeaderSize, 4)) return Refuse(c, "no info header");
    c.headerSize = c.bytes.U32(kFileHeaderSize);
    const std::uint64_t at = kFileHeaderSize;
    if (c.headerSize == kCoreHeaderSize) {
        if (!c.bytes.Has(at, kCoreHeaderSize)) return Refuse(c, "info header cut short");
        c.bitCount = c.bytes.U16(at + 10);
        c.compression = kBiRgb;
        c.tableOffset = at + kCoreHeaderSize;
        return ReadDimensions(c, c.bytes.U16(at + 4), c.bytes.U16(at + 6)) && ChooseEncoding(c);
    }
    if (c.headerSize != kInfoHeaderSize && c.headerSize != kV4HeaderSize &&
        c.headerSize != kV5HeaderSize) {
        return Refuse(c, "unsupported info header size");
    }
    if (!c.bytes.Has(at, c.headerSize)) return Refuse(c, "info header cut short");
    const auto width = static_cast<std::int32_t>(c.bytes.U32(at + 4));
    const auto height = static_cast<std::int32_t>(c.bytes.U32(at + 8));
    // Planes, densities and biSizeImage are ignored, as the Windows loader ignores them.
    c.bitCount = c.bytes.U16(at + 14);
    c.compression = c.bytes.U32(at + 16);
    c.colorsUsed = c.bytes.U32(at + 32);
    c.tableOffset = at + c.headerSize;
    return ReadDimensions(c, width, height) && ChooseEncoding(c);
}

bool ReadColorTable(Context& c) {
    const std::uint64_t entrySize = c.headerSize == kCoreHeaderSize ? 3 : 4;
    std::uint64_t entries = c.colorsUsed;  // for 16, 24 and 32 bpp the table only takes room
    if (c.encoding == Encoding::kIndexed || c.encoding == Encoding::kRle8 ||
        c.encoding == Encoding::kRle4) {
        const std::uint32_t full = 1u << c.bitCount;
        const std::uint32_t count = c.colorsUsed != 0 && c.colorsUsed < full ? c.colorsUsed : full;
        c.palette.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t e = c.tableOffset + i * entrySize;
            // An entry cut off by the end of the file reads as zeros like any missing byte.
            c.palette[i] = static_cast<std::uint32_t>(c.bytes.ByteOr0(e)) |
                           static_cast<std::uint32_t>(c.bytes.ByteOr0(e + 1)) << 8 |
                           static_cast<std::uint32_t>(c.bytes.ByteOr0(e + 2)) << 16;
        }
        entries = count;
        // Only an exact black-then-white table (reserved bytes zero) gives a monochrome bitmap.
        c.monochrome = c.bitCount == 1 && count >= 2 && c.bytes.Has(c.tableOffset, 2 * entrySize) &&
                       c.palette[0] == 0 && c.palette[1] == 0xffffffu &&
                       (entrySize == 3 || (c.bytes.ByteOr0(c.tableOffset + 3) == 0 &&
                                           c.bytes.ByteOr0(c.tableOffset + 7) == 0));
    }
    std::uint64_t tableBytes = 0;
    // colorsUsed is at most 2^32 and an entry 4 bytes, so this cannot leave 64 bits; the limit is
    // only what the product may be.
    CheckedProduct(entries, entrySize, std::numeric_limits<std::uint64_t>::max(), &tableBytes);
    c.dataOffset = c.pixelOffset != 0 ? c.pixelOffset : c.tableOffset + tableBytes;
    return true;
}

}  // namespace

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

std::optional<Surface> DecodeBmp(const std::uint8_t* data, std::size_t size, std::string* reason) {
    bmp::Context context(bmp::ByteView(data, data != nullptr ? size : 0));
    Surface surface;
    const bool ok = bmp::ReadFileHeader(context) && bmp::ReadInfoHeader(context) &&
                    bmp::ReadColorTable(context) && bmp::DecodePixels(context, surface);
    if (!ok) {
        if (reason != nullptr) *reason = context.reason;
        return std::nullopt;
    }
    if (reason != nullptr) reason->clear();
    return surface;
}

}  // namespace winlayer
