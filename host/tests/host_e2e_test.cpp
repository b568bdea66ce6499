// The host end to end, run in-process: the files it writes decode to exactly the canvas that the
// plug-in paints for the same settings, and bad input ends with a message and an exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/canvas.h"
#include "host/cli.h"
#include "host/contact_sheet.h"
#include "host/options.h"
#include "host/plugin_loader.h"
#include "host/preview_renderer.h"
#include "host/system.h"

#if __has_include(<stb/stb_image.h>)
#include <stb/stb_image.h>
#else
#include <stb_image.h>
#endif

namespace {

struct HostRun {
    int status;
    std::string out;
    std::string err;
};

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

TEST(HostEndToEnd, DefaultRunWritesTheSampleAsPainted) {
    std::remove("preview.png");
    const HostRun run = RunWmpreview({});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("wrote preview.png (PNG, 300x424 pixels)"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("documentsize_y=29700"), std::string::npos) << run.out;
    const Image written = Decode("preview.png");
    const Image painted = PaintDirectly(SampleSettings(SamplePicturePath()), kDefaultCanvasWidth,
                                        kDefaultCanvasHeight);
    EXPECT_TRUE(SameImage(written, painted));
    // The sample picture is found and drawn, so the comparison is not of two empty sheets.
    EXPECT_GT(PicturePixels(written), 5000);
}

TEST(HostEndToEnd, SettingsFileInEveryFormatDecodesToThePaintedCanvas) {
    WriteText("landscape.txt",
              "# a tiled landscape sheet\n"
              "documentsize_x=21000\ndocumentsize_y=29700\norientation=landscape\n"
              "piw_filepath=" +
                  SamplePicturePath() + "\npiw_size=900\npiw_repeat=on\n");
    SettingPairs pairs;
    std::string error;
    ASSERT_TRUE(ReadSettingsFile("landscape.txt", &pairs, &error)) << error;
    // The pairs after the file follow its pairs: the file's piw_size stays first and wins.
    pairs.push_back({"piw_size", "50"});
    const Image painted = PaintDirectly(pairs, 200, 150);
    EXPECT_GT(PicturePixels(painted), 3000);

    const struct {
        std::vector<std::string> format;
        std::string output;
    } cases[] = {
        {{}, "landscape.png"},
        {{}, "landscape.BMP"},  // 24-bit BMP from the name
        {{"--format", "bmp24"}, "landscape-24.out"},
        {{"--format=bmp32"}, "landscape-32.bmp"},
        {{"--format", "png"}, "landscape-png.bmp"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {
            "-s", "landscape.txt", "piw_size=50", "--size", "200x150", "-o", c.output};
        arguments.insert(arguments.end(), c.format.begin(), c.format.end());
        const HostRun run = RunWmpreview(arguments);
        ASSERT_EQ(run.status, kExitOk) << run.err;
        EXPECT_TRUE(SameImage(Decode(c.output), painted)) << c.output;
    }
}

TEST(HostEndToEnd, DuplicateKeysReachThePluginInOrderAndTheFirstWins) {
    const std::string picture = "piw_filepath=" + SamplePicturePath();
    const HostRun run = RunWmpreview({picture, "piw_size=1000", "piw_position=topleft",
                                      "piw_position=bottomright", "-o", "duplicates.png"});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    const Image written = Decode("duplicates.png");
    const Image topLeft = PaintDirectly(
        {{"piw_filepath", SamplePicturePath()}, {"piw_size", "1000"}, {"piw_position", "topleft"}},
        300, 424);
    EXPECT_TRUE(SameImage(written, topLeft));
    EXPECT_GT(PicturePixels(written), 1000);
}

TEST(HostEndToEnd, ContactSheetPanelsAreThePaintedCanvasesOfEachPlacement) {
    WriteText("sheet.txt", "piw_filepath=" + SamplePicturePath() +
                               "\npiw_size=1500\npiw_repeat=on\npiw_position=topleft\n");
    const HostRun run = RunWmpreview(
        {"--contact-sheet", "-s", "sheet.txt", "--size", "120x170", "-o", "sheet.png"});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_NE(run.out.find("6 bottomcenter: piw_position=bottomcenter piw_repeat=off"),
              std::string::npos)
        << run.out;
    const Image sheet = Decode("sheet.png");
    const ContactSheetLayout layout = LayOutContactSheet(120, 170);
    ASSERT_EQ(sheet.width, layout.width);
    ASSERT_EQ(sheet.height, layout.height);
    SettingPairs file;
    std::string error;
    ASSERT_TRUE(ReadSettingsFile("sheet.txt", &file, &error)) << error;
    const std::vector<ContactPanel>& panels = ContactSheetPanels();
    ASSERT_EQ(panels.size(), 8u);
    std::vector<Image> painted;
    for (size_t i = 0; i < panels.size(); ++i) {
        SettingPairs pairs = panels[i].placement;
        pairs.insert(pairs.end(), file.begin(), file.end());
        painted.push_back(PaintDirectly(pairs, 120, 170));
        const int index = static_cast<int>(i);
        EXPECT_TRUE(SameImage(Crop(sheet, layout.PanelX(index), layout.PanelY(index), 120, 170),
                              painted.back()))
            << panels[i].label;
    }
    // The placements override the file's own tiling and anchor: every panel differs.
    for (size_t i = 0; i < painted.size(); ++i) {
        for (size_t j = i + 1; j < painted.size(); ++j) {
            EXPECT_FALSE(SameImage(painted[i], painted[j]))
                << panels[i].label << " vs " << panels[j].label;
        }
    }
    // A label is drawn below the first panel.
    const Image label = Crop(sheet, layout.PanelX(0), layout.PanelY(0) + 170, 120, 24);
    int ink = 0;
    for (std::uint32_t pixel : label.pixels) ink += pixel == 0x202020;
    EXPECT_GT(ink, 20);
}

TEST(HostEndToEnd, BadInputEndsWithAMessageAndAnExitCode) {
    WriteText("malformed.txt", "piw_size=100\npiw_repeat on\n");
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } cases[] = {
        {{"--frobnicate"}, kExitUsage, "unknown option \"--frobnicate\""},
        {{"-x"}, kExitUsage, "unknown option \"-x\""},
        {{"piw_size"}, kExitUsage, "\"piw_size\" is neither an option nor a key=value pair"},
        {{"piw_size=\xC3"}, kExitUsage, "the setting \"piw_size\" is not valid UTF-8"},
        {{"-o"}, kExitUsage, "the option -o needs a value"},
        {{"--format", "gif"}, kExitUsage, "unknown output format \"gif\""},
        {{"--size", "0x424"}, kExitUsage, "each side from 1 to 8192 pixels, not \"0x424\""},
        {{"--size", "-300x424"}, kExitUsage, "not \"-300x424\""},
        {{"--size", "8193x424"}, kExitUsage, "not \"8193x424\""},
        {{"--size", "300"}, kExitUsage, "not \"300\""},
        {{"--contact-sheet", "--size", "3000x100"}, kExitUsage, "more than 8192 a side"},
        {{"-s", "no-such-settings.txt"},
         kExitInputOutput,
         "cannot read the settings file no-such-settings.txt: "},
        {{"-s", "malformed.txt"},
         kExitInputOutput,
         "settings file malformed.txt: line 2 has no '=': \"piw_repeat on\""},
        {{"piw_size=100", "-o", "no-such-folder/out.png"},
         kExitInputOutput,
         "cannot write no-such-folder/out.png: "},
        {{"piw_size=100", "-p", "no-such-plugin.dll", "-o", "never.png"},
         kExitPlugin,
         "cannot load the plug-in: cannot load no-such-plugin.dll"},
    };
    for (const auto& c : cases) {
        std::remove("preview.png");
        const HostRun run = RunWmpreview(c.arguments);
        const std::string what = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_EQ(run.err.rfind("wmpreview: error: ", 0), 0u) << what << " printed: " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << what << " printed: " << run.err;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_FALSE(Exists("preview.png")) << what;
        EXPECT_FALSE(Exists("never.png")) << what;
    }
}

TEST(HostEndToEnd, WarnsWhenThePictureCannotBeDrawnButStillWritesThePreview) {
    const struct {
        std::string path;
        std::string warning;
    } cases[] = {
        {"no-such-picture.bmp", "the watermark picture \"no-such-picture.bmp\" cannot be opened"},
        {"picture.png", "piw_filepath \"picture.png\" does not end in .bmp"},
    };
    for (const auto& c : cases) {
        const HostRun run =
            RunWmpreview({"piw_filepath=" + c.path, "piw_size=100", "-o", "warned.png"});
        EXPECT_EQ(run.status, kExitOk) << run.err;
        EXPECT_NE(run.err.find("wmpreview: warning: " + c.warning), std::string::npos) << run.err;
        EXPECT_TRUE(
            SameImage(Decode("warned.png"),
                      PaintDirectly({{"piw_filepath", c.path}, {"piw_size", "100"}}, 300, 424)));
    }
}

TEST(HostEndToEnd, HelpNamesEveryOptionAndEverySettingThePluginReads) {
    const HostRun run = RunWmpreview({"--help"});
    EXPECT_EQ(run.status, kExitOk);
    for (const char* name : {"--settings",
                             "--output",
                             "--format",
                             "--size",
                             "--contact-sheet",
                             "--plugin",
                             "--help",
                             "documentsize_x",
                             "documentsize_y",
                             "orientation",
                             "landscape",
                             "layout",
                             "2pagespersheet",
                             "6pagespersheet",
                             "8pagespersheet",
                             "piw_perlogicalpage",
                             "piw_positionx_inch",
                             "piw_positiony_inch",
                             "piw_filepath",
                             "piw_size",
                             "piw_repeat",
                             "piw_position",
                             "topleft",
                             "topcenter",
                             "topright",
                             "bottomleft",
                             "bottomcenter",
                             "bottomright",
                             "center",
                             "8192"}) {
        EXPECT_NE(run.out.find(name), std::string::npos) << name;
    }
}

}  // namespace
