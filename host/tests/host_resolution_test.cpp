// --dpi on both targets: the values it takes, and the resolution a picture is rendered at and
// recorded with. On Linux the host chooses the resolution; on Windows the display's setting
// decides and the host says so when --dpi asks for another. The goldens at 144 dpi were written
// by wmpreview.exe under a Wine prefix at 144 dpi (tools/make-host-goldens.sh), so a Linux run at
// 144 dpi and a Windows run on a 144 dpi display must both equal them pixel for pixel.
//
// WMP_DISPLAY_DPI, when set, is the resolution the test expects the system to report (the Windows
// build's test under its 144 dpi prefix sets it, so that a prefix at another resolution fails
// instead of taking the other branch).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "host/cli.h"
#include "host/image_writer.h"
#include "host/options.h"
#include "host/system.h"
#include "host/tests/host_test_support.h"

namespace {

constexpr int kAskedFor = 144;

struct GoldenCase {
    std::string name;
    std::vector<std::string> arguments;  // after --dpi 144, the picture's path in place
};

std::string GoldenFolder() { return WMP_SOURCE_DIR "/tests/golden/wmpreview-dpi144"; }

std::vector<GoldenCase> GoldenCases() {
    std::vector<GoldenCase> cases;
    std::ifstream file(GoldenFolder() + "/cases.txt");
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        GoldenCase c;
        words >> c.name;
        for (std::string word; words >> word;) {
            const std::string::size_type picture = word.find("PICTURE");
            if (picture != std::string::npos) word.replace(picture, 7, SamplePicturePath());
            c.arguments.push_back(word);
        }
        cases.push_back(c);
    }
    return cases;
}

std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The resolution the system gives canvases when the host asks for none.
int SystemResolution() {
    ChooseDisplayResolution(0);
    const std::unique_ptr<Canvas> probe = Canvas::Create(1, 1);
    return probe ? GetDeviceCaps(probe->dc(), LOGPIXELSY) : 0;
}

// What the host renders at when it asks for `dotsPerInch`: that where it may choose, else the
// system's.
int ResolutionUsedFor(int dotsPerInch) {
    return ChooseDisplayResolution(dotsPerInch) ? dotsPerInch : SystemResolution();
}

std::string SummaryAt(int dotsPerInch) {
    return " pixels) at " + std::to_string(dotsPerInch) + " dpi ";
}

std::string NoticeFor(int used) {
    return "wmpreview: note: rendered at " + std::to_string(used) + " dpi instead of " +
           std::to_string(kAskedFor) + ": " + DisplayResolutionRule() + "\n";
}

// Every case leaves the resolution as the other tests expect it: the host's default.
class HostResolution : public ::testing::Test {
  protected:
    void TearDown() override { ChooseDisplayResolution(0); }
};

TEST_F(HostResolution, DpiTakesAWholeNumberOfTheLayersRange) {
    const struct {
        std::vector<std::string> arguments;
        int dotsPerInch;
    } accepted[] = {
        {{}, 0},
        {{"--dpi", "144"}, 144},
        {{"--dpi=120"}, 120},
        {{"--dpi", "1"}, 1},
        {{"--dpi=4800"}, 4800},
        {{"--dpi", "96", "--dpi", "192"}, 192},
    };
    for (const auto& c : accepted) {
        Options options;
        std::string error;
        EXPECT_TRUE(ParseOptions(c.arguments, &options, &error)) << error;
        EXPECT_EQ(options.dotsPerInch, c.dotsPerInch) << ::testing::PrintToString(c.arguments);
    }
    const std::string range =
        "the resolution must be a whole number of pixels per inch from 1 to "
        "4800, not ";
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } refused[] = {
        {{"--dpi", "0"}, range + "\"0\""},
        {{"--dpi", "-1"}, range + "\"-1\""},
        {{"--dpi=4801"}, range + "\"4801\""},
        {{"--dpi", "abc"}, range + "\"abc\""},
        {{"--dpi", "144.5"}, range + "\"144.5\""},
        {{"--dpi", "+144"}, range + "\"+144\""},
        {{"--dpi", "0000144"}, range + "\"0000144\""},
        {{"--dpi="}, range + "\"\""},
        {{"--dpi"}, "the option --dpi needs a value"},
    };
    for (const auto& c : refused) {
        const HostRun run = RunWmpreview(Joined({"-o", "never.png"}, c.arguments));
        const std::string what = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(run.status, kExitUsage) << what;
        EXPECT_EQ(run.err.rfind("wmpreview: error: " + c.message + "\n", 0), 0u)
            << what << " printed: " << run.err;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_FALSE(Exists("never.png")) << what;
    }
}

TEST_F(HostResolution, At144DpiTheHostRendersTheGoldensOrSaysWhyNot) {
    const int system = SystemResolution();
    if (const char* expected = std::getenv("WMP_DISPLAY_DPI")) {
        ASSERT_EQ(system, std::atoi(expected)) << "the system's display resolution";
    }
    const int used = ResolutionUsedFor(kAskedFor);
    const std::vector<GoldenCase> cases = GoldenCases();
    ASSERT_GE(cases.size(), 3u) << GoldenFolder() + "/cases.txt";
    for (const GoldenCase& c : cases) {
        const std::string output = "dpi-" + c.name + ".png";
        const HostRun run =
            RunWmpreview(Joined({"--dpi", std::to_string(kAskedFor), "-o", output}, c.arguments));
        ASSERT_EQ(run.status, kExitOk) << c.name << ": " << run.err;
        EXPECT_NE(run.out.find(SummaryAt(used)), std::string::npos) << c.name << ": " << run.out;
        const Image written = Decode(output);
        if (used == kAskedFor) {
            EXPECT_EQ(run.err, "") << c.name;
            const Image golden = Decode(GoldenFolder() + "/" + c.name + ".png");
            ASSERT_GT(golden.width, 0) << c.name << ": no golden";
            EXPECT_TRUE(SameImage(written, golden)) << c.name;
            EXPECT_GT(PicturePixels(written), 500) << c.name << ": the picture is drawn";
        } else {
            // Exactly one line, and the picture is the one the system's resolution gives.
            EXPECT_EQ(run.err, NoticeFor(used)) << c.name;
            const HostRun plain = RunWmpreview(Joined({"-o", "plain-" + output}, c.arguments));
            ASSERT_EQ(plain.status, kExitOk) << plain.err;
            EXPECT_TRUE(SameImage(written, Decode("plain-" + output))) << c.name;
        }
    }
}

TEST_F(HostResolution, TheFileRecordsTheResolutionTheCanvasReported) {
    for (const int asked : {0, kAskedFor}) {
        // Without --dpi the host asks for 96.
        const int expected = ResolutionUsedFor(asked == 0 ? 96 : asked);
        std::vector<std::string> arguments = {"--size", "40x30", "-o", "recorded.bmp"};
        if (asked != 0) arguments = Joined({"--dpi", std::to_string(asked)}, arguments);
        const HostRun run = RunWmpreview(arguments);
        ASSERT_EQ(run.status, kExitOk) << run.err;
        EXPECT_NE(run.out.find(SummaryAt(expected)), std::string::npos) << run.out;
        std::ifstream file("recorded.bmp", std::ios::binary);
        unsigned char header[46] = {};
        ASSERT_TRUE(file.read(reinterpret_cast<char*>(header), sizeof(header)));
        const std::uint32_t vertical = header[42] | header[43] << 8 | header[44] << 16 |
                                       static_cast<std::uint32_t>(header[45]) << 24;
        EXPECT_EQ(vertical, PixelsPerMetre(expected)) << "asked for " << asked;
    }
}

// The program itself, not only the code behind it: main(), its arguments as the system hands them
// over, and a process that starts at the system's resolution.
TEST_F(HostResolution, TheProgramAt144DpiWritesTheGoldens) {
    const int used = ResolutionUsedFor(kAskedFor);
    const std::string program = JoinPath(ProgramDirectory(), "wmpreview");
    ASSERT_EQ(program.find(' '), std::string::npos) << "a blank in " << program;
    for (const GoldenCase& c : GoldenCases()) {
        const std::string output = "program-" + c.name + ".png";
        std::string command = program + " --dpi " + std::to_string(kAskedFor) + " -o " + output;
        for (const std::string& argument : c.arguments) command += " " + argument;
        command += " >program-out.txt 2>program-err.txt";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream err("program-err.txt");
        const std::string printed((std::istreambuf_iterator<char>(err)), {});
        if (used == kAskedFor) {
            EXPECT_EQ(printed, "") << c.name;
            EXPECT_TRUE(SameImage(Decode(output), Decode(GoldenFolder() + "/" + c.name + ".png")))
                << c.name;
        } else {
            EXPECT_EQ(printed, NoticeFor(used)) << c.name;
        }
    }
}

}  // namespace
