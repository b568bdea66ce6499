#include "host/picture_check.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "host/printable.h"
#include "host/system.h"
#include "render/bmp_layout.h"
#include "winlayer/picture_limits.h"

namespace {

using bmp_layout::Headers;
using bmp_layout::kBitfields;
using bmp_layout::kFileHeader;
using bmp_layout::kInfoHeader;
using bmp_layout::kJpeg;
using bmp_layout::kPng;
using bmp_layout::kRgb;
using bmp_layout::kRle4;
using bmp_layout::kRle8;

// The Linux layer's reader's limits; the Windows loader's lie near them for a 32-bit process.
constexpr std::int64_t kMaxSide = winlayer::kMaxPictureSide;
constexpr std::int64_t kMaxPixels = static_cast<std::int64_t>(winlayer::kMaxPicturePixels);

const unsigned char* Bytes(const std::string& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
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
std::string UnsupportedEncoding(const Headers& h) {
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

PictureVerdict CheckBmp(const FileHead& file) {
    const std::string& b = file.bytes;
    if (file.size == 0) return Verdict(PictureVerdict::kNotBmp, "it is empty");
    if (b.size() < 2 || b[0] != 'B' || b[1] != 'M') {
        return Verdict(PictureVerdict::kNotBmp, "it does not begin with \"BM\"");
    }
    if (b.size() < kFileHeader + 4) return CutShort("headers", kFileHeader + 4, file.size);
    Headers h;
    h.pixelOffset = bmp_layout::ReadU32(Bytes(b) + 10);
    h.size = bmp_layout::ReadU32(Bytes(b) + kFileHeader);
    if (!bmp_layout::KnownInfoHeader(h.size)) {
        return Verdict(PictureVerdict::kUnsupported,
                       "an info header of " + std::to_string(h.size) +
                           " bytes (the plug-in reads those of 12, 40, 108 and 124)");
    }
    const std::uint64_t headersEnd = kFileHeader + h.size;
    if (b.size() < headersEnd) return CutShort("headers", headersEnd, file.size);
    bmp_layout::ReadInfoHeader(Bytes(b), &h);
    if (h.width <= 0 || h.height == 0) {
        return Verdict(
            PictureVerdict::kUnsupported,
            "a size of " + std::to_string(h.width) + " x " + std::to_string(h.height) + " pixels");
    }
    const std::string encoding = UnsupportedEncoding(h);
    if (!encoding.empty()) return Verdict(PictureVerdict::kUnsupported, encoding);
    const std::int64_t rows = h.height < 0 ? -h.height : h.height;
    if (h.width > kMaxSide || rows > kMaxSide || h.width * rows > kMaxPixels) {
        return Verdict(PictureVerdict::kTooLarge,
                       std::to_string(h.width) + " x " + std::to_string(rows) +
                           " pixels; the plug-in is sure to load a picture of up to " +
                           std::to_string(kMaxSide) + " pixels a side and " +
                           std::to_string(kMaxPixels) + " pixels in all");
    }
    if (h.compression == kBitfields && h.size == kInfoHeader && file.size < headersEnd + 12) {
        return CutShort("bit-field masks", headersEnd + 12, file.size);
    }
    const std::uint64_t pixelsAt = bmp_layout::PixelDataOffset(h);
    if (h.compression == kRle8 || h.compression == kRle4) {
        // Whether the codes end inside the file, where the header's length of them runs past
        // its end, takes them walked, as the plug-in does; here the first code must be there.
        if (file.size < pixelsAt + 2) return CutShort("pixels", pixelsAt + 2, file.size);
        return PictureVerdict{};
    }
    const std::uint64_t pixelsEnd = *bmp_layout::PixelDataEnd(h);
    if (file.size < pixelsEnd) return CutShort("pixels", pixelsEnd, file.size);
    return PictureVerdict{};
}

}  // namespace

PictureVerdict CheckPicture(const std::string& path) {
    const FileHead file = ReadFileHead(path, bmp_layout::kHeadBytes);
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
            // The plug-in refuses such a file before the system's loader sees it.
            return subject + "is cut short (" + verdict.detail + ")" + none;
        case PictureVerdict::kUnsupported:
            return subject + "is a kind of BMP file that the plug-in does not draw (" +
                   verdict.detail + "): the preview shows no picture or a black box";
        case PictureVerdict::kTooLarge:
            return subject + "is too large (" + verdict.detail +
                   "): the preview may show no picture";
    }
    return "";
}

bool NamesBitmapFile(const std::string& path) {
    constexpr std::string::size_type kExtensionLength = 4;
    if (path.size() <= kExtensionLength) return false;
    std::string tail = path.substr(path.size() - kExtensionLength);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".bmp";
}

namespace {

std::string AsSentence(std::string text) {
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

const std::string* FirstValue(const SettingPairs& pairs, const char* key) {
    for (const SettingPair& pair : pairs) {
        if (pair.key == key) return &pair.value;
    }
    return nullptr;
}

// Whether `text` is wholly a number (either decimal separator) that rounds to 0.
bool RoundsToZero(const std::string& text) {
    std::string copy = text;
    for (char& c : copy) {
        if (c == ',') c = '.';
    }
    char* end = nullptr;
    const double number = std::strtod(copy.c_str(), &end);
    return !copy.empty() && end != copy.c_str() && *end == '\0' && std::fabs(number) < 0.5;
}

}  // namespace

std::string PictureNote(const std::string& path, const std::string& shownAs) {
    if (path.empty()) return "";
    return AsSentence(!NamesBitmapFile(path) ? "the picture name \"" + Printable(shownAs) +
                                                   "\" does not end in .bmp: the preview shows "
                                                   "no picture"
                                             : PictureWarning(shownAs, CheckPicture(path)));
}

std::string SizeWarning(const SettingPairs& pairs) {
    const std::string* path = FirstValue(pairs, "piw_filepath");
    if (path == nullptr || path->empty()) return "";
    const std::string* size = FirstValue(pairs, "piw_size");
    if (size == nullptr) {
        return "no picture size is given (piw_size): the preview shows no picture";
    }
    if (!RoundsToZero(*size)) return "";
    return "the picture size is 0 (piw_size=" + Printable(*size) +
           "): the preview shows no picture";
}

std::string SizeNote(const SettingPairs& pairs) { return AsSentence(SizeWarning(pairs)); }
