// The verdict on a BMP file's bytes, which the plug-in takes before it lets the system's loader
// see a file and the hosts word to their users: what is kept from the loader (a file cut short,
// pixels inside the file header, top-down run-length data), and what the loader makes of the
// rest, with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bmpfile/verdict.h"
#include "support/bmp_fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Kind = bmp_file::Verdict::Kind;
using Reason = bmp_file::Verdict::Reason;

// A file of `restSize` zero bytes of pixels after its headers, its pixels said to start at
// `pixelOffset`.
Bytes File(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression,
           std::uint32_t pixelOffset, std::size_t restSize) {
    return fixtures::MakeBmpWithPixelOffset(width, height, bits, compression, pixelOffset,
                                            restSize);
}

Bytes Patched32(Bytes file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(value >> (8 * i));
    return file;
}

Bytes Patched16(Bytes file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 2; ++i) file[at + i] = static_cast<unsigned char>(value >> (8 * i));
    return file;
}

Bytes AsBytes(const std::vector<std::uint8_t>& bytes) { return Bytes(bytes.begin(), bytes.end()); }

// The verdict on a file of `fileSize` bytes (0: the bytes' own count) that begins with `file`, as
// the plug-in takes it: its head, then the rest `piece` bytes at a time while it wants more.
bmp_file::Verdict Judge(const Bytes& file, std::uint64_t fileSize = 0, std::size_t piece = 8192) {
    const std::uint64_t size = fileSize != 0 ? fileSize : file.size();
    const std::size_t head = std::min(file.size(), bmp_file::kLongestHeaders);
    bmp_file::FileJudge judge(file.data(), head, size);
    for (std::size_t at = head; at < file.size() && judge.WantsMore(); at += piece) {
        judge.Take(file.data() + at, std::min(piece, file.size() - at));
    }
    return judge.Result();
}

struct ExtentCase {
    const char* name;
    Bytes file;
    std::uint64_t claimedSize;  // 0: the file's own
    bool outside;
};

TEST(Verdict, RowsMustLieInTheFileAndRunLengthDataMustStartThere) {
    const ExtentCase cases[] = {
        // 3 x 2 at 24 bpp: rows of 12 bytes with their padding.
        {"24 bpp whole", File(3, 2, 24, 0, 54, 24), 0, false},
        {"24 bpp without the last row's padding", File(3, 2, 24, 0, 54, 21), 0, true},
        {"32 bpp top-down whole", File(2, -2, 32, 0, 54, 16), 0, false},
        {"32 bpp half", File(2, 2, 32, 0, 54, 8), 0, true},
        {"a huge claim", File(32767, 2048, 32, 0, 54, 64), 0, true},
        {"bit fields without their masks", File(2, 1, 32, 3, 0, 4), 0, true},
        {"bit fields with masks and pixels", File(2, 1, 32, 3, 0, 12 + 8), 0, false},
        // An offset of 14 is read as right after the 256-entry colour table, as the loaders do.
        {"8 bpp at offset 14, table and rows whole", File(2, 2, 8, 0, 14, 1024 + 8), 0, false},
        {"8 bpp at offset 14, rows past the end", File(2, 2, 8, 0, 14, 1024 + 7), 0, true},
        {"8 bpp at offset 14, no table", File(2, 2, 8, 0, 14, 8), 0, true},
        {"run-length data present", File(4, 4, 8, 1, 54, 2), 0, false},
        {"run-length data far away", File(4, 4, 8, 1, 0xFFFFFFF0u, 2), 0, true},
        {"not a BMP file is left to the loader", Bytes{'P', 'K', 3, 4}, 1 << 20, false},
        {"an unknown header is left to the loader", Bytes(14 + 4, 'B'), 0, false},
    };
    for (const ExtentCase& c : cases) {
        EXPECT_EQ(bmp_file::FitForLoader(Judge(c.file, c.claimedSize)), !c.outside) << c.name;
    }
}

TEST(Verdict, PixelsThatStartInsideTheFileHeaderAreKeptFromTheLoader) {
    for (const std::uint32_t offset : {0u, 1u, 13u, 14u, 54u}) {
        const bmp_file::Verdict verdict = Judge(Patched32(File(2, 2, 24, 0, 54, 16), 10, offset));
        const bool inside = offset >= 1 && offset <= 13;
        EXPECT_EQ(verdict.kind, inside ? Kind::kRefused : Kind::kDrawn) << "offset " << offset;
        EXPECT_EQ(verdict.reason == Reason::kPixelsInFileHeader, inside) << "offset " << offset;
    }
    const bmp_file::Verdict cut = Judge(Bytes{'B', 'M', 1});
    EXPECT_EQ(cut.reason, Reason::kHeadersCut) << "a file cut short says so first";
}

struct VerdictCase {
    const char* name;
    Bytes file;
    Kind kind;
    Reason reason;
    std::uint64_t end = 0;
};

void ExpectVerdicts(const std::vector<VerdictCase>& cases) {
    for (const VerdictCase& c : cases) {
        const bmp_file::Verdict verdict = Judge(c.file);
        EXPECT_EQ(verdict.kind, c.kind) << c.name;
        EXPECT_EQ(verdict.reason, c.reason) << c.name;
        EXPECT_EQ(verdict.end, c.end) << c.name;
        EXPECT_EQ(verdict.fileSize, c.file.size()) << c.name;
        EXPECT_EQ(bmp_file::FitForLoader(verdict),
                  c.kind != Kind::kCutShort && c.kind != Kind::kRefused)
            << c.name;
    }
}

// A file that ends inside its own headers: before the info header's size, or before the end of
// an info header of a size the readers know. The loader reads past its end as of one whose pixels
// are missing.
TEST(Verdict, AFileEndingInsideItsHeadersIsCutShort) {
    const Bytes whole = File(3, 3, 24, 0, 54, 36);
    std::vector<VerdictCase> cases;
    for (const std::size_t length : {2, 13, 17}) {
        cases.push_back({"before the info header's size",
                         Bytes(whole.begin(), whole.begin() + length), Kind::kCutShort,
                         Reason::kHeadersCut, 18});
    }
    for (const std::size_t length : {18, 30, 53}) {
        cases.push_back({"inside the info header", Bytes(whole.begin(), whole.begin() + length),
                         Kind::kCutShort, Reason::kHeadersCut, 54});
    }
    cases.push_back({"a header of an unknown size is left to the loader",
                     Patched32(Bytes(whole.begin(), whole.begin() + 30), 14, 64),
                     Kind::kUnsupported, Reason::kInfoHeaderSize});
    ExpectVerdicts(cases);
}

// What the loader is handed and does not draw as it is: no BMP file, a kind the readers do not
// decode, more pixels than they take. A file cut short says so before any of those.
TEST(Verdict, NamesWhatTheLoaderMakesOfAFileItIsGiven) {
    const Bytes rgb = File(4, 3, 24, 0, 54, 36);
    ExpectVerdicts({
        {"whole", rgb, Kind::kDrawn, Reason::kNone},
        {"empty", Bytes{}, Kind::kNotBmp, Reason::kEmpty},
        {"no signature", Bytes(300, 'Q'), Kind::kNotBmp, Reason::kNoSignature},
        {"2 bits a pixel", Patched16(rgb, 28, 2), Kind::kUnsupported, Reason::kBitCount},
        {"JPEG", Patched32(rgb, 30, 4), Kind::kUnsupported, Reason::kCompression},
        {"RLE8 at 24 bits a pixel", Patched32(rgb, 30, 1), Kind::kUnsupported,
         Reason::kRunLengthBitCount},
        {"bit fields at 24 bits a pixel", File(4, 3, 24, 3, 0, 48), Kind::kUnsupported,
         Reason::kBitfieldsBitCount},
        {"a negative width", Patched32(rgb, 18, 0xFFFFFFFCu), Kind::kUnsupported, Reason::kNoArea},
        {"no rows", Patched32(rgb, 22, 0), Kind::kUnsupported, Reason::kNoArea},
        {"wider than a side may be", File(40000, 1, 1, 0, 62, 5008), Kind::kTooLarge,
         Reason::kTooManyPixels},
        {"too large and cut short", File(30000, 30000, 24, 0, 54, 64), Kind::kCutShort,
         Reason::kRowsCut, 54 + std::uint64_t{90000} * 30000},
        {"2 bits a pixel and cut short", Patched16(File(64, 3, 24, 0, 54, 8), 28, 2),
         Kind::kCutShort, Reason::kRowsCut, 54 + 16 * 3},
    });
}

Bytes FourRows(std::uint32_t length, std::size_t codesInFile, bool fourBits = false,
               bool topDown = false) {
    Bytes bytes = AsBytes(fixtures::FourRunLengthRows(fourBits, length, topDown));
    bytes.resize(bytes.size() - fixtures::kFourRowsCodes + codesInFile);
    return bytes;
}

// Run-length codes are read no further than the header's length of them: a file whose length
// lies in it is handed to the loader whatever its codes say (with a length of 0 it draws a black
// box), one whose length runs past its end only where its codes end inside it. Top-down rows,
// which run-length data must not have, are kept from the loader.
TEST(Verdict, RunLengthFilesAreHandedToTheLoaderWhereItReadsInsideThem) {
    const std::uint32_t whole = fixtures::kFourRowsCodes;
    const std::uint64_t codesAt = FourRows(whole, 0).size();
    ExpectVerdicts({
        {"whole", FourRows(whole, whole), Kind::kDrawn, Reason::kNone},
        {"RLE4 whole", FourRows(whole, whole, true), Kind::kDrawn, Reason::kNone},
        {"half of the length", FourRows(whole / 2, whole), Kind::kDrawn, Reason::kNone},
        {"the file ends where the length does", FourRows(whole / 2, whole / 2), Kind::kDrawn,
         Reason::kNone},
        {"a length of 0", FourRows(0, whole), Kind::kBlackBox, Reason::kNoCodes},
        {"RLE4 with a length of 0", FourRows(0, whole, true), Kind::kBlackBox, Reason::kNoCodes},
        {"the codes end before the file does", FourRows(0xffffffffu, whole), Kind::kDrawn,
         Reason::kNone},
        {"the length and the codes run past the file's end", FourRows(whole, whole / 2),
         Kind::kCutShort, Reason::kCodesCut},
        {"not one code", FourRows(0, 1), Kind::kCutShort, Reason::kFirstCodeCut, codesAt + 2},
        {"top-down", FourRows(whole, whole, false, true), Kind::kRefused,
         Reason::kTopDownRunLength},
        {"top-down with a length of 0", FourRows(0, whole, false, true), Kind::kRefused,
         Reason::kTopDownRunLength},
    });
}

// The four rows with their codes `gap` bytes farther on, where the head does not reach.
Bytes Farther(Bytes file, std::size_t gap) {
    const std::size_t codesAt = file.size() - fixtures::kFourRowsCodes;
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(codesAt), gap, 0xEE);
    return Patched32(file, 10, static_cast<std::uint32_t>(codesAt + gap));
}

TEST(Verdict, TheCodesWalkedDoNotDependOnThePiecesTheyCameIn) {
    const Bytes ending = Farther(FourRows(0xffffffffu, fixtures::kFourRowsCodes), 300);
    const Bytes cut = Farther(FourRows(0xffffffffu, fixtures::kFourRowsCodes - 1), 300);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{8192}}) {
        EXPECT_EQ(Judge(ending, 0, piece).kind, Kind::kDrawn) << piece << " bytes at a time";
        EXPECT_EQ(Judge(cut, 0, piece).kind, Kind::kCutShort) << piece << " bytes at a time";
    }
}

// A caller that bounds the walk hears that the codes ran on past the bound, not that they are
// cut short or whole.
TEST(Verdict, AWalkStoppedAtItsBoundSaysSo) {
    const Bytes file = Farther(FourRows(0xffffffffu, fixtures::kFourRowsCodes), 300);
    const std::size_t head = bmp_file::kLongestHeaders;
    // The end of the bitmap is the codes' last two bytes.
    for (const std::uint64_t most : {std::uint64_t{4}, std::uint64_t{15}}) {
        bmp_file::FileJudge judge(file.data(), head, file.size(), most);
        for (std::size_t at = head; at < file.size() && judge.WantsMore(); ++at) {
            judge.Take(file.data() + at, 1);
        }
        const bmp_file::Verdict verdict = judge.Result();
        EXPECT_EQ(verdict.kind, Kind::kCodesUnread) << most;
        EXPECT_EQ(verdict.reason, Reason::kCodesLongerThanRead) << most;
        EXPECT_EQ(verdict.end, most);
        EXPECT_FALSE(bmp_file::FitForLoader(verdict)) << most;
    }
    bmp_file::FileJudge enough(file.data(), file.size(), file.size(), fixtures::kFourRowsCodes);
    EXPECT_FALSE(enough.WantsMore());
    EXPECT_EQ(enough.Result().kind, Kind::kDrawn) << "the codes end at the bound";
}

// A head shorter than the file's size promises is where the file ended: it shrank while it was
// read.
TEST(Verdict, AHeadShorterThanTheSizePromisesIsTheFilesEnd) {
    const Bytes file = File(3, 3, 24, 0, 54, 36);
    const bmp_file::Verdict verdict = bmp_file::FileJudge(file.data(), 30, file.size()).Result();
    EXPECT_EQ(verdict.kind, Kind::kCutShort);
    EXPECT_EQ(verdict.reason, Reason::kHeadersCut);
    EXPECT_EQ(verdict.fileSize, 30u);
}

}  // namespace
