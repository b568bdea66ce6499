// The command line's own rules, run in-process on both targets: settings files without a pair,
// the plug-in named by its path and the system's words when it does not load, option values,
// what the host prints back of the user's text, the help's wording, and the contact sheet's
// labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/cli.h"
#include "host/contact_sheet.h"
#include "host/help.h"
#include "host/plugin_loader.h"
#include "host/preview_renderer.h"
#include "host/tests/host_test_support.h"

namespace {

int PVW_CALL PaintThatFails(void*, const SettingNode*, PVW_HDC) { return 0; }

// A paint the plug-in ends with 0 for settings that are there: the host says that the request
// failed inside the plug-in, not that the list was empty.
TEST(PreviewRendererTest, AFailedPaintSaysWhatTheResultMeans) {
    std::string error;
    const std::unique_ptr<PluginLibrary> library =
        PluginLibrary::Load(PluginLibrary::DefaultPath(), &error);
    ASSERT_NE(library, nullptr) << error;
    const std::unique_ptr<PreviewRenderer> renderer = PreviewRenderer::Create(*library, &error);
    ASSERT_NE(renderer, nullptr) << error;
    library->paint = PaintThatFails;
    EXPECT_EQ(renderer->Paint({{"piw_size", "1000"}}, 20, 20, &error), nullptr);
    EXPECT_NE(error.find("PVW_PaintImage returned 0"), std::string::npos) << error;
    EXPECT_NE(error.find("failed inside the plug-in"), std::string::npos) << error;
    EXPECT_EQ(renderer->Paint({}, 20, 20, &error), nullptr);
    EXPECT_NE(error.find("there were no settings"), std::string::npos) << error;
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Runs of blanks and line breaks as one blank, so wrapped text compares with the same words
// wrapped elsewhere.
std::string Unwrapped(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    return out;
}

// A control byte or DEL anywhere but at a line's end: text that reached the terminal raw.
bool HasRawControl(const std::string& text) {
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
    }
    return false;
}

TEST(HostCommandLine, SettingsFilesWithoutAPairAreAnErrorNotAFailureOfThePlugin) {
    WriteText("empty.txt", "");
    WriteText("comments.txt", "# only a comment\n\n   \n\t# and another\n");
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"-s", "empty.txt"}, "the settings file empty.txt holds no KEY=VALUE pair"},
        {{"-s", "comments.txt"}, "the settings file comments.txt holds no KEY=VALUE pair"},
        {{"-s", "empty.txt", "--settings=comments.txt"},
         "the settings files empty.txt, comments.txt hold no KEY=VALUE pair"},
        {{"--contact-sheet", "-s", "empty.txt"},
         "the settings file empty.txt holds no KEY=VALUE pair"},
    };
    for (const auto& c : cases) {
        std::remove("preview.png");
        std::remove("contact-sheet.png");
        const HostRun run = RunWmpreview(c.arguments);
        const std::string what = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(run.status, kExitUsage) << what;
        EXPECT_NE(run.err.find("wmpreview: error: " + c.message +
                               ", so there is nothing to render (without any settings the "
                               "sample is rendered)"),
                  std::string::npos)
            << what << ": " << run.err;
        EXPECT_EQ(run.err.find("plug-in"), std::string::npos) << what << ": " << run.err;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_FALSE(Exists("preview.png")) << what;
        EXPECT_FALSE(Exists("contact-sheet.png")) << what;
    }
    // One pair from anywhere is something to render.
    const HostRun run = RunWmpreview({"-s", "empty.txt", "piw_size=100", "-o", "one-pair.png"});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_TRUE(Exists("one-pair.png"));
}

// What follows "cannot load NAME: " in the message: the system's reason in words.
std::string LoadReason(const std::string& err, const std::string& name) {
    const std::string prefix =
        "wmpreview: error: cannot load the plug-in: cannot load " + name + ": ";
    if (err.rfind(prefix, 0) != 0) return "";
    return err.substr(prefix.size());
}

bool HasTwoWords(const std::string& text) {
    int letters = 0, words = 0;
    for (char c : text + " ") {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter) {
            ++letters;
        } else {
            if (letters >= 2) ++words;
            letters = 0;
        }
    }
    // "error" is not a reason.
    return words >= 3;
}

TEST(HostCommandLine, APluginThatDoesNotLoadIsExplainedInTheSystemsWords) {
    WriteText("not-a-plugin.dll", "plain text, no library\n");
    for (const char* name : {"no-such-plugin.dll", "not-a-plugin.dll", "no-folder/plugin.dll"}) {
        const HostRun run = RunWmpreview({"-p", name, "piw_size=100", "-o", "never.png"});
        EXPECT_EQ(run.status, kExitPlugin) << name;
        const std::string reason = LoadReason(run.err, name);
        EXPECT_TRUE(HasTwoWords(reason)) << name << ": " << run.err;
        // Windows' text for a file that is no library holds a placeholder for the file's name.
        EXPECT_EQ(reason.find("%1"), std::string::npos) << run.err;
        EXPECT_FALSE(Exists("never.png")) << name;
    }
}

TEST(HostCommandLine, APluginNameWithoutAFolderIsAFileInTheCurrentFolder) {
    const std::string original = PluginLibrary::DefaultPath();
    const std::string extension = original.substr(original.rfind('.'));
    const std::string copy = "copied_watermark_preview" + extension;
    WriteText(copy, ReadAll(original));
    const HostRun run = RunWmpreview({"-p", copy, "piw_filepath=" + SamplePicturePath(),
                                      "piw_size=1000", "-o", "bare-name.png"});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_TRUE(SameImage(
        Decode("bare-name.png"),
        PaintDirectly({{"piw_filepath", SamplePicturePath()}, {"piw_size", "1000"}}, 300, 424)));
}

TEST(HostCommandLine, APluginNameWithoutAFolderIsNotSearchedForElsewhere) {
    // The plug-in's own file name, which lies next to the program but not in the current folder:
    // neither the library search path nor the program's folder stands in for the current one.
    const std::string original = PluginLibrary::DefaultPath();
    const std::string name = original.substr(original.find_last_of("\\/") + 1);
    std::remove(name.c_str());
    const HostRun run = RunWmpreview({"-p", name, "piw_size=100", "-o", "never.png"});
    EXPECT_EQ(run.status, kExitPlugin) << run.err;
    EXPECT_TRUE(HasTwoWords(LoadReason(run.err, name))) << run.err;
    EXPECT_FALSE(Exists("never.png"));
}

TEST(HostCommandLine, ALongOptionsValueMayFollowAnEqualsSign) {
    WriteText("equals.txt", "piw_filepath=" + SamplePicturePath() + "\npiw_size=1200\n");
    const HostRun run = RunWmpreview(
        {"--settings=equals.txt", "--size=120x90", "--format=bmp32", "--output=equals.out"});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_TRUE(SameImage(
        Decode("equals.out"),
        PaintDirectly({{"piw_filepath", SamplePicturePath()}, {"piw_size", "1200"}}, 120, 90)));
    EXPECT_NE(HelpText().find("--size=600x848"), std::string::npos);
}

TEST(HostCommandLine, WhatThePluginIsGivenIsPrintedWithControlCharactersEscaped) {
    WriteText("controls.txt", std::string("piw_size=10\0\x1B[31mred\n", 21) +
                                  "k\x01=v\x7F\ntab=a\tb\nc1=\xC2\x9B"
                                  "2J\n");
    const HostRun run =
        RunWmpreview({"-s", "controls.txt", "esc\x1B]0;title\x07=x", "-o", "c.png"});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    for (const char* line :
         {"  piw_size=10\\x00\\x1B[31mred\n", "  k\\x01=v\\x7F\n", "  tab=a\\tb\n",
          "  c1=\\xC2\\x9B2J\n", "  esc\\x1B]0;title\\x07=x\n"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " not in:\n" << run.out;
    }
    EXPECT_FALSE(HasRawControl(run.out)) << run.out;
}

TEST(HostCommandLine, TheUsersTextInMessagesIsEscaped) {
    WriteText("control-line.txt", "piw_size=1\nbad\x1B[2J line\n");
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--\x1B[2J"}, "unknown option \"--\\x1B[2J\""},
        {{"\xFF\x1B=1"}, "the setting \"\\xFF\\x1B\" is not valid UTF-8"},
        {{"no\x07pair"}, "\"no\\x07pair\" is neither an option nor a key=value pair"},
        {{"--format", "png\r"}, "unknown output format \"png\\r\""},
        {{"-s", "control-line.txt"}, "line 2 has no '=': \"bad\\x1B[2J line\""},
        {{"-s", "no\nsuch.txt"}, "cannot read the settings file no\\nsuch.txt"},
        {{"--help=\x1B"}, "the option --help takes no value, not \"\\x1B\""},
    };
    for (const auto& c : cases) {
        const HostRun run = RunWmpreview(c.arguments);
        const std::string what = ::testing::PrintToString(c.arguments);
        EXPECT_NE(run.status, kExitOk) << what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << what << ": " << run.err;
        EXPECT_FALSE(HasRawControl(run.err)) << what << ": " << run.err;
    }
    const HostRun warned = RunWmpreview({"piw_filepath=bell\x07.bmp", "piw_size=1", "-o", "w.png"});
    EXPECT_EQ(warned.status, kExitOk);
    EXPECT_NE(warned.err.find("the watermark picture \"bell\\x07.bmp\""), std::string::npos)
        << warned.err;
    EXPECT_FALSE(HasRawControl(warned.err + warned.out));
}

// docs/using.md is the users' guide to wmpreview, the dialog, the web page and the settings.
TEST(HostCommandLine, HelpAndUsersGuideDescribeNumbersInTheSameWordsAsThePluginReadsThem) {
    const std::string numbers =
        "A number may have a fraction, written with the decimal separator of the user's locale; "
        "the plug-in rounds it to a whole number, halves away from zero.";
    const std::string help = Unwrapped(HelpText());
    EXPECT_NE(help.find(numbers), std::string::npos) << help;
    EXPECT_EQ(help.find("whole number)"), std::string::npos) << help;
    const std::string guide = Unwrapped(ReadAll(WMP_SOURCE_DIR "/docs/using.md"));
    ASSERT_FALSE(guide.empty());
    EXPECT_NE(guide.find(numbers), std::string::npos);
    EXPECT_EQ(guide.find("whole hundredths"), std::string::npos);
    // The units the plug-in's arithmetic has: offsets move by offset x sheet height / paper
    // height with the paper in thousandths of an inch, and 1000 is the picture's own size.
    for (const std::string* text : {&help, &guide}) {
        EXPECT_NE(text->find("thousandths of an inch on the paper, a number (1000 moves the "
                             "picture one inch)"),
                  std::string::npos);
        EXPECT_NE(text->find("tenths of a percent, a number"), std::string::npos);
        EXPECT_EQ(text->find("hundredths of an inch"), std::string::npos);
    }
}

TEST(HostCommandLine, HelpAndUsersGuideSayWhatTheResolutionDoesInTheSameWords) {
    const std::string help = Unwrapped(HelpText());
    const std::string guide = Unwrapped(ReadAll(WMP_SOURCE_DIR "/docs/using.md"));
    ASSERT_FALSE(guide.empty());
    for (const char* words :
         {"the same settings at 144 dpi draw the picture at two thirds of its 96 dpi size on the "
          "same canvas",
          "On Windows the display's setting decides", "--dpi N", "1 to 4800"}) {
        EXPECT_NE(help.find(words), std::string::npos) << words << " not in the help:\n" << help;
        EXPECT_NE(guide.find(words), std::string::npos) << words << " not in docs/using.md";
    }
}

// The manual page (host/wmpreview.1, installed with the Linux package) is written from the help:
// every option and every setting key the help names is in it, and so is every exit status.
TEST(HostCommandLine, TheManualPageNamesEveryOptionKeyAndExitStatusOfTheHelp) {
    std::string manual = ReadAll(WMP_SOURCE_DIR "/host/wmpreview.1");
    ASSERT_FALSE(manual.empty());
    // roff writes a hyphen-minus as \-.
    for (std::string::size_type at; (at = manual.find("\\-")) != std::string::npos;) {
        manual.erase(at, 1);
    }
    const std::string help = HelpText();
    std::vector<std::string> words;
    for (std::string::size_type at = 0; (at = help.find('-', at)) != std::string::npos;) {
        std::string::size_type end = at;
        while (end < help.size() &&
               (help[end] == '-' || std::islower(static_cast<unsigned char>(help[end])))) {
            ++end;
        }
        const bool option = at == 0 || help[at - 1] == ' ' || help[at - 1] == '\n';
        if (option && end - at >= 2) words.push_back(help.substr(at, end - at));
        at = end;
    }
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // A setting key is a line's first word, indented by two blanks and written with '_'.
        if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ' && line[2] != '-') {
            const std::string key = line.substr(2, line.find(' ', 2) - 2);
            if (key.find('_') != std::string::npos || key == "orientation" || key == "layout") {
                words.push_back(key);
            }
        }
    }
    ASSERT_GE(words.size(), 25u);
    for (const std::string& word : words) {
        EXPECT_NE(manual.find(word), std::string::npos) << word << " is not in the manual page";
    }
    for (const char* status : {".B 0\n", ".B 1\n", ".B 2\n", ".B 3\n"}) {
        EXPECT_NE(manual.find(status), std::string::npos) << status << " is not in the manual page";
    }
}

// The text each document gives a setting key: the help's entry (its line and the indented lines
// under it), the manual page's (from ".B key" to the next paragraph) and a Markdown table's row.
std::string HelpEntry(const std::string& help, const std::string& key) {
    std::string::size_type at = help.find("\n  " + key + " ");
    if (at == std::string::npos) return "";
    std::string::size_type end = help.find('\n', at + 1);
    while (end != std::string::npos && help.compare(end, 6, "\n     ") == 0) {
        end = help.find('\n', end + 1);
    }
    return help.substr(at, end - at);
}
std::string ManualEntry(const std::string& manual, const std::string& key) {
    const std::string::size_type at = manual.find(".B " + key + "\n");
    if (at == std::string::npos) return "";
    return manual.substr(at, std::min(manual.find("\n.TP", at), manual.find("\n.SH", at)) - at);
}
std::string TableRow(const std::string& markdown, const std::string& key) {
    const std::string::size_type at = markdown.find("\n| `" + key + "` |");
    return at == std::string::npos ? "" : markdown.substr(at, markdown.find('\n', at + 1) - at);
}

// Every "tenths of a percent", "hundredths of a millimetre", "thousandths of an inch" in a text.
std::vector<std::string> UnitsIn(const std::string& text) {
    const std::string flat = Unwrapped(text);
    std::vector<std::string> units;
    for (const char* fraction : {"tenths of ", "hundredths of ", "thousandths of "}) {
        for (std::string::size_type at = 0; (at = flat.find(fraction, at)) != std::string::npos;) {
            std::string::size_type end = flat.find(' ', at + std::strlen(fraction));
            end = flat.find_first_of(" ,;:.)", end + 1);
            units.push_back(flat.substr(at, end - at));
            at = end;
        }
    }
    std::sort(units.begin(), units.end());
    return units;
}

// A key's unit is written in four places a user reads: --help, the manual page, the users' guide
// (docs/using.md) and the integration notes. Each gives every key the help's units and no other.
TEST(HostCommandLine, EveryDocumentGivesEachKeyTheUnitsOfTheHelp) {
    const std::string help = HelpText();
    const std::string documents[] = {ReadAll(WMP_SOURCE_DIR "/host/wmpreview.1"),
                                     ReadAll(WMP_SOURCE_DIR "/docs/using.md"),
                                     ReadAll(WMP_SOURCE_DIR "/docs/INTEGRATION.md")};
    const char* names[] = {"the manual page", "docs/using.md", "INTEGRATION.md"};
    int withUnits = 0;
    for (const char* key : {"documentsize_x", "documentsize_y", "orientation", "layout",
                            "piw_perlogicalpage", "piw_filepath", "piw_size", "piw_repeat",
                            "piw_position", "piw_positionx_inch", "piw_positiony_inch"}) {
        const std::string entry = HelpEntry(help, key);
        ASSERT_FALSE(entry.empty()) << key << " is not in the help";
        const std::vector<std::string> units = UnitsIn(entry);
        withUnits += units.empty() ? 0 : 1;
        const std::string entries[] = {ManualEntry(documents[0], key), TableRow(documents[1], key),
                                       TableRow(documents[2], key)};
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(entries[i].empty()) << key << " has no entry in " << names[i];
            EXPECT_EQ(UnitsIn(entries[i]), units) << key << " in " << names[i] << ":" << entries[i];
        }
    }
    EXPECT_EQ(withUnits, 5) << "the two paper sizes, the picture's size and the two offsets";
}

TEST(ContactSheet, ALabelTooWideForItsPanelIsCutToItsNumberOrLeftOut) {
    const struct {
        int width, scale;
        const char* fitting;
    } cases[] = {
        {83, 1, "6 bottomcenter"},  {82, 1, "6"},  {5, 1, "6"}, {4, 1, ""},
        {166, 2, "6 bottomcenter"}, {165, 2, "6"}, {9, 2, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FittingLabel("6 bottomcenter", c.width, c.scale), c.fitting)
            << c.width << " at " << c.scale;
    }
}

TEST(ContactSheet, LabelsStayUnderTheirOwnPanels) {
    WriteText("narrow.txt", "piw_filepath=" + SamplePicturePath() + "\npiw_size=1500\n");
    for (const auto& size :
         {std::make_pair(61, 37), std::make_pair(4, 9), std::make_pair(200, 60)}) {
        const std::string text = std::to_string(size.first) + "x" + std::to_string(size.second);
        const HostRun run = RunWmpreview(
            {"--contact-sheet", "-s", "narrow.txt", "--size", text, "-o", "narrow.png"});
        ASSERT_EQ(run.status, kExitOk) << run.err;
        const Image sheet = Decode("narrow.png");
        const ContactSheetLayout layout = LayOutContactSheet(size.first, size.second);
        ASSERT_EQ(sheet.width, layout.width);
        // Each label band: ink only under a panel, and under every panel wide enough for a
        // number.
        for (int row = 0; row < 2; ++row) {
            const int top = layout.PanelY(4 * row) + size.second;
            const int bottom = row == 0 ? layout.PanelY(4) : layout.height;
            int outside = 0;
            int inside[4] = {};
            for (int y = top; y < bottom; ++y) {
                for (int x = 0; x < sheet.width; ++x) {
                    if (sheet.At(x, y) != 0x202020) continue;
                    int under = -1;
                    for (int column = 0; column < 4; ++column) {
                        const int left = layout.PanelX(4 * row + column);
                        if (x >= left && x < left + size.first) under = column;
                    }
                    if (under < 0) {
                        ++outside;
                    } else {
                        ++inside[under];
                    }
                }
            }
            EXPECT_EQ(outside, 0) << text << " row " << row;
            for (int column = 0; column < 4; ++column) {
                // A number is 5 pixels wide: under a narrower panel there is no label.
                if (size.first >= 5) {
                    EXPECT_GT(inside[column], 0) << text << " panel " << column;
                } else {
                    EXPECT_EQ(inside[column], 0) << text << " panel " << column;
                }
            }
        }
    }
}

}  // namespace
