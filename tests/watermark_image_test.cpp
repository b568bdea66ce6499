// The picture's own rules (render/watermark_image.cpp) that need no drawing: how its file name's
// extension is compared.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32.h"
#include "render/drawing.h"
#include "support/wide_text.h"

namespace {

std::string Narrow(const WString& text) { return std::string(text.begin(), text.end()); }

TEST(WatermarkImage, ToLowerCopyLowersOnlyCodeUnitsUpTo255) {
    const struct {
        WString text;
        WString lowered;
    } cases[] = {
        {WIDE(""), WIDE("")},
        {WIDE(".BMP"), WIDE(".bmp")},
        {WIDE("AZaz@[`{09"), WIDE("azaz@[`{09")},
        // The C locale lowers A to Z only; code units above 255 are kept as they are, even
        // capitals such as U+0100 and the Kelvin sign.
        {WString{0x00C9, 0x00FF, 0x0100, 0x212A, 0xFF21, u'Q'},
         WString{0x00C9, 0x00FF, 0x0100, 0x212A, 0xFF21, u'q'}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(render::ToLowerCopy(c.text), c.lowered) << Narrow(c.text);
    }
}

}  // namespace
