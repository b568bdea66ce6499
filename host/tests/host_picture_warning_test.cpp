// The host's warning about a watermark picture that will not be drawn, or not whole: one check
// on both targets, so each case prints the same words under Wine as on Linux, and the preview is
// written all the same, exactly as the plug-in paints it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/cli.h"
#include "host/picture_check.h"
#include "host/tests/host_test_support.h"

namespace {

void Put16(std::string* bytes, size_t at, std::uint32_t value) {
    (*bytes)[at] = static_cast<char>(value & 0xFF);
    (*bytes)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string* bytes, size_t at, std::uint32_t value) {
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

// A complete BMP file with a 40-byte header and no colour table beyond `paletteEntries`: the
// cases below patch the one field each is about.
std::string Bmp(std::int32_t width, std::int32_t height, std::uint32_t bitCount,
                std::uint32_t paletteEntries = 0) {
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * bitCount + 31) / 32 * 4;
    const std::uint32_t offset = 54 + 4 * paletteEntries;
    std::string bytes(offset + rowBytes * static_cast<std::uint32_t>(height), '\x55');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(&bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    Put32(&bytes, 6, 0);
    Put32(&bytes, 10, offset);
    Put32(&bytes, 14, 40);
    Put32(&bytes, 18, static_cast<std::uint32_t>(width));
    Put32(&bytes, 22, static_cast<std::uint32_t>(height));
    Put16(&bytes, 26, 1);
    Put16(&bytes, 28, bitCount);
    Put32(&bytes, 30, 0);  // BI_RGB
    for (size_t at = 34; at < 54; ++at) bytes[at] = 0;
    for (std::uint32_t i = 0; i < paletteEntries; ++i) Put32(&bytes, 54 + 4 * i, i ? 0xFFFFFF : 0);
    return bytes;
}

// A 4 x 4 RLE8 file of four rows of one colour each (red, green, blue, yellow), its table of 256
// entries putting its codes past the head that the host reads first: `codesInFile` of its 16 bytes
// of codes, of which its header claims `length`; its height is negative if `topDown`.
std::string RunLengthBmp(std::uint32_t length, size_t codesInFile, bool topDown = false) {
    std::string codes;
    for (char index = 1; index <= 4; ++index) codes += {4, index, 0, index == 4 ? '\1' : '\0'};
    std::string bytes = Bmp(4, 4, 8, 256);
    bytes.resize(54 + 4 * 256);
    const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    for (std::uint32_t i = 0; i < 4; ++i) Put32(&bytes, 54 + 4 * (i + 1), colours[i]);
    bytes += codes.substr(0, codesInFile);
    Put32(&bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    Put32(&bytes, 22, topDown ? 0xFFFFFFFCu : 4);
    Put32(&bytes, 30, 1);  // BI_RLE8
    Put32(&bytes, 34, length);
    return bytes;
}

std::string Patched32(std::string bytes, size_t at, std::uint32_t value) {
    Put32(&bytes, at, value);
    return bytes;
}

std::string Patched16(std::string bytes, size_t at, std::uint32_t value) {
    Put16(&bytes, at, value);
    return bytes;
}

std::string SampleBytes() {
    std::ifstream file(SamplePicturePath(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Bytes that are no picture: they do not start with "BM".
std::string NoiseBytes() {
    std::string bytes(300, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    bytes[0] = 'Q';
    return bytes;
}

struct PictureCase {
    std::string name;
    std::string bytes;  // the file's content, unless it is a folder or missing
    enum { kFile, kFolder, kNothing } make;
    std::string problem;  // empty for a picture that draws
    bool drawsNothing;    // the warning promises that no picture is shown
};

void Make(const PictureCase& c) {
    std::error_code ignored;
    std::filesystem::remove_all(c.name, ignored);
    if (c.make == PictureCase::kFolder) {
        std::filesystem::create_directory(c.name);
    } else if (c.make == PictureCase::kFile) {
        WriteText(c.name, c.bytes);
    }
}

TEST(PictureWarning, SaysWhatIsWrongAlikeOnBothTargetsAndTheWrittenPreviewIsThePaintedOne) {
    const std::string sample = SampleBytes();
    ASSERT_EQ(sample.size(), 86454u);
    const std::string none = ": the preview shows no picture";
    const std::string variant = ": the preview shows no picture or a black box";
    const PictureCase cases[] = {
        {"usable.bmp", Bmp(4, 3, 24), PictureCase::kFile, "", false},
        {"usable-1bpp.bmp", Bmp(9, 2, 1, 2), PictureCase::kFile, "", false},
        {"sample-copy.bmp", sample, PictureCase::kFile, "", false},
        {"missing.bmp", "", PictureCase::kNothing, "does not exist" + none, true},
        {"no-folder/missing.bmp", "", PictureCase::kNothing, "does not exist" + none, true},
        {"folder.bmp", "", PictureCase::kFolder,
         "is not a regular file (a folder, a named pipe or a device)" + none, true},
        {"empty.bmp", "", PictureCase::kFile, "is not a BMP file (it is empty)" + none, true},
        {"noise.bmp", NoiseBytes(), PictureCase::kFile,
         "is not a BMP file (it does not begin with \"BM\")" + none, true},
        {"cut-100.bmp", sample.substr(0, 100), PictureCase::kFile,
         "is cut short (its pixels end at byte 86454, the file has 100 bytes)" + none, true},
        {"cut-30.bmp", sample.substr(0, 30), PictureCase::kFile,
         "is cut short (its headers end at byte 54, the file has 30 bytes)" + none, true},
        {"cut-row.bmp", sample.substr(0, sample.size() - 1), PictureCase::kFile,
         "is cut short (its pixels end at byte 86454, the file has 86453 bytes)" + none, true},
        {"two-bits.bmp", Patched16(Bmp(4, 3, 24), 28, 2), PictureCase::kFile,
         "is a kind of BMP file that the plug-in does not draw (2 bits a pixel)" + variant, false},
        {"jpeg.bmp", Patched32(Bmp(4, 3, 24), 30, 4), PictureCase::kFile,
         "is a kind of BMP file that the plug-in does not draw (JPEG compression)" + variant,
         false},
        {"os2v2.bmp", Patched32(Bmp(4, 3, 24), 14, 64), PictureCase::kFile,
         "is a kind of BMP file that the plug-in does not draw (an info header of 64 bytes (the "
         "plug-in reads those of 12, 40, 108 and 124))" +
             variant,
         false},
        {"rle-24.bmp", Patched32(Bmp(4, 3, 24), 30, 1), PictureCase::kFile,
         "is a kind of BMP file that the plug-in does not draw (run-length compression with 24 "
         "bits a pixel)" +
             variant,
         false},
        {"negative-width.bmp", Patched32(Bmp(4, 3, 24), 18, 0xFFFFFFFCu), PictureCase::kFile,
         "is a kind of BMP file that the plug-in does not draw (a size of -4 x 3 pixels)" + variant,
         false},
        {"header-pixels.bmp", Patched32(Bmp(4, 3, 24), 10, 5), PictureCase::kFile,
         "is a kind of BMP file that the plug-in does not draw (pixels that start at byte 5, "
         "inside its file header)" +
             none,
         true},
        {"rle-top-down.bmp", RunLengthBmp(16, 16, true), PictureCase::kFile,
         "is a kind of BMP file that the plug-in does not draw (run-length compression with "
         "top-down rows)" +
             none,
         true},
        {"rle-whole.bmp", RunLengthBmp(16, 16), PictureCase::kFile, "", false},
        {"rle-codes-end-in-file.bmp", RunLengthBmp(0xFFFFFFFFu, 16), PictureCase::kFile, "", false},
        {"rle-codes-cut.bmp", RunLengthBmp(16, 8), PictureCase::kFile,
         "is cut short (its run-length codes do not end within its 1086 bytes)" + none, true},
        {"rle-no-code.bmp", RunLengthBmp(0, 1), PictureCase::kFile,
         "is cut short (its first run-length code ends at byte 1080, the file has 1079 bytes)" +
             none,
         true},
        {"rle-no-length.bmp", RunLengthBmp(0, 16), PictureCase::kFile,
         "holds no pixels the plug-in reads (its header gives its run-length codes a length of 0 "
         "in biSizeImage): the preview shows a black box",
         false},
        {"wide.bmp", Bmp(40000, 1, 1, 2), PictureCase::kFile,
         "is too large (40000 x 1 pixels; the plug-in is sure to load a picture of up to 32767 "
         "pixels a side and 67108864 pixels in all): the preview may show no picture",
         false},
    };
    for (const PictureCase& c : cases) {
        Make(c);
        const HostRun run =
            RunWmpreview({"piw_filepath=" + c.name, "piw_size=3000", "-o", "p.png"});
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        const std::string expected = c.problem.empty()
                                         ? ""
                                         : "wmpreview: warning: the watermark picture \"" + c.name +
                                               "\" " + c.problem + "\n";
        EXPECT_EQ(run.err, expected) << c.name;
        const Image written = Decode("p.png");
        EXPECT_TRUE(SameImage(
            written, PaintDirectly({{"piw_filepath", c.name}, {"piw_size", "3000"}}, 300, 424)))
            << c.name;
        if (c.drawsNothing) {
            EXPECT_EQ(PicturePixels(written), 0) << c.name;
        }
        if (c.problem.empty()) {
            EXPECT_GT(PicturePixels(written), 0) << c.name;
        }
    }
}

// A run-length file whose header gives its codes no length: every build draws a black box of the
// picture's size in its place, and the warning says so, unless the picture is drawn at no size.
TEST(PictureWarning, ABlackBoxIsSaidWhereItIsDrawn) {
    WriteText("black-box.bmp", RunLengthBmp(0, 16));
    const HostRun run =
        RunWmpreview({"piw_filepath=black-box.bmp", "piw_size=3000", "-o", "black-box.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("the preview shows a black box"), std::string::npos) << run.err;
    const Image written = Decode("black-box.png");
    int black = 0;
    for (const std::uint32_t pixel : written.pixels) black += pixel == 0 ? 1 : 0;
    EXPECT_GT(black, 0);
    EXPECT_EQ(black, PicturePixels(written)) << "the picture's pixels are all black";
    const HostRun unsized =
        RunWmpreview({"piw_filepath=black-box.bmp", "piw_size=0", "-o", "black-box.png"});
    EXPECT_EQ(unsized.err,
              "wmpreview: warning: the picture size is 0 (piw_size=0): the preview shows no "
              "picture\n");
    EXPECT_EQ(PicturePixels(Decode("black-box.png")), 0);
}

// The windows' note: the dialog's, given the settings, says what wmpreview warns of; the web
// page's, given none, the picture's alone (its size has a note of its own there).
TEST(PictureNote, SaysWhatTheWarningSaysAsASentence) {
    WriteText("black-note.bmp", RunLengthBmp(0, 16));
    const SettingPairs unsized = {{"piw_filepath", "black-note.bmp"}, {"piw_size", "0"}};
    EXPECT_EQ(PictureNote("black-note.bmp", "shown.bmp", unsized),
              "The picture size is 0 (piw_size=0): the preview shows no picture");
    EXPECT_EQ(PictureNote("black-note.bmp", "shown.bmp"),
              "The watermark picture \"shown.bmp\" holds no pixels the plug-in reads (its header "
              "gives its run-length codes a length of 0 in biSizeImage): the preview shows a black "
              "box");
    EXPECT_EQ(PictureNote("picture.png", "shown.png", unsized),
              "The picture name \"shown.png\" does not end in .bmp: the preview shows no picture");
    EXPECT_EQ(PictureNote("", "", unsized), "");
}

TEST(PictureWarning, ANameNotEndingInBmpIsNamedAndNotLookedAt) {
    for (const char* name : {"picture.png", "picture.bmp ", ".bmp"}) {
        const HostRun run =
            RunWmpreview({std::string("piw_filepath=") + name, "piw_size=100", "-o", "warned.png"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, std::string("wmpreview: warning: piw_filepath \"") + name +
                               "\" does not end in .bmp: the preview shows no picture\n");
        EXPECT_TRUE(
            SameImage(Decode("warned.png"),
                      PaintDirectly({{"piw_filepath", name}, {"piw_size", "100"}}, 300, 424)));
    }
}

TEST(PictureWarning, OnlyTheFirstPicturePathCountsAsForThePlugin) {
    const HostRun run = RunWmpreview({"piw_filepath=" + SamplePicturePath(),
                                      "piw_filepath=missing.bmp", "piw_size=100", "-o", "f.png"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

// A picture drawn at no size: the first piw_size absent or rounding to 0 says so, and the
// written preview indeed holds no picture; any size that draws says nothing.
TEST(PictureWarning, ASizeThatDrawsNothingIsSaid) {
    const struct {
        std::vector<std::string> sizes;
        std::string warning;
    } cases[] = {
        {{}, "no picture size is given (piw_size): the preview shows no picture"},
        {{"piw_size=0"}, "the picture size is 0 (piw_size=0): the preview shows no picture"},
        {{"piw_size=0.4"}, "the picture size is 0 (piw_size=0.4): the preview shows no picture"},
        {{"piw_size=-0,4"}, "the picture size is 0 (piw_size=-0,4): the preview shows no picture"},
        {{"piw_size=0", "piw_size=3000"},
         "the picture size is 0 (piw_size=0): the preview shows no picture"},
        {{"piw_size=3000", "piw_size=0"}, ""},
        {{"piw_size=0.5"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"piw_filepath=" + SamplePicturePath()};
        arguments.insert(arguments.end(), c.sizes.begin(), c.sizes.end());
        arguments.insert(arguments.end(), {"-o", "sized.png"});
        const HostRun run = RunWmpreview(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, c.warning.empty() ? "" : "wmpreview: warning: " + c.warning + "\n");
        if (!c.warning.empty()) {
            EXPECT_EQ(PicturePixels(Decode("sized.png")), 0) << c.warning;
        }
    }
}

}  // namespace
