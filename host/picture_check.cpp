#include "host/picture_check.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bmpfile/names.h"
#include "host/printable.h"
#include "host/system.h"
#include "winlayer/picture_limits.h"

namespace {

using bmp_file::Headers;
using Kind = bmp_file::Verdict::Kind;
using Reason = bmp_file::Verdict::Reason;

// The reader's limits, as the verdict takes them.
constexpr std::int64_t kMaxSide = winlayer::kMaxPictureSide;
constexpr std::int64_t kMaxPixels = static_cast<std::int64_t>(winlayer::kMaxPicturePixels);

// The check runs on every change in the dialog: it walks no more run-length codes than a
// watermark's take, and says so of a file with more.
constexpr std::uint64_t kMostCodesWalked = std::uint64_t{4} << 20;

const unsigned char* Bytes(const std::string& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

std::string CutShort(const std::string& part, const char* ends, const bmp_file::Verdict& v) {
    return "its " + part + " " + ends + " at byte " + std::to_string(v.end) + ", the file has " +
           std::to_string(v.fileSize) + " bytes";
}

std::string CompressionName(std::uint32_t compression) {
    switch (compression) {
        case bmp_file::kJpeg:
            return "JPEG compression";
        case bmp_file::kPng:
            return "PNG compression";
        default:
            return "compression type " + std::to_string(compression);
    }
}

std::string TooManyPixels(const Headers& h) {
    const std::int64_t rows = h.height < 0 ? -h.height : h.height;
    return std::to_string(h.width) + " x " + std::to_string(rows) +
           " pixels; the plug-in is sure to load a picture of up to " + std::to_string(kMaxSide) +
           " pixels a side and " + std::to_string(kMaxPixels) + " pixels in all";
}

// What exactly the verdict found, for the parentheses of the warning.
std::string Detail(const bmp_file::Verdict& v) {
    const Headers& h = v.headers;
    const std::string bits = std::to_string(h.bitCount) + " bits a pixel";
    switch (v.reason) {
        case Reason::kNone:
            return "";
        case Reason::kEmpty:
            return "it is empty";
        case Reason::kNoSignature:
            return "it does not begin with \"BM\"";
        case Reason::kHeadersCut:
            return CutShort("headers", "end", v);
        case Reason::kMasksCut:
            return CutShort("bit-field masks", "end", v);
        case Reason::kRowsCut:
            return CutShort("pixels", "end", v);
        case Reason::kFirstCodeCut:
            return CutShort("first run-length code", "ends", v);
        case Reason::kCodesCut:
            return "its run-length codes do not end within its " + std::to_string(v.fileSize) +
                   " bytes";
        case Reason::kPixelsInFileHeader:
            return "pixels that start at byte " + std::to_string(h.pixelOffset) +
                   ", inside its file header";
        case Reason::kTopDownRunLength:
            return "run-length compression with top-down rows";
        case Reason::kInfoHeaderSize:
            return "an info header of " + std::to_string(h.size) +
                   " bytes (the plug-in reads those of 12, 40, 108 and 124)";
        case Reason::kNoArea:
            return "a size of " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                   " pixels";
        case Reason::kBitCount:
            return bits;
        case Reason::kRunLengthBitCount:
            return "run-length compression with " + bits;
        case Reason::kBitfieldsBitCount:
            return "bit fields with " + bits;
        case Reason::kCompression:
            return CompressionName(h.compression);
        case Reason::kTooManyPixels:
            return TooManyPixels(h);
        case Reason::kNoCodes:
            return "its header gives its run-length codes a length of 0 in biSizeImage";
        case Reason::kCodesLongerThanRead:
            return "its run-length codes run on past the first " + std::to_string(v.end) +
                   " bytes the check reads";
    }
    return "";
}

// The warning on the file's bytes, after the subject that names the picture.
std::string ContentWarning(const std::string& subject, const bmp_file::Verdict& verdict) {
    const std::string detail = " (" + Detail(verdict) + ")";
    const std::string none = ": the preview shows no picture";
    const std::string kindNotDrawn = "is a kind of BMP file that the plug-in does not draw";
    switch (verdict.kind) {
        case Kind::kDrawn:
            return "";
        case Kind::kBlackBox:
            return subject + "holds no pixels the plug-in reads" + detail +
                   ": the preview shows a black box";
        case Kind::kNotBmp:
            return subject + "is not a BMP file" + detail + none;
        case Kind::kUnsupported:
            return subject + kindNotDrawn + detail +
                   ": the preview shows no picture or a black box";
        case Kind::kTooLarge:
            return subject + "is too large" + detail + ": the preview may show no picture";
        case Kind::kCutShort:
            return subject + "is cut short" + detail + none;
        case Kind::kRefused:
            return subject + kindNotDrawn + detail + none;
        case Kind::kCodesUnread:
            return subject + "could not be checked whole" + detail +
                   ": the preview may show no picture";
    }
    return "";
}

// Whether the plug-in draws something of the picture: the picture itself, as far as the check can
// tell, or a black box in its place.
bool DrawsPicture(const PictureVerdict& verdict) {
    return verdict.file == FileKind::kRegular &&
           (verdict.content.kind == Kind::kDrawn || verdict.content.kind == Kind::kBlackBox);
}

}  // namespace

PictureVerdict CheckPicture(const std::string& path) {
    const FileHead file = ReadFileHead(path, bmp_file::kLongestHeaders);
    PictureVerdict verdict;
    verdict.file = file.kind;
    verdict.reason = file.reason;
    if (file.kind != FileKind::kRegular) return verdict;
    bmp_file::FileJudge judge(Bytes(file.bytes), file.bytes.size(), file.size, kMostCodesWalked);
    if (judge.WantsMore()) {
        verdict.file = ReadFileOn(
            path, file.bytes.size(),
            [&judge](const unsigned char* bytes, std::size_t count) {
                judge.Take(bytes, count);
                return judge.WantsMore();
            },
            &verdict.reason);
    }
    verdict.content = judge.Result();
    return verdict;
}

std::string PictureWarning(const std::string& path, const PictureVerdict& verdict) {
    const std::string subject = "the watermark picture \"" + Printable(path) + "\" ";
    const std::string none = ": the preview shows no picture";
    switch (verdict.file) {
        case FileKind::kMissing:
            return subject + "does not exist" + none;
        case FileKind::kNotRegular:
            return subject + "is not a regular file (a folder, a named pipe or a device)" + none;
        case FileKind::kUnreadable:
            return subject + "cannot be read (" + verdict.reason + ")" + none;
        case FileKind::kRegular:
            break;
    }
    return ContentWarning(subject, verdict.content);
}

std::string NotBitmapNameWarning(const std::string& naming) {
    return naming + " does not end in .bmp: the preview shows no picture";
}

std::string PictureOrSizeWarning(const std::string& path, const std::string& shownAs,
                                 const SettingPairs& pairs) {
    const PictureVerdict verdict = CheckPicture(path);
    const std::string size = DrawsPicture(verdict) ? SizeWarning(pairs) : "";
    return !size.empty() ? size : PictureWarning(shownAs, verdict);
}

namespace {

std::string AsSentence(std::string text) {
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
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

std::string PictureNote(const std::string& path, const std::string& shownAs,
                        const SettingPairs& pairs) {
    if (path.empty()) return "";
    return AsSentence(!bmp_file::NamesBitmapFile(path)
                          ? NotBitmapNameWarning("the picture name \"" + Printable(shownAs) + "\"")
                          : PictureOrSizeWarning(path, shownAs, pairs));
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
