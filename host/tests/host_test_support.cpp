#include "host/tests/host_test_support.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "host/canvas.h"
#include "host/cli.h"
#include "host/plugin_loader.h"
#include "host/preview_renderer.h"

#if __has_include(<stb/stb_image.h>)
#include <stb/stb_image.h>
#else
#include <stb_image.h>
#endif

HostRun RunWmpreview(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    const int status = RunHost(arguments, out, err);
    return {status, out.str(), err.str()};
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// A PNG or BMP file decoded to 0x00RRGGBB pixels; an empty image when it does not decode.
Image Decode(const std::string& path) {
    int width = 0, height = 0, channels = 0;
    unsigned char* rgb = stbi_load(path.c_str(), &width, &height, &channels, 3);
    Image image;
    if (rgb == nullptr) return image;
    image = Image(width, height, 0);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = static_cast<std::uint32_t>(rgb[3 * i]) << 16 |
                          static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    }
    stbi_image_free(rgb);
    return image;
}

// What the plug-in paints for `pairs`, straight into a canvas, without the host's code between.
Image PaintDirectly(const SettingPairs& pairs, int width, int height) {
    std::string error;
    std::unique_ptr<PluginLibrary> library =
        PluginLibrary::Load(PluginLibrary::DefaultPath(), &error);
    EXPECT_TRUE(library) << error;
    if (!library) return Image();
    SettingList list;
    EXPECT_TRUE(list.Build(pairs, &error)) << error;
    std::unique_ptr<Canvas> canvas = Canvas::Create(width, height);
    void* object = library->create();
    EXPECT_EQ(library->paint(object, list.Head(), canvas->dc()), 1);
    library->release(object);
    Image image(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.At(x, y) = canvas->Pixel(x, y) & 0xFFFFFF;
    }
    return image;
}

// Pixels that are neither canvas, shadow, sheet nor outline: the watermark picture's.
int PicturePixels(const Image& image) {
    int count = 0;
    for (std::uint32_t pixel : image.pixels) {
        if (pixel != 0xFFFFFF && pixel != 0x7F7F7F && pixel != 0xFAFAFA && pixel != 0x010101) {
            ++count;
        }
    }
    return count;
}

// The first differing pixel, for a readable failure.
::testing::AssertionResult SameImage(const Image& actual, const Image& expected) {
    if (actual.width != expected.width || actual.height != expected.height) {
        return ::testing::AssertionFailure()
               << "size " << actual.width << "x" << actual.height << ", expected " << expected.width
               << "x" << expected.height;
    }
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (actual.At(x, y) != expected.At(x, y)) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << actual.At(x, y)
                       << ", expected " << expected.At(x, y);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

Image Crop(const Image& image, int left, int top, int width, int height) {
    Image part(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) part.At(x, y) = image.At(left + x, top + y);
    }
    return part;
}
