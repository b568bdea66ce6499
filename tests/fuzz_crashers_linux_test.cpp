// Every input kept in fuzz/crashers/, replayed through LoadImageW as the fuzzer's finds must stay
// fixed: no crash (the sanitizer run checks every byte the reader touches), and a picture that
// loads is one the reader promises, loaded the same way twice.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "platform/win32.h"
#include "support/bmp_fixtures.h"
#include "winlayer/picture_limits.h"

namespace {

namespace fs = std::filesystem;

constexpr long kMaxSide = winlayer::kMaxPictureSide;
constexpr long long kMaxPixels = static_cast<long long>(winlayer::kMaxPicturePixels);

std::vector<fs::path> KeptInputs() {
    std::vector<fs::path> inputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(WMP_FUZZ_CRASHERS_DIR)) {
        if (entry.is_regular_file() && entry.path().filename() != "README") {
            inputs.push_back(entry.path());
        }
    }
    return inputs;
}

// The loaded picture's pixels, copied onto a canvas of its size; empty when it did not load.
std::vector<std::uint32_t> Load(const fs::path& input, BITMAP* description) {
    const WString path = fixtures::ToWide(input);
    const HANDLE loaded = LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (loaded == nullptr) return {};
    *description = {};
    EXPECT_EQ(GetObjectW(loaded, sizeof(*description), description), int(sizeof(BITMAP)));
    std::vector<std::uint32_t> pixels;
    const auto canvas = Canvas::Create(description->bmWidth, description->bmHeight);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, loaded);
    if (canvas != nullptr &&
        BitBlt(canvas->dc(), 0, 0, canvas->width(), canvas->height(), dc, 0, 0, SRCCOPY)) {
        for (int y = 0; y < canvas->height(); ++y) {
            for (int x = 0; x < canvas->width(); ++x) pixels.push_back(canvas->Pixel(x, y));
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(loaded);
    return pixels;
}

TEST(FuzzCrashers, EveryKeptInputLoadsOrIsRefusedTheSameWayTwice) {
    const std::vector<fs::path> inputs = KeptInputs();
    ASSERT_FALSE(inputs.empty()) << "fuzz/crashers/ holds the inputs the reader must survive";
    for (const fs::path& input : inputs) {
        BITMAP first = {}, second = {};
        const std::vector<std::uint32_t> pixels = Load(input, &first);
        const std::vector<std::uint32_t> again = Load(input, &second);
        const std::string name = input.filename().string();
        EXPECT_EQ(pixels, again) << name;
        if (pixels.empty()) continue;
        EXPECT_TRUE(first.bmWidth > 0 && first.bmHeight > 0 && first.bmWidth <= kMaxSide &&
                    first.bmHeight <= kMaxSide &&
                    static_cast<long long>(first.bmWidth) * first.bmHeight <= kMaxPixels)
            << name;
        EXPECT_TRUE(first.bmBitsPixel == 1 || first.bmBitsPixel == 32) << name;
        EXPECT_EQ(pixels.size(), static_cast<std::size_t>(first.bmWidth) * first.bmHeight) << name;
    }
}

}  // namespace
