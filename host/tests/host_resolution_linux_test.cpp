// --dpi on Linux, where the host chooses the resolution: the plug-in scales the picture by it and
// nothing else, so at 144 dpi the picture is two thirds of its 96 dpi size on the same sheet, at
// the same centre, and every pixel outside the two pictures is the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/cli.h"
#include "host/image_writer.h"
#include "host/system.h"
#include "host/tests/host_test_support.h"

namespace {

constexpr std::uint32_t kPictureColour = 0x3366CC;

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom inclusive
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

Box PictureBox(const Image& image) {
    Box box;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.At(x, y) != kPictureColour) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

Image RenderAt(int dotsPerInch) {
    const std::string output = "scaled-" + std::to_string(dotsPerInch) + ".png";
    const HostRun run =
        RunWmpreview({"--dpi", std::to_string(dotsPerInch), "--size", "300x424",
                      "documentsize_x=21000", "documentsize_y=29700", "piw_filepath=solid.bmp",
                      "piw_size=3000", "piw_position=center", "-o", output});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.err, "");
    return Decode(output);
}

TEST(HostResolutionLinux, AHigherResolutionDrawsTheSamePictureSmallerOnTheSameSheet) {
    // One colour, so the picture's box is exactly where it was drawn.
    const Image solid(90, 60, kPictureColour);
    std::string error;
    ASSERT_TRUE(WriteImageFile("solid.bmp", ImageFormat::kBmp24, solid.Rows(), 96, &error))
        << error;
    const Image at96 = RenderAt(96);
    const Box box96 = PictureBox(at96);
    ASSERT_GT(box96.Width(), 60);
    ASSERT_GT(box96.Height(), 40);
    for (const int dotsPerInch : {120, 144, 192}) {
        const Image scaled = RenderAt(dotsPerInch);
        const Box box = PictureBox(scaled);
        const double shrink = 96.0 / dotsPerInch;  // 2/3 at 144 dpi
        // Each side is truncated to whole pixels on its own: within a pixel of the exact ratio.
        EXPECT_LT(std::abs(box.Width() - box96.Width() * shrink), 1.0) << dotsPerInch;
        EXPECT_LT(std::abs(box.Height() - box96.Height() * shrink), 1.0) << dotsPerInch;
        EXPECT_LE(std::abs((box.left + box.right) - (box96.left + box96.right)), 2) << dotsPerInch;
        EXPECT_LE(std::abs((box.top + box.bottom) - (box96.top + box96.bottom)), 2) << dotsPerInch;
        int differing = 0;
        for (int y = 0; y < at96.height; ++y) {
            for (int x = 0; x < at96.width; ++x) {
                if (!box96.Holds(x, y) && !box.Holds(x, y) && scaled.At(x, y) != at96.At(x, y)) {
                    ++differing;
                }
            }
        }
        EXPECT_EQ(differing, 0) << dotsPerInch << ": the sheet around the picture changed";
    }
    ChooseDisplayResolution(0);
}

}  // namespace
