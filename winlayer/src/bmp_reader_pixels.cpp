// The reader's pixel stage: uncompressed rows of every supported depth, and RLE4/RLE8, from a
// window of the file's bytes (one band of rows at a time; run-length data whole). Both write every
// pixel: the holes of run-length pictures become black (0x00000000), as in the Windows loader.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "bmp_reader_internal.h"
#include "fault_seam.h"

namespace winlayer {
namespace bmp {

namespace {

std::uint32_t Lookup(const Context& context, std::uint32_t index) {
    return index < context.palette.size() ? context.palette[index] : 0;  // past the table: black
}

// A channel value widened (or narrowed) to 8 bits: narrow channels are shifted up and their top
// bits repeated once below (5 bits 0x1f -> 0xff, 1 bit -> 0xc0), wide ones truncated; this is
// what the Windows loader produces, measured for every width.
std::uint32_t Expand(const Channel& channel, std::uint32_t pixel) {
    if (channel.bits == 0) return 0;
    const std::uint32_t value = (pixel & channel.mask) >> channel.shift;
    if (channel.bits >= 8) return value >> (channel.bits - 8);
    const std::uint32_t up = value << (8 - channel.bits);
    return up | (up >> channel.bits);
}

// One row's pixels from its bytes, all of them present (a row the file cuts short is padded with
// zeros first): every uncompressed encoding but 24 bpp is decoded here and nowhere else, in plain
// loops the compiler can make fast.
void DecodeRow(const Context& context, const std::uint8_t* in, std::uint32_t* __restrict out) {
    const std::int32_t width = context.width;
    const std::vector<std::uint32_t>& colours = context.indexColours;
    switch (context.encoding) {
        case Encoding::kCopy32:
            // The file's words are the pixels as they lie: both targets are little-endian.
            std::memcpy(out, in, static_cast<std::size_t>(width) * sizeof(*out));
            return;
        case Encoding::kIndexed: {
            if (context.bitCount == 8) {
                for (std::int32_t x = 0; x < width; ++x) out[x] = colours[in[x]];
                return;
            }
            const unsigned bits = static_cast<unsigned>(context.bitCount);
            const unsigned mask = (1u << bits) - 1;
            for (std::int32_t x = 0; x < width; ++x) {
                const std::uint64_t bit = static_cast<std::uint64_t>(x) * bits;
                out[x] = colours[(in[bit / 8] >> (8 - bits - bit % 8)) & mask];
            }
            return;
        }
        case Encoding::kBitfields: {
            const int bytes = context.bitCount / 8;
            for (std::int32_t x = 0; x < width; ++x, in += bytes) {
                std::uint32_t pixel =
                    static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8;
                if (bytes == 4) {
                    pixel |= static_cast<std::uint32_t>(in[2]) << 16 |
                             static_cast<std::uint32_t>(in[3]) << 24;
                }
                out[x] = Expand(context.channels[0], pixel) << 16 |
                         Expand(context.channels[1], pixel) << 8 |
                         Expand(context.channels[2], pixel);
            }
            return;
        }
        case Encoding::kRgb24:  // in bands, by DecodeRowsInPlace
        case Encoding::kRle8:
        case Encoding::kRle4:  // never row by row
            return;
    }
}

// Rows whose bytes are all present: row r's bytes at in + r * stride, its pixels at
// out + r * step. 24 bpp bands go to their kernel in one call: a call per row would cost a good
// part of decoding a narrow picture.
void DecodeRowsInPlace(const Context& context, const std::uint8_t* in, std::uint64_t stride,
                       std::uint32_t* out, std::ptrdiff_t step, std::int32_t rows) {
    if (context.encoding == Encoding::kRgb24) {
        context.expandRgb24(in, stride, out, step, context.width, rows);
        return;
    }
    for (std::int32_t r = 0; r < rows; ++r) DecodeRow(context, in + r * stride, out + r * step);
}

// `count` pixels first, second, first, second, ...: four pixels a store, the last store overlapping
// the one before it instead of a loop of single pixels, so that every length takes the same few
// steps. Runs are most of a typical run-length picture, and their lengths vary from one to the
// next.
void FillAlternating(std::uint32_t* out, std::int32_t count, std::uint32_t first,
                     std::uint32_t second) {
    if (count < 4) {
        for (std::int32_t i = 0; i < count; ++i) out[i] = i % 2 == 0 ? first : second;
        return;
    }
    const std::uint32_t quad[4] = {first, second, first, second};
    std::int32_t i = 0;
    for (; i + 4 <= count; i += 4) std::memcpy(out + i, quad, sizeof(quad));
    if (i == count) return;
    // The last four pixels start at an odd index when count is odd.
    const std::uint32_t last[4] = {count % 2 == 0 ? first : second, count % 2 == 0 ? second : first,
                                   count % 2 == 0 ? first : second,
                                   count % 2 == 0 ? second : first};
    std::memcpy(out + count - 4, last, sizeof(last));
}

// Run-length data: a cursor walks the bitmap from the bottom-left corner; anything it skips or
// never reaches stays black, runs beyond a row's end are dropped, and the end of the data or of
// the bitmap ends the picture. Runs and literals show only once an end of line, a move or the end
// of the bitmap follows them, as in the Windows loader: those the data ends after are black. The
// cursor only ever moves forward through the rows as the file stores them, so the pixels it skips
// are blackened as it passes them (and those it never reached, or that never showed, at the end)
// instead of clearing the whole picture first: every pixel is written once, or twice if it was
// never shown.
class RleCursor {
  public:
    RleCursor(const Context& context, Surface& surface)
        : context_(context), surface_(surface), colours_(context.indexColours.data()) {
        FindRow();
    }
    bool Done() const { return row_ >= context_.height; }
    // `count` pixels alternating between two indices (one index twice for a run of RLE8).
    void PutRun(unsigned count, std::uint32_t first, std::uint32_t second) {
        const std::int32_t kept = Take(count);
        if (kept == 0) return;
        FillAlternating(Here(), kept, colours_[first], colours_[second]);
        x_ += kept;
    }
    // `count` indices, one a byte (RLE8) or a nibble, high one first (RLE4).
    void PutLiterals(const std::uint8_t* indices, unsigned count, bool four) {
        const std::int32_t kept = Take(count);
        std::uint32_t* out = Here();
        if (four) {
            for (std::int32_t i = 0; i < kept; ++i) {
                const unsigned byte = indices[i / 2];
                out[i] = colours_[i % 2 == 0 ? byte >> 4 : byte & 0xfu];
            }
        } else {
            for (std::int32_t i = 0; i < kept; ++i) out[i] = colours_[indices[i]];
        }
        x_ += kept;
    }
    // Shows the runs and literals since the row began or the cursor last moved.
    void Show() { shown_ = x_; }
    void EndOfLine() {
        BlackenToRowEnd();
        x_ = 0;
        shown_ = 0;
        ++row_;
        FindRow();
    }
    void Move(unsigned dx, unsigned dy) {
        const std::int64_t x = std::min<std::int64_t>(x_ + dx, context_.width);
        if (dy == 0) {
            Blacken(x_, x);
        } else {
            BlackenToRowEnd();
            const std::int64_t row = row_ + dy;
            for (++row_; row_ < row && !Done(); ++row_) {
                FindRow();
                Blacken(0, context_.width);
            }
            row_ = row;
            FindRow();
            x_ = 0;
            Blacken(0, x);
        }
        x_ = x;
        shown_ = x;
    }
    // Blackens what the codes never reached, and what they drew but never showed.
    void Finish() {
        x_ = shown_;
        while (!Done()) EndOfLine();
    }

  private:
    // How many of `count` pixels from the cursor on fall inside the row.
    std::int32_t Take(unsigned count) const {
        return static_cast<std::int32_t>(std::min<std::int64_t>(count, context_.width - x_));
    }
    std::uint32_t* Here() { return rowPixels_ + x_; }
    // The current row's pixels, found once a row.
    void FindRow() {
        rowPixels_ =
            Done() ? nullptr : surface_.Row(static_cast<std::int32_t>(context_.height - 1 - row_));
    }
    void Blacken(std::int64_t from, std::int64_t to) {
        if (Done() || from >= to) return;
        std::fill(rowPixels_ + from, rowPixels_ + to, 0u);
    }
    void BlackenToRowEnd() { Blacken(x_, context_.width); }

    const Context& context_;
    Surface& surface_;
    const std::uint32_t* colours_;  // every index the bit count can name
    std::uint32_t* rowPixels_ = nullptr;
    std::int64_t x_ = 0;      // at most the width: pixels past a row's end are dropped
    std::int64_t shown_ = 0;  // the row's pixels left of it show whatever the codes do next
    std::int64_t row_ = 0;    // counted from the bottom
};

}  // namespace

void DecodeRows(const Context& context, const ByteView& window, std::int32_t first,
                std::int32_t end, Surface& surface) {
    assert(0 <= first && first <= end && end <= context.height);
    const std::uint64_t used =
        (static_cast<std::uint64_t>(context.width) * context.bitCount + 7) / 8;
    const std::uint64_t stride = RowStride(context);
    const auto rowStart = [&context, stride](std::int32_t row) {
        return context.dataOffset + static_cast<std::uint64_t>(row) * stride;
    };
    // Rows in the file run bottom row first unless the height was negative.
    const auto outRow = [&context, &surface](std::int32_t row) {
        return surface.Row(context.topDown ? row : context.height - 1 - row);
    };
    // A window ends only where the file does, so the rows that lie wholly in it come first.
    const std::uint64_t held = window.BytesFrom(rowStart(first));
    const std::uint64_t wholeRows = held >= used ? (held - used) / stride + 1 : 0;
    const std::int32_t whole =
        first + static_cast<std::int32_t>(std::min<std::uint64_t>(wholeRows, end - first));
    if (whole > first) {
        const std::ptrdiff_t step = whole - first > 1 ? outRow(first + 1) - outRow(first) : 0;
        DecodeRowsInPlace(context, window.At(rowStart(first)), stride, outRow(first), step,
                          whole - first);
    }
    if (whole == end) return;
    // The rows the file ends in: what the file has of each, then zeros (past the end of the file
    // every byte reads as 0, which is index 0's colour, not black), decoded as any row.
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(stride));
    std::int32_t row = whole;
    for (; row < end; ++row) {
        const auto held = static_cast<std::size_t>(std::min(window.BytesFrom(rowStart(row)), used));
        if (held == 0) break;
        std::copy_n(window.At(rowStart(row)), held, padded.begin());
        std::fill(padded.begin() + static_cast<std::ptrdiff_t>(held), padded.end(), 0);
        DecodeRowsInPlace(context, padded.data(), stride, outRow(row), 0, 1);
    }
    if (row == end) return;
    // The rows after the file's end are all zeros, so all alike: the first is decoded and the rest
    // copied from it. A short file's header may name tens of millions of such pixels.
    std::fill(padded.begin(), padded.end(), 0);
    const std::uint32_t* const zeroRow = outRow(row);
    DecodeRowsInPlace(context, padded.data(), stride, outRow(row), 0, 1);
    for (++row; row < end; ++row) std::copy_n(zeroRow, context.width, outRow(row));
}

// The codes are the header's image size of bytes from the data's offset, as the Windows loader
// reads them: a code that does not fit in them is not read (with a size of 0, none is). Past the
// end of the file, within that size, every byte reads as 0, as the loader reads it there: the code
// the file ends in is completed with zeros (a run's index, a move's steps, a literal's missing
// indices are 0), and all that can follow is ends of lines, which draw nothing but show that code.
void DecodeRle(const Context& context, const ByteView& window, Surface& surface) {
    const bool four = context.encoding == Encoding::kRle4;
    const std::uint64_t size = context.imageSize;
    const std::uint64_t held = std::min<std::uint64_t>(window.BytesFrom(context.dataOffset), size);
    const std::uint8_t* const data = held > 0 ? window.At(context.dataOffset) : nullptr;
    const auto byte = [data, held](std::uint64_t at) -> unsigned {
        return at < held ? data[at] : 0u;
    };
    RleCursor cursor(context, surface);
    std::uint64_t at = 0;
    while (!cursor.Done() && at + 2 <= size) {
        if (at >= held) {  // nothing but zeros to the end: one end of line is all that matters
            cursor.EndOfLine();
            break;
        }
        const unsigned count = byte(at), value = byte(at + 1);
        at += 2;
        if (count > 0) {  // a run of one index (RLE4: two alternating indices)
            cursor.PutRun(count, four ? value >> 4 : value, four ? value & 0xfu : value);
        } else if (value == 0) {
            cursor.EndOfLine();
        } else if (value == 1) {
            cursor.Show();
            break;  // end of bitmap
        } else if (value == 2) {
            cursor.Show();  // even when the steps themselves are cut off
            if (at + 2 > size) break;
            cursor.Move(byte(at), byte(at + 1));
            at += 2;
        } else {  // `value` literal indices, padded to a 16-bit boundary
            const std::uint64_t bytes = four ? (value + 1) / 2 : value;
            if (at + bytes > size) break;  // it could never show
            if (at + bytes <= held) {
                cursor.PutLiterals(data + at, value, four);
            } else {
                std::uint8_t completed[255] = {};
                for (std::uint64_t i = 0; at + i < held; ++i) completed[i] = data[at + i];
                cursor.PutLiterals(completed, value, four);
            }
            at += (bytes + 1) / 2 * 2;
        }
    }
    cursor.Finish();
}

std::uint64_t RowStride(const Context& context) {
    // Rows are padded to whole DWORDs; width and bit count are bounded, so no overflow here.
    return (static_cast<std::uint64_t>(context.width) * context.bitCount + 31) / 32 * 4;
}

bool IsRunLength(const Context& context) {
    return context.encoding == Encoding::kRle8 || context.encoding == Encoding::kRle4;
}

bool StartPixels(Context& context, Surface& surface) {
    std::uint64_t pixels = 0;
    if (!CheckedProduct(static_cast<std::uint64_t>(context.width),
                        static_cast<std::uint64_t>(context.height), kMaxPicturePixels, &pixels)) {
        return Refuse(context, "more pixels than the size limit");
    }
    surface.width = context.width;
    surface.height = context.height;
    surface.bitsPerPixel = context.monochrome ? 1 : 32;
    // Run-length codes run through the rows as the file stores them, bottom row first; stored
    // so, they are written front to back in memory, which the processor's stores keep up with
    // (about twice as fast as going back a row at a time). Uncompressed rows are decoded a band
    // at a time in either order.
    surface.bottomUp = IsRunLength(context);
    // Every pixel is written once by the decoding, the holes of run-length pictures included.
    FailAllocationIfAsked();
    surface.pixels.resize(static_cast<std::size_t>(pixels));
    context.expandRgb24 = ChooseRgb24Rows();
    if (context.encoding == Encoding::kIndexed || IsRunLength(context)) {
        // Indices past the table are black; a monochrome result keeps the index itself.
        context.indexColours.resize(std::size_t{1} << context.bitCount);
        for (std::uint32_t i = 0; i < context.indexColours.size(); ++i) {
            context.indexColours[i] = context.monochrome ? i : Lookup(context, i);
        }
    }
    return true;
}

}  // namespace bmp
}  // namespace winlayer
