// The host end to end, run in-process: the files it writes decode to exactly the canvas that the
// plug-in paints for the same settings, and bad input ends with a message and an exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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
#include "host/tests/host_test_support.h"

namespace {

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
        {{"--contact-sheet", "--size", "3000x100"},
         kExitUsage,
         "a contact sheet with panels of 3000 x 100 pixels would be 12040 x 272 pixels, more "
         "than 8192 a side"},
        {{"--contact-sheet", "--size", "1x8192"},
         kExitUsage,
         "a contact sheet with panels of 1 x 8192 pixels would be 44 x 16440 pixels"},
        {{"-o", ""}, kExitUsage, "the option -o needs a file name, not an empty value"},
        {{"--output="}, kExitUsage, "the option --output needs a file name, not an empty value"},
        {{"-p", "", "piw_size=1"}, kExitUsage, "the option -p needs a file name"},
        {{"--settings="}, kExitUsage, "the option --settings needs a file name"},
        {{"--help=1"}, kExitUsage, "the option --help takes no value, not \"1\""},
        {{"--help="}, kExitUsage, "the option --help takes no value, not \"\""},
        {{"--contact-sheet=yes"}, kExitUsage, "the option --contact-sheet takes no value"},
        {{"-h=1"}, kExitUsage, "unknown option \"-h=1\""},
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

TEST(HostEndToEnd, HelpNamesEveryOptionAndEverySettingThePluginReads) {
    const HostRun run = RunWmpreview({"--help"});
    EXPECT_EQ(run.status, kExitOk);
    for (const char* name : {"--settings",
                             "--output",
                             "--format",
                             "--size",
                             "--contact-sheet",
                             "--dpi",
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

// A relative picture path in a settings file is taken from the file's own folder; on the command
// line, and in an absolute path, it stays as written.
TEST(HostEndToEnd, ASettingsFileNamesItsPictureFromItsOwnFolder) {
    std::ifstream sample(SamplePicturePath(), std::ios::binary);
    std::stringstream bytes;
    bytes << sample.rdbuf();
    std::filesystem::create_directories("beside/deeper");
    WriteText("beside/deeper/logo.bmp", bytes.str());
    WriteText("beside/relative.txt", "piw_filepath=deeper/logo.bmp\npiw_size=2000\n");
    const std::string absolute = AbsolutePath("beside/deeper/logo.bmp");
    WriteText("beside/absolute.txt", "piw_filepath=" + absolute + "\npiw_size=2000\n");
    const struct {
        std::vector<std::string> arguments;
        std::string picture;  // what the summary names; empty when the picture is not found
    } cases[] = {
        {{"-s", "beside/relative.txt"}, JoinPath("beside", "deeper/logo.bmp")},
        {{"-s", "beside/absolute.txt"}, absolute},
        {{"piw_filepath=deeper/logo.bmp", "piw_size=2000"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"-o", "beside.png"});
        const HostRun run = RunWmpreview(arguments);
        ASSERT_EQ(run.status, kExitOk) << run.err;
        if (c.picture.empty()) {
            EXPECT_NE(run.err.find("does not exist"), std::string::npos) << run.err;
            EXPECT_EQ(PicturePixels(Decode("beside.png")), 0);
        } else {
            EXPECT_EQ(run.err, "");
            EXPECT_NE(run.out.find("  piw_filepath=" + c.picture + "\n"), std::string::npos)
                << run.out;
            EXPECT_GT(PicturePixels(Decode("beside.png")), 0);
        }
    }
}

}  // namespace
