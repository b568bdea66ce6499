// The verdict on a BMP file, from its bytes: whether the plug-in lets the system's loader read it,
// and what the loader then makes of it, with the reason. The plug-in keeps from the loader every
// file it refuses here (before LoadImageW); the hosts word the same verdict to their users, so
// that what they say is what the plug-in does. Bytes only: the caller reads the file and feeds
// them in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "bmpfile/layout.h"

namespace bmp_file {

struct Verdict {
    enum class Kind {
        // Handed to the loader:
        kDrawn,        // it draws the picture, as far as the headers tell
        kBlackBox,     // it draws a black box of the picture's size
        kNotBmp,       // it refuses the file
        kUnsupported,  // a kind it does not draw: the layer's reader refuses it, the Windows
                       // loaders make nothing or a black box of it
        kTooLarge,     // more pixels than every loader is sure to take
        // Kept from the loader, so that the sheet is drawn without the picture:
        kCutShort,     // the file ends before its headers or pixels do
        kRefused,      // a kind the loaders would draw differently
        kCodesUnread,  // its codes run on past what the caller let the walk read
    };
    enum class Reason {
        kNone,
        kEmpty,                // kNotBmp
        kNoSignature,          // kNotBmp: it does not begin with "BM"
        kHeadersCut,           // kCutShort, at `end`
        kMasksCut,             // kCutShort: the bit-field masks after a 40-byte header, at `end`
        kRowsCut,              // kCutShort: uncompressed or bit-field rows, at `end`
        kFirstCodeCut,         // kCutShort: not even one run-length code, which ends at `end`
        kCodesCut,             // kCutShort: the codes do not end inside the file
        kPixelsInFileHeader,   // kRefused: bfOffBits of 1 to 13
        kTopDownRunLength,     // kRefused
        kInfoHeaderSize,       // kUnsupported: no size the readers know
        kNoArea,               // kUnsupported: a width not above 0 or a height of 0
        kBitCount,             // kUnsupported: uncompressed
        kRunLengthBitCount,    // kUnsupported: not 8 for RLE8, 4 for RLE4
        kBitfieldsBitCount,    // kUnsupported: not 16 or 32
        kCompression,          // kUnsupported: one the readers do not decode
        kTooManyPixels,        // kTooLarge
        kNoCodes,              // kBlackBox: the header gives the run-length codes no length
        kCodesLongerThanRead,  // kCodesUnread, after `end` bytes of codes
    };
    Kind kind = Kind::kDrawn;
    Reason reason = Reason::kNone;
    Headers headers;             // as far as they were read
    std::uint64_t end = 0;       // for a part cut short, the byte it ends at; see Reason
    std::uint64_t fileSize = 0;  // as far as the file was found to go
};

// Whether the plug-in lets the system's loader read the file: it holds its headers whole and the
// pixel data they describe, after them. The system's loader reads such data past the end of a
// file that was cut short (one still being copied, say), and one loader faults doing so, leaving
// behind the objects it had made; of some other files the loaders would make different pictures
// on different builds. Such files are kept from the loader on every target.
bool FitForLoader(const Verdict& verdict);

// Judges a file of `fileSize` bytes from its first bytes, `head`: min(kLongestHeaders, fileSize)
// of them, fewer only where the file ended sooner than its size said (it shrank while it was
// read), which the judgement takes for its end. Where the verdict turns on whether run-length
// codes end inside the file (the header's length of them runs past its end), it wants the bytes
// after the head too: while WantsMore(), the caller feeds it the file's next bytes with Take(),
// and stops at the file's end or where it cannot read on; codes that did not end by then are cut
// short. A caller that must not read a long file whole gives `mostCodes`: past that many bytes
// of codes the walk wants no more, and the verdict says so.
class FileJudge {
  public:
    FileJudge(const unsigned char* head, std::size_t headSize, std::uint64_t fileSize,
              std::uint64_t mostCodes = std::numeric_limits<std::uint64_t>::max());
    bool WantsMore() const;
    // The file's next bytes, after the head and those taken before.
    void Take(const unsigned char* bytes, std::size_t count);
    Verdict Result() const;

  private:
    void Walk(const unsigned char* bytes, std::uint64_t at, std::size_t count);
    Verdict verdict_;  // for run-length codes to walk, the verdict once they end
    std::optional<RunLengthWalk> walk_;
    std::uint64_t codesAt_ = 0;
    std::uint64_t nextAt_ = 0;  // where the next byte taken lies in the file
    std::uint64_t mostCodes_;
    std::uint64_t walked_ = 0;
};

}  // namespace bmp_file
