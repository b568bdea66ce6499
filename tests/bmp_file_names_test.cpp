// Which names the plug-in takes for a bitmap file, on its own UTF-16 paths and on the hosts'
// UTF-8 ones: one rule, so that the hosts warn of exactly the names the plug-in draws nothing for.
#include <gtest/gtest.h>

#include <string>

#include "bmpfile/names.h"
#include "platform/win32.h"
#include "support/wide_text.h"

namespace {

// An ASCII name's code units as the bytes of its UTF-8.
std::string Narrow(const WString& text) { return std::string(text.begin(), text.end()); }

TEST(NamesBitmapFile, MoreThanFourCodeUnitsEndingInDotBmpInAnyCaseOfTheAsciiLetters) {
    const struct {
        WString path;
        bool named;
    } cases[] = {
        {WIDE(""), false},
        {WIDE(".bmp"), false},
        {WIDE("a.bmp"), true},
        {WIDE("picture.BMP"), true},
        {WIDE("picture.bMp"), true},
        {WIDE("picture.bmp "), false},
        {WIDE("picture.png"), false},
        {WIDE("picture.bmpx"), false},
        {WIDE("picture_bmp"), false},
        // Only A to Z are lowered; code units above 127 stay what they are, even capitals such as
        // U+00C9, U+0100, the Kelvin sign and the fullwidth B, and none of them is a letter of
        // ".bmp".
        {WString{u'x', u'.', 0x00C2, u'm', u'p'}, false},
        {WString{u'x', u'.', 0xFF22, u'm', u'p'}, false},
        {WString{u'x', u'.', u'b', u'm', 0x0150}, false},
        {WString{0x00C9, 0x0100, 0x212A, u'.', u'B', u'm', u'P'}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bmp_file::NamesBitmapFile(c.path), c.named) << Printable(c.path);
        // The same name as the hosts hold it, where it is ASCII.
        bool ascii = true;
        for (const WCHAR unit : c.path) ascii = ascii && unit < 0x80;
        if (ascii) {
            EXPECT_EQ(bmp_file::NamesBitmapFile(Narrow(c.path)), c.named) << Printable(c.path);
        }
    }
}

TEST(NamesBitmapFile, TakesUtf8NamesByTheirBytes) {
    EXPECT_TRUE(bmp_file::NamesBitmapFile(std::string("\xC3\x89t\xC3\xA9.bmp")));
    EXPECT_TRUE(bmp_file::NamesBitmapFile(std::string("\xE2\x84\xAA.BMP")));
    // A character of more than one byte at the end is no ".bmp", however its bytes read.
    EXPECT_FALSE(bmp_file::NamesBitmapFile(std::string("x.bm\xC3\xA9")));
    EXPECT_FALSE(bmp_file::NamesBitmapFile(std::string("x\xEF\xBC\xA2mp")));
    EXPECT_FALSE(bmp_file::NamesBitmapFile(std::string(".bmp")));
}

}  // namespace
