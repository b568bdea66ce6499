#include "host/picture_check.h"

#include <cstdint>

#include "host/printable.h"
#include "host/system.h"

namespace {

// The header sizes the picture readers take: core (12), info (40), V4 (108) and V5 (124).
constexpr std::uint32_t kFileHeader = 14;
constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kV4Header = 108;
constexpr std::uint32_t kV5Header = 124;
// Enough for the file header, the largest info header and the bit-field masks after a 40-byte
// one.
constexpr size_t kHeadBytes = kFileHeader + kV5Header + 12;

// The Linux layer's limits (a side of 32767, 2^26 pixels); the Windows loader's lie near them
// for a 32-bit process.
constexpr std::int64_t kMaxSide = 32767;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitfields = 3,
    kJpeg = 4,
    kPng = 5,
};

struct Header {
    std::uint32_t pixelOffset = 0;
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative for top-down rows
    std::uint32_t bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;
};

std::uint32_t U16(const std::string& bytes, size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::uint32_t U32(const std::string& bytes, size_t at) {
    return U16(bytes, at) | U16(bytes, at + 2) << 16;
}

PictureVerdict Verdict(PictureVerdict::Kind kind, const std::string& detail) {
    return PictureVerdict{kind, detail};
}

PictureVerdict CutShort(const char* part, std::uint64_t needed, std::uint64_t size) {
    return Verdict(PictureVerdict::kTruncated, std::string("its ") + part + " end at byte " +
                                                   std::to_string(needed) + ", the file has " +
                                                   std::to_string(size) + " bytes");
}

std::string CompressionName(std::uint32_t compression) {
    switch (compression) {
        case kJpeg:
            return "JPEG compression";
        case kPng:
            return "PNG compression";
        default:
            return "compression type " + std::to_string(compression);
    }
}

// The bit count and compression that the readers decode; anything else is refused or drawn as
// a black box.
std::string UnsupportedEncoding(const Header& h) {
    const std::string bits = std::to_string(h.bitCount) + " bits a pixel";
    switch (h.compression) {
        case kRgb:
            if (h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 16 ||
                h.bitCount == 24 || h.bitCount == 32) {
                return "";
            }
            return bits;
        case kRle8:
        case kRle4:
            if (h.bitCount != (h.compression == kRle8 ? 8u : 4u)) {
                return "run-length compression with " + bits;
            }
            return h.height < 0 ? "run-length compression with top-down rows" : "";
        case kBitfields:
            return h.bitCount == 16 || h.bitCount == 32 ? "" : "bit fields with " + bits;
        default:
            return CompressionName(h.compression);
    }
}

// Where the pixels start: at the offset the file header gives, else after the colour table.
std::uint64_t PixelDataOffset(const Header& h) {
    if (h.pixelOffset != 0) return h.pixelOffset;
    std::uint64_t tableAt = kFileHeader + h.size;
    if (h.compression == kBitfields && h.size == kInfoHeader) tableAt += 12;
    const bool indexed = h.bitCount <= 8;
    const std::uint64_t full = indexed ? std::uint64_t{1} << h.bitCount : 0;
    const std::uint64_t entries =
        indexed && (h.colorsUsed == 0 || h.colorsUsed >= full) ? full : h.colorsUsed;
    return tableAt + entries * (h.size == kCoreHeader ? 3 : 4);
}

PictureVerdict CheckBmp(const FileHead& file) {
    const std::string& b = file.bytes;
    if (file.size == 0) return Verdict(PictureVerdict::kNotBmp, "it is empty");
    if (b.size() < 2 || b[0] != 'B' || b[1] != 'M') {
        return Verdict(PictureVerdict::kNotBmp, "it does not begin with \"BM\"");
    }
    if (b.size() < kFileHeader + 4) return CutShort("headers", kFileHeader + 4, file.size);
    Header h;
    h.pixelOffset = U32(b, 10);
    h.size = U32(b, kFileHeader);
    if (h.size != kCoreHeader && h.size != kInfoHeader && h.size != kV4Header &&
        h.size != kV5Header) {
        return Verdict(PictureVerdict::kUnsupported,
                       "an info header of " + std::to_string(h.size) +
                           " bytes (the plug-in reads those of 12, 40, 108 and 124)");
    }
    const std::uint64_t headersEnd = kFileHeader + h.size;
    if (b.size() < headersEnd) return CutShort("headers", headersEnd, file.size);
    const size_t at = kFileHeader;
    if (h.size == kCoreHeader) {
        h.width = U16(b, at + 4);
        h.height = U16(b, at + 6);
        h.bitCount = U16(b, at + 10);
    } else {
        h.width = static_cast<std::int32_t>(U32(b, at + 4));
        h.height = static_cast<std::int32_t>(U32(b, at + 8));
        h.bitCount = U16(b, at + 14);
        h.compression = U32(b, at + 16);
        h.colorsUsed = U32(b, at + 32);
    }
    if (h.width <= 0 || h.height == 0) {
        return Verdict(
            PictureVerdict::kUnsupported,
            "a size of " + std::to_string(h.width) + " x " + std::to_string(h.height) + " pixels");
    }
    const std::string encoding = UnsupportedEncoding(h);
    if (!encoding.empty()) return Verdict(PictureVerdict::kUnsupported, encoding);
    const std::int64_t rows = h.height < 0 ? -h.height : h.height;
    if (h.width > kMaxSide || rows > kMaxSide || h.width * rows > kMaxPixels) {
        return Verdict(
            PictureVerdict::kTooLarge,
            std::to_string(h.width) + " x " + std::to_string(rows) +
                " pixels, more than the plug-in is sure to load: " + std::to_string(kMaxSide) +
                " a side, " + std::to_string(kMaxPixels) + " pixels in all");
    }
    if (h.compression == kBitfields && h.size == kInfoHeader && file.size < headersEnd + 12) {
        return CutShort("bit-field masks", headersEnd + 12, file.size);
    }
    const std::uint64_t pixelsAt = PixelDataOffset(h);
    if (h.compression == kRle8 || h.compression == kRle4) {
        // Run-length data has no length of its own to check; the first code must be there.
        if (file.size < pixelsAt + 2) return CutShort("pixels", pixelsAt + 2, file.size);
        return PictureVerdict{};
    }
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(h.width) * h.bitCount + 31) / 32 * 4;
    const std::uint64_t pixelsEnd = pixelsAt + rowBytes * static_cast<std::uint64_t>(rows);
    if (file.size < pixelsEnd) return CutShort("pixels", pixelsEnd, file.size);
    return PictureVerdict{};
}

}  // namespace

PictureVerdict CheckPicture(const std::string& path) {
    const FileHead file = ReadFileHead(path, kHeadBytes);
    switch (file.kind) {
        case FileKind::kMissing:
            return Verdict(PictureVerdict::kMissing, "");
        case FileKind::kNotRegular:
            return Verdict(PictureVerdict::kNotRegular, "");
        case FileKind::kUnreadable:
            return Verdict(PictureVerdict::kUnreadable, file.reason);
        case FileKind::kRegular:
            break;
    }
    return CheckBmp(file);
}

std::string PictureWarning(const std::string& path, const PictureVerdict& verdict) {
    const std::string subject = "the watermark picture \"" + Printable(path) + "\" ";
    const std::string none = ": the preview shows no picture";
    switch (verdict.kind) {
        case PictureVerdict::kUsable:
            return "";
        case PictureVerdict::kMissing:
            return subject + "does not exist" + none;
        case PictureVerdict::kNotRegular:
            return subject + "is not a regular file (a folder, a named pipe or a device)" + none;
        case PictureVerdict::kUnreadable:
            return subject + "cannot be read (" + verdict.detail + ")" + none;
        case PictureVerdict::kNotBmp:
            return subject + "is not a BMP file (" + verdict.detail + ")" + none;
        case PictureVerdict::kTruncated:
            return subject + "is cut short (" + verdict.detail +
                   "): the preview shows part of the picture, a black box or none";
        case PictureVerdict::kUnsupported:
            return subject + "is a kind of BMP file that the plug-in does not draw (" +
                   verdict.detail + "): the preview shows no picture or a black box";
        case PictureVerdict::kTooLarge:
            return subject + "is too large (" + verdict.detail +
                   "): the preview may show no picture";
    }
    return "";
}
