#include "bmpfile/layout.h"

#include <algorithm>
#include <limits>

namespace bmp_file {

std::uint32_t ReadU16(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8;
}

std::uint32_t ReadU32(const unsigned char* bytes) {
    return ReadU16(bytes) | ReadU16(bytes + 2) << 16;
}

bool KnownInfoHeader(std::uint32_t size) {
    return size == kCoreHeader || size == kInfoHeader || size == kV4Header || size == kV5Header;
}

void ReadInfoHeader(const unsigned char* head, Headers* h) {
    const unsigned char* info = head + kFileHeader;
    if (h->size == kCoreHeader) {
        h->width = ReadU16(info + 4);
        h->height = ReadU16(info + 6);
        h->bitCount = ReadU16(info + 10);
        return;
    }
    h->width = static_cast<std::int32_t>(ReadU32(info + 4));
    h->height = static_cast<std::int32_t>(ReadU32(info + 8));
    h->bitCount = ReadU16(info + 14);
    h->compression = ReadU32(info + 16);
    h->imageSize = ReadU32(info + 20);
    h->colorsUsed = ReadU32(info + 32);
}

std::uint64_t PixelDataOffset(const Headers& h) {
    // An offset of 14, the info header's first byte, where no pixels can start, means the pixels
    // right after the colour table, as the Windows loaders and the layer read it; so does 0.
    if (h.pixelOffset != 0 && h.pixelOffset != kFileHeader) return h.pixelOffset;
    std::uint64_t tableAt = kFileHeader + h.size;
    if (h.compression == kBitfields && h.size == kInfoHeader) tableAt += kMasks;
    const bool indexed = h.bitCount <= 8;
    const std::uint64_t full = indexed ? std::uint64_t{1} << h.bitCount : 0;
    const std::uint64_t entries =
        indexed && (h.colorsUsed == 0 || h.colorsUsed >= full) ? full : h.colorsUsed;
    return tableAt + entries * (h.size == kCoreHeader ? 3 : 4);
}

std::optional<std::uint64_t> PixelDataEnd(const Headers& h) {
    if (h.compression != kRgb && h.compression != kBitfields) return std::nullopt;
    const std::uint64_t width = h.width < 0 ? 0 : static_cast<std::uint64_t>(h.width);
    const std::uint64_t rows = static_cast<std::uint64_t>(h.height < 0 ? -h.height : h.height);
    // At most 2^31 pixels of 2^16 bits a row: the row's bytes fit; their product with the rows
    // may not.
    const std::uint64_t rowBytes = (width * h.bitCount + 31) / 32 * 4;
    const std::uint64_t start = PixelDataOffset(h);
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
    if (rowBytes != 0 && rows > (kMost - start) / rowBytes) return kMost;
    return start + rowBytes * rows;
}

bool IsRunLength(const Headers& h) { return h.compression == kRle8 || h.compression == kRle4; }

RunLengthData RunLengthDataOf(const Headers& h) {
    RunLengthData data;
    data.offset = PixelDataOffset(h);
    data.fourBits = h.compression == kRle4;
    data.rows = h.height < 0 ? -h.height : h.height;
    data.length = h.imageSize;
    data.topDown = h.height < 0;
    return data;
}

bool CodesLengthInsideFile(const RunLengthData& data, std::uint64_t fileSize) {
    return data.offset <= fileSize && data.length <= fileSize - data.offset;
}

void RunLengthWalk::Feed(const unsigned char* bytes, std::size_t count) {
    const auto codes = static_cast<std::size_t>(std::min<std::uint64_t>(count, lengthLeft_));
    lengthLeft_ -= codes;
    for (std::size_t i = 0; i < codes && state_ != State::kEnded; ++i) {
        if (state_ == State::kLiteral) {
            // The literal's indices, padded to a 16-bit boundary, are skipped whole.
            const std::uint64_t skip = std::min<std::uint64_t>(literalLeft_, codes - i);
            literalLeft_ -= skip;
            i += static_cast<std::size_t>(skip) - 1;
            if (literalLeft_ == 0) state_ = State::kCount;
            continue;
        }
        Take(bytes[i]);
    }
}

void RunLengthWalk::NextRows(std::int64_t rows) {
    row_ += rows;
    state_ = row_ >= rows_ ? State::kEnded : State::kCount;
}

void RunLengthWalk::Take(unsigned byte) {
    switch (state_) {
        case State::kCount:
            count_ = byte;
            state_ = State::kValue;
            return;
        case State::kValue:
            if (count_ > 0) {
                state_ = State::kCount;  // a run
            } else if (byte == 0) {
                NextRows(1);  // end of line
            } else if (byte == 1) {
                state_ = State::kEnded;  // end of bitmap
            } else if (byte == 2) {
                state_ = State::kMoveRight;
            } else {
                const std::uint64_t bytes = fourBits_ ? (byte + 1) / 2 : byte;
                literalLeft_ = (bytes + 1) / 2 * 2;
                state_ = State::kLiteral;
            }
            return;
        case State::kMoveRight:
            state_ = State::kMoveDown;
            return;
        case State::kMoveDown:
            NextRows(byte);
            return;
        case State::kLiteral:
        case State::kEnded:
            return;
    }
}

}  // namespace bmp_file
