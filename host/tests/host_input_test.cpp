// What the host makes of its input before the plug-in sees it: UTF-8 to UTF-16, settings files,
// and the list handed over.
#include <gtest/gtest.h>

#include "host/options.h"
#include "host/preview_renderer.h"
#include "host/printable.h"
#include "host/settings_input.h"
#include "host/utf16.h"

namespace {

PluginString Units(std::initializer_list<unsigned> units) {
    PluginString text;
    for (unsigned unit : units) text.push_back(static_cast<PVW_WCHAR>(unit));
    return text;
}

TEST(Utf8ToUtf16, ConvertsEveryLengthOfSequence) {
    const struct {
        const char* utf8;
        PluginString expected;
    } cases[] = {
        {"", Units({})},
        {"on", Units({'o', 'n'})},
        {"\xC3\xA9", Units({0xE9})},                    // two bytes
        {"\xE2\x82\xAC", Units({0x20AC})},              // three bytes
        {"\xEF\xBF\xBF", Units({0xFFFF})},              // last of the first plane
        {"\xF0\x9F\x96\xBC", Units({0xD83D, 0xDDBC})},  // a surrogate pair
        {"\xF4\x8F\xBF\xBF", Units({0xDBFF, 0xDFFF})},  // U+10FFFF, the last code point
    };
    for (const auto& c : cases) {
        PluginString out = Units({'?'});
        EXPECT_TRUE(Utf8ToUtf16(c.utf8, &out)) << c.utf8;
        EXPECT_EQ(out, c.expected) << c.utf8;
    }
}

TEST(Utf8ToUtf16, RefusesInvalidUtf8) {
    const char* cases[] = {
        "\x80",              // continuation byte without a lead
        "\xC3",              // truncated
        "a\xE2\x82",         // truncated at the end
        "\xC0\xAF",          // overlong '/'
        "\xE0\x80\xAF",      // overlong, three bytes
        "\xED\xA0\x80",      // an encoded surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xFF",              // never a UTF-8 byte
        "\xC3\x28",          // lead byte followed by ASCII
    };
    for (const char* text : cases) {
        PluginString out;
        EXPECT_FALSE(Utf8ToUtf16(text, &out)) << "accepted: " << ::testing::PrintToString(text);
    }
}

TEST(Printable, EscapesControlCharactersAndInvalidUtf8AndKeepsTheRest) {
    const struct {
        std::string text;
        std::string printed;
    } cases[] = {
        {"", ""},
        {"piw_size=100", "piw_size=100"},
        {"C:\\pictures\\logo.bmp", "C:\\pictures\\logo.bmp"},  // backslashes kept
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xBC", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xBC"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1B[31m", "\\x1B[31m"},
        {"\t\n\r", "\\t\\n\\r"},
        {"\x7F", "\\x7F"},
        {"\xC2\x85\xC2\x9F\xC2\xA0", "\\xC2\\x85\\xC2\\x9F\xC2\xA0"},  // C1 escaped, NBSP kept
        {"\xFF", "\\xFF"},
        {"\xC3", "\\xC3"},                    // cut short at the end
        {"\xC3(", "\\xC3("},                  // lead byte before ASCII
        {"\xE2\x82", "\\xE2\\x82"},           // each byte of a broken sequence
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // an encoded surrogate
        {"\xC0\xAF", "\\xC0\\xAF"},           // overlong
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Printable(c.text), c.printed) << ::testing::PrintToString(c.text);
        // Printing what was printed changes nothing: no escape is taken for a control.
        EXPECT_EQ(Printable(c.printed), c.printed);
    }
}

TEST(SettingsFile, KeepsPairsInOrderAndSkipsCommentsAndBlankLines) {
    const std::string text =
        "\xEF\xBB\xBF# a comment\r\n"
        "documentsize_x=21000\r\n"
        "\n"
        "   \t\n"
        "  # an indented comment\n"
        "piw_repeat=\n"
        "piw_filepath=C:\\pictures\\a=b.bmp\n"
        "piw_position= center \n"
        "documentsize_x=1\n"
        "=empty key";
    SettingPairs pairs;
    std::string error;
    ASSERT_TRUE(ParseSettingsText(text, &pairs, &error)) << error;
    const SettingPairs expected = {{"documentsize_x", "21000"},
                                   {"piw_repeat", ""},
                                   {"piw_filepath", "C:\\pictures\\a=b.bmp"},
                                   {"piw_position", " center "},
                                   {"documentsize_x", "1"},
                                   {"", "empty key"}};
    ASSERT_EQ(pairs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(pairs[i].key, expected[i].key) << "pair " << i;
        EXPECT_EQ(pairs[i].value, expected[i].value) << "pair " << i;
    }
}

TEST(SettingsFile, NamesTheLineOfAMalformedPair) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"a=1\nno equals sign\n", "line 2 has no '=': \"no equals sign\""},
        {"\n\n\npiw_size\r\n", "line 4 has no '=': \"piw_size\""},
        {"a=1\nb=\xC3\n", "line 2 is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        SettingPairs pairs;
        std::string error;
        EXPECT_FALSE(ParseSettingsText(c.text, &pairs, &error)) << c.text;
        EXPECT_EQ(error, c.message);
    }
}

TEST(SettingList, LinksTheUtf16PairsInTheGivenOrderDuplicatesIncluded) {
    SettingList list;
    std::string error;
    ASSERT_TRUE(
        list.Build({{"a", "1"}, {"b", ""}, {"a", "2"}, {"k\xC3\xA9", "\xE2\x82\xAC"}}, &error));
    std::vector<std::pair<PluginString, PluginString>> walked;
    for (const SettingNode* node = list.Head(); node != nullptr; node = node->next) {
        ASSERT_NE(node->key, nullptr);
        ASSERT_NE(node->value, nullptr);  // an empty value is an empty string, not null
        walked.emplace_back(node->key, node->value);
    }
    ASSERT_EQ(walked.size(), 4u);
    EXPECT_EQ(walked[0], std::make_pair(Units({'a'}), Units({'1'})));
    EXPECT_EQ(walked[1], std::make_pair(Units({'b'}), Units({})));
    EXPECT_EQ(walked[2], std::make_pair(Units({'a'}), Units({'2'})));
    EXPECT_EQ(walked[3], std::make_pair(Units({'k', 0xE9}), Units({0x20AC})));
}

TEST(Options, SettingsFromArgumentsAndFilesKeepTheirCommandLineOrder) {
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions({"a=1", "--settings", "one.txt", "b=", "--format", "bmp32", "-s",
                              "two.txt", "--", "--odd=key", "--size=20x30"},
                             &options, &error))
        << error;
    ASSERT_EQ(options.sources.size(), 6u);
    EXPECT_EQ(options.sources[0].pair.key, "a");
    EXPECT_EQ(options.sources[1].path, "one.txt");
    EXPECT_EQ(options.sources[2].pair.key, "b");
    EXPECT_EQ(options.sources[2].pair.value, "");
    EXPECT_EQ(options.sources[3].path, "two.txt");
    // After "--" everything is a pair, even what looks like an option.
    EXPECT_EQ(options.sources[4].pair.key, "--odd");
    EXPECT_EQ(options.sources[5].pair.key, "--size");
    EXPECT_EQ(options.width, kDefaultCanvasWidth);
    EXPECT_EQ(options.format, ImageFormat::kBmp32);
}

TEST(Options, ALongOptionsValueAfterAnEqualsSignIsTheSameAsTheNextArgument) {
    Options spaced, joined;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--settings", "a=b.txt", "--output", "o=1.png", "--plugin", "p.so",
                              "--size", "20x30", "--format", "bmp32"},
                             &spaced, &error))
        << error;
    ASSERT_TRUE(ParseOptions({"--settings=a=b.txt", "--output=o=1.png", "--plugin=p.so",
                              "--size=20x30", "--format=bmp32"},
                             &joined, &error))
        << error;
    for (const Options* options : {&spaced, &joined}) {
        ASSERT_EQ(options->sources.size(), 1u);
        EXPECT_EQ(options->sources[0].path, "a=b.txt");  // split at the first '='
        EXPECT_EQ(options->outputPath, "o=1.png");
        EXPECT_EQ(options->pluginPath, "p.so");
        EXPECT_EQ(options->width, 20);
        EXPECT_EQ(options->height, 30);
        EXPECT_EQ(options->format, ImageFormat::kBmp32);
    }
}

TEST(Options, CanvasSidesFromOneTo8192) {
    const struct {
        const char* size;
        bool valid;
        int width, height;
    } cases[] = {
        {"1x1", true, 1, 1},         {"8192x8192", true, 8192, 8192},
        {"300x424", true, 300, 424}, {"0x424", false, 0, 0},
        {"300x0", false, 0, 0},      {"8193x10", false, 0, 0},
        {"-3x10", false, 0, 0},      {"10x", false, 0, 0},
        {"x10", false, 0, 0},        {"10", false, 0, 0},
        {"10X10", false, 0, 0},      {"4294967297x1", false, 0, 0},
        {" 10x10", false, 0, 0},     {"10x10x10", false, 0, 0},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        EXPECT_EQ(ParseOptions({"--size", c.size}, &options, &error), c.valid) << c.size;
        if (c.valid) {
            EXPECT_EQ(options.width, c.width) << c.size;
            EXPECT_EQ(options.height, c.height) << c.size;
        }
    }
}

}  // namespace
