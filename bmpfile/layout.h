// Where a BMP file's headers place its parts, read from the file's first bytes, and how far its
// run-length codes go: the one account of the layout under the verdict on a file (verdict.h).
// Pure arithmetic on bytes: no file is read here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace bmp_file {

// The most bytes a file's headers take: the file header, the longest info header and room for
// the bit-field masks after a 40-byte one. The verdict reads no byte of a file's start past them.
constexpr std::size_t kLongestHeaders = 14 + 124 + 12;
constexpr std::uint32_t kFileHeader = 14;
constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kV4Header = 108;
constexpr std::uint32_t kV5Header = 124;
// The three masks that follow a 40-byte info header with bit fields.
constexpr std::uint32_t kMasks = 12;

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitfields = 3,
    kJpeg = 4,
    kPng = 5,
};

struct Headers {
    std::uint32_t pixelOffset = 0;  // bfOffBits: 0 for "after the colour table"
    std::uint32_t size = 0;         // of the info header
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative for top-down rows
    std::uint32_t bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t imageSize = 0;  // biSizeImage: for run-length data, the length of its codes
};

std::uint32_t ReadU16(const unsigned char* bytes);
std::uint32_t ReadU32(const unsigned char* bytes);

// Whether the info header's size is one the readers take: core, info, V4 or V5.
bool KnownInfoHeader(std::uint32_t size);

// The fields of the info header that starts at byte 14; `head` must hold 14 + `size` bytes of a
// known info header, whose size `h->pixelOffset` and `h->size` already give.
void ReadInfoHeader(const unsigned char* head, Headers* h);

bool IsRunLength(const Headers& h);

// Where the pixels start: at the offset the file header gives, after the colour table for an
// offset of 0 or 14 (the info header's first byte), as the loaders read them.
std::uint64_t PixelDataOffset(const Headers& h);

// Where the pixel data the headers describe ends, for the encodings whose data length follows
// from them (uncompressed and bit fields); nothing for run-length data, whose length is what the
// header says of it. Past any file's end (the maximum) where the product would overflow.
std::optional<std::uint64_t> PixelDataEnd(const Headers& h);

// Where a run-length file's codes start, how long its header says they are and what they code.
struct RunLengthData {
    std::uint64_t offset = 0;
    bool fourBits = false;
    std::int64_t rows = 0;
    // biSizeImage: the Windows loaders read no code past it, and with 0 they read none.
    std::uint64_t length = 0;
    bool topDown = false;  // a negative height, which run-length data must not have
};
RunLengthData RunLengthDataOf(const Headers& h);

// Whether all the header's length of codes lies inside a file of `fileSize` bytes: a loader then
// reads inside it whatever the codes say.
bool CodesLengthInsideFile(const RunLengthData& data, std::uint64_t fileSize);

// Run-length codes walked as a loader decodes them, fed the data piece by piece: whether they
// reach their end (the end-of-bitmap code, or ends of lines and moves past the last row) within
// what was fed and within the header's length of them (bytes fed past that length are no codes).
// A file cut short shows only so: where the header's length runs past the file's end, a loader
// goes on reading past it until the codes end, through whatever memory lies there.
class RunLengthWalk {
  public:
    explicit RunLengthWalk(const RunLengthData& data)
        : fourBits_(data.fourBits), rows_(data.rows), lengthLeft_(data.length) {}
    // Takes the next bytes of the codes.
    void Feed(const unsigned char* bytes, std::size_t count);
    bool Ended() const { return state_ == State::kEnded; }
    // Whether more bytes could still end the walk: it has not ended, and the header's length of
    // codes is not used up.
    bool WantsMore() const { return !Ended() && lengthLeft_ > 0; }

  private:
    enum class State { kCount, kValue, kMoveRight, kMoveDown, kLiteral, kEnded };
    void Take(unsigned byte);
    void NextRows(std::int64_t rows);
    bool fourBits_;
    std::int64_t rows_;
    std::uint64_t lengthLeft_;
    std::int64_t row_ = 0;
    State state_ = State::kCount;
    unsigned count_ = 0;
    std::uint64_t literalLeft_ = 0;
};

}  // namespace bmp_file
