#include "bmpfile/verdict.h"

#include <algorithm>

#include "winlayer/picture_limits.h"

namespace bmp_file {

namespace {

using Kind = Verdict::Kind;
using Reason = Verdict::Reason;

// The layer's reader's limits; the Windows loader's lie near them for a 32-bit process.
constexpr std::int64_t kMaxSide = winlayer::kMaxPictureSide;
constexpr std::int64_t kMaxPixels = static_cast<std::int64_t>(winlayer::kMaxPicturePixels);

// The two bytes of the shortest run-length code.
constexpr std::uint64_t kCodeBytes = 2;

Verdict Of(Kind kind, Reason reason, const Headers& h, std::uint64_t size, std::uint64_t end = 0) {
    Verdict verdict;
    verdict.kind = kind;
    verdict.reason = reason;
    verdict.headers = h;
    verdict.end = end;
    verdict.fileSize = size;
    return verdict;
}

// The bit count and compression that the readers decode, or why not.
std::optional<Reason> UnsupportedEncoding(const Headers& h) {
    switch (h.compression) {
        case kRgb: {
            const std::uint32_t b = h.bitCount;
            if (b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32) return std::nullopt;
            return Reason::kBitCount;
        }
        case kRle8:
        case kRle4:
            if (h.bitCount == (h.compression == kRle8 ? 8u : 4u)) return std::nullopt;
            return Reason::kRunLengthBitCount;
        case kBitfields:
            if (h.bitCount == 16 || h.bitCount == 32) return std::nullopt;
            return Reason::kBitfieldsBitCount;
        default:
            return Reason::kCompression;
    }
}

// What the loader makes of a file whose headers it may be given whole, with its pixel data.
Verdict LoaderVerdict(const Headers& h, std::uint64_t size) {
    if (h.width <= 0 || h.height == 0) return Of(Kind::kUnsupported, Reason::kNoArea, h, size);
    if (const std::optional<Reason> encoding = UnsupportedEncoding(h)) {
        return Of(Kind::kUnsupported, *encoding, h, size);
    }
    const std::int64_t rows = h.height < 0 ? -h.height : h.height;
    if (h.width > kMaxSide || rows > kMaxSide || h.width * rows > kMaxPixels) {
        return Of(Kind::kTooLarge, Reason::kTooManyPixels, h, size);
    }
    // The loaders read no code past the header's length: with 0, none, and every pixel stays
    // black.
    if (IsRunLength(h) && h.imageSize == 0) return Of(Kind::kBlackBox, Reason::kNoCodes, h, size);
    return Of(Kind::kDrawn, Reason::kNone, h, size);
}

// The verdict on the pixel data of a file whose headers it holds whole: a refusal, or the
// loader's verdict. `walk` is set where that verdict holds only if the run-length codes end
// inside the file.
Verdict JudgePixelData(const Headers& h, std::uint64_t size, bool* walk) {
    if (h.compression == kBitfields && h.size == kInfoHeader &&
        size < kFileHeader + kInfoHeader + kMasks) {
        return Of(Kind::kCutShort, Reason::kMasksCut, h, size, kFileHeader + kInfoHeader + kMasks);
    }
    if (IsRunLength(h)) {
        const RunLengthData data = RunLengthDataOf(h);
        // Wine's loaders make a black bitmap of top-down run-length data, which the format does
        // not allow, while Windows' own loader is reported to make none of any top-down file:
        // refused, every build draws the sheet without it.
        if (data.topDown) return Of(Kind::kRefused, Reason::kTopDownRunLength, h, size);
        if (size < data.offset + kCodeBytes) {
            return Of(Kind::kCutShort, Reason::kFirstCodeCut, h, size, data.offset + kCodeBytes);
        }
        // Where all the header's length of codes lies in the file, the loaders read inside it
        // whatever the codes say; else only where the codes end before the file does.
        *walk = !CodesLengthInsideFile(data, size);
    } else if (const std::optional<std::uint64_t> end = PixelDataEnd(h); end && size < *end) {
        return Of(Kind::kCutShort, Reason::kRowsCut, h, size, *end);
    }
    return LoaderVerdict(h, size);
}

// The verdict from the file's first bytes. Refusals come first, so that the verdict names the
// reason the plug-in keeps a file from the loader whenever it does.
Verdict JudgeHead(const unsigned char* head, std::size_t headSize, std::uint64_t size, bool* walk) {
    Headers h;
    if (size == 0) return Of(Kind::kNotBmp, Reason::kEmpty, h, size);
    if (headSize < 2 || head[0] != 'B' || head[1] != 'M') {
        return Of(Kind::kNotBmp, Reason::kNoSignature, h, size);
    }
    // The loader reads past the end of a file that ends inside its own headers as of one whose
    // pixels are missing (under Wine it draws what it finds there).
    if (size < kFileHeader + 4) {
        return Of(Kind::kCutShort, Reason::kHeadersCut, h, size, kFileHeader + 4);
    }
    h.pixelOffset = ReadU32(head + 10);
    // Pixels inside the file header: the Windows loaders differ on such a file (one reads the
    // header's bytes as pixels, another faults).
    if (h.pixelOffset > 0 && h.pixelOffset < kFileHeader) {
        return Of(Kind::kRefused, Reason::kPixelsInFileHeader, h, size);
    }
    h.size = ReadU32(head + kFileHeader);
    if (!KnownInfoHeader(h.size)) return Of(Kind::kUnsupported, Reason::kInfoHeaderSize, h, size);
    if (size < kFileHeader + h.size) {
        return Of(Kind::kCutShort, Reason::kHeadersCut, h, size, kFileHeader + h.size);
    }
    ReadInfoHeader(head, &h);
    return JudgePixelData(h, size, walk);
}

}  // namespace

bool FitForLoader(const Verdict& verdict) {
    switch (verdict.kind) {
        case Kind::kDrawn:
        case Kind::kBlackBox:
        case Kind::kNotBmp:
        case Kind::kUnsupported:
        case Kind::kTooLarge:
            return true;
        case Kind::kCutShort:
        case Kind::kRefused:
        case Kind::kCodesUnread:
            return false;
    }
    return false;
}

FileJudge::FileJudge(const unsigned char* head, std::size_t headSize, std::uint64_t fileSize,
                     std::uint64_t mostCodes)
    : nextAt_(headSize), mostCodes_(mostCodes) {
    // A head shorter than the file's size promises: the file ended there.
    const std::uint64_t size =
        headSize < std::min<std::uint64_t>(kLongestHeaders, fileSize) ? headSize : fileSize;
    bool walk = false;
    verdict_ = JudgeHead(head, headSize, size, &walk);
    if (!walk) return;
    const RunLengthData data = RunLengthDataOf(verdict_.headers);
    walk_.emplace(data);
    codesAt_ = data.offset;
    Walk(head, 0, headSize);
}

bool FileJudge::WantsMore() const {
    return walk_.has_value() && walk_->WantsMore() && walked_ < mostCodes_;
}

void FileJudge::Take(const unsigned char* bytes, std::size_t count) {
    Walk(bytes, nextAt_, count);
    nextAt_ += count;
}

// Feeds the walk the codes among the `count` bytes that lie at `at` in the file, as many as it
// may read.
void FileJudge::Walk(const unsigned char* bytes, std::uint64_t at, std::size_t count) {
    if (!WantsMore() || at + count <= codesAt_) return;
    const std::uint64_t skip = at < codesAt_ ? codesAt_ - at : 0;
    const std::uint64_t codes = std::min<std::uint64_t>(count - skip, mostCodes_ - walked_);
    walk_->Feed(bytes + skip, static_cast<std::size_t>(codes));
    walked_ += codes;
}

Verdict FileJudge::Result() const {
    if (!walk_ || walk_->Ended()) return verdict_;
    Verdict unfinished = verdict_;
    if (walk_->WantsMore() && walked_ >= mostCodes_) {
        unfinished.kind = Kind::kCodesUnread;
        unfinished.reason = Reason::kCodesLongerThanRead;
        unfinished.end = walked_;
    } else {
        unfinished.kind = Kind::kCutShort;
        unfinished.reason = Reason::kCodesCut;
    }
    return unfinished;
}

}  // namespace bmp_file
