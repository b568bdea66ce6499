// Where a BMP file's headers place its parts, read from the file's first bytes: the one account
// of the layout that the plug-in (before it lets the system's loader read a file) and the host's
// picture check share. Pure arithmetic on bytes: no file is read here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace bmp_layout {

// Enough for the file header, the largest info header and the bit-field masks after a 40-byte one.
constexpr std::size_t kHeadBytes = 14 + 124 + 12;
constexpr std::uint32_t kFileHeader = 14;
constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kV4Header = 108;
constexpr std::uint32_t kV5Header = 124;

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

// Where the pixels start: at the offset the file header gives, else after the colour table.
std::uint64_t PixelDataOffset(const Headers& h);

// Where the pixel data the headers describe ends, for the encodings whose data length follows
// from them (uncompressed and bit fields); nothing for run-length data, whose length is what the
// header says of it. Past any file's end (the maximum) where the product would overflow.
std::optional<std::uint64_t> PixelDataEnd(const Headers& h);

// Whether a file of `fileSize` bytes that begins with `head` (its first min(kHeadBytes, size)
// bytes) describes pixel data outside itself: uncompressed or bit-field rows past its last byte,
// bit-field masks past it, or run-length data whose first code is not in it. Files whose headers
// cannot be read this far are not judged here: the loader refuses those itself.
bool PixelDataOutsideFile(const unsigned char* head, std::size_t headSize, std::uint64_t fileSize);

// Whether a file of `fileSize` bytes that begins with "BM" (`head` as above) ends inside its own
// headers: before the info header's size, or before the end of an info header of a size the
// readers know. The system's loader reads past the end of such a file as of one whose pixels are
// missing (under Wine it draws what it finds there).
bool HeadersOutsideFile(const unsigned char* head, std::size_t headSize, std::uint64_t fileSize);

// Whether the file header at the start of `head` places the pixels inside itself (an offset of 1
// to 13): the Windows loaders differ on such a file (one reads the header's bytes as pixels,
// another faults), so none is ever given one.
bool PixelsInsideFileHeader(const unsigned char* head, std::size_t headSize);

// Where a run-length file's codes start, how long its header says they are and what they code,
// or nothing for another file (or one whose headers cannot be read this far).
struct RunLengthData {
    std::uint64_t offset = 0;
    bool fourBits = false;
    std::int64_t rows = 0;
    // biSizeImage: the Windows loaders read no code past it, and with 0 they read none.
    std::uint64_t length = 0;
    bool topDown = false;  // a negative height, which run-length data must not have
};
std::optional<RunLengthData> FindRunLengthData(const unsigned char* head, std::size_t headSize);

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

}  // namespace bmp_layout
