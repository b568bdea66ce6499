// Many random scenes folded into one checksum per range of seeds. The checksums were made under
// Wine by tools/make-goldens.sh; Linux must give the same. A failing range names its first
// differing seed; WMP_SCENE_SEED=<n> paints that seed alone and prints its settings.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "host/plugin_loader.h"
#include "support/bmp_fixtures.h"
#include "support/golden_image.h"
#include "support/golden_scenes.h"

namespace {

// A seed fixes a scene completely; the scene is painted through the loaded plug-in and hashed, and
// the hashes of 30 seeds are folded into one, giving 8 ranges for 240 seeds. The test then takes
// one of three paths: one seed alone when the environment names it, writing a new checksum file
// when a write directory is set, or comparing with the stored file. Seed checksums are stored next
// to the range ones so that a differing range can be traced to its seeds. A change to the
// generator or to the order of its draws changes the scenes and calls for new goldens.
constexpr int kSeeds = 240;
constexpr int kSeedsPerRange = 30;
constexpr const char* kChecksumFile = "random_scenes.txt";

// splitmix64: the same numbers on every target, unlike the standard distributions.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
    // Unsigned arithmetic wraps by definition, so the overflowing additions and multiplications
    // give the same bits on every target.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number in [low, high].
    int Between(int low, int high) {
        // Needs low <= high, and a span that fits in an int. Between(-5000, 5000) takes the
        // remainder by 10001, giving 0 to 10000, and shifts it down by 5000.
        return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool OneIn(int n) { return Between(1, n) == 1; }

  private:
    std::uint64_t state_;
};

// Widens one char at a time without decoding, which is right for the ASCII names and digits used
// here.
WString Wide(const std::string& text) { return WString(text.begin(), text.end()); }

struct RandomScene {
    int width = 0;
    int height = 0;
    bool bottomUp = false;
    std::vector<std::pair<WString, WString>> settings;
};

// Each draw moves the generator on, so adding, removing or reordering one changes what later draws
// of the same seed give.
RandomScene MakeScene(int seed) {
    Random random(static_cast<std::uint64_t>(seed));
    RandomScene scene;
    // One scene in eight gets a tiny canvas, at most 12 pixels either way, to reach the rounding
    // and clipping cases that larger ones seldom meet.
    if (random.OneIn(8)) {
        scene.width = random.Between(1, 12);
        scene.height = random.Between(1, 12);
    } else {
        scene.width = random.Between(13, 260);
        scene.height = random.Between(13, 230);
    }
    scene.bottomUp = random.OneIn(4);
    auto& s = scene.settings;
    s.push_back({WIDE("jobtype"), WIDE("print")});
    // Values 0 and 3 both leave the paper size out, so half of the scenes rely on the default.
    switch (random.Between(0, 3)) {
        case 1:
            s.push_back({WIDE("documentsize_x"), WIDE("21000")});
            s.push_back({WIDE("documentsize_y"), WIDE("29700")});
            break;
        case 2:
            // Paper of at least 100 thousandths of an inch either way: below that the custom
            // offset has no defined scale.
            s.push_back(
                {WIDE("documentsize_x"), Wide(std::to_string(random.Between(3000, 60000)))});
            s.push_back(
                {WIDE("documentsize_y"), Wide(std::to_string(random.Between(3000, 60000)))});
            break;
        default:
            break;
    }
    if (random.OneIn(3)) s.push_back({WIDE("orientation"), WIDE("landscape")});
    if (random.OneIn(5)) s.push_back({WIDE("layout"), WIDE("6pagespersheet")});
    if (random.OneIn(4)) s.push_back({WIDE("piw_perlogicalpage"), WIDE("on")});

    struct Picture {
        const char* name;
        int maxSize;  // keeps the drawn picture within a few hundred pixels
    };
    // The limits run against the picture sizes: the 1x1 picture may be asked for at up to 300000,
    // the 400x300 ones at no more than 4000.
    static const Picture kPictures[] = {
        {"@gradient400x300.bmp", 4000}, {"@gradient400x300.bmp", 1500}, {"@square50x50.bmp", 30000},
        {"@distinct7x5.bmp", 200000},   {"@tall9x40.bmp", 40000},       {"@dot1x1.bmp", 300000},
        {"@upper400x300.BMP", 3000},    {"@missing.bmp", 1000},         {"@text.bmp", 1000},
        {"@gradient400x300.dib", 1000},
    };
    // The bounds are the first and last index of the ten entries above; a new entry needs a new
    // upper bound.
    const Picture& picture = kPictures[random.Between(0, 9)];
    if (!random.OneIn(12)) s.push_back({WIDE("piw_filepath"), Wide(picture.name)});
    // Of ten equally likely values, 0 leaves the size out, 1 gives a negative size and the other
    // eight a positive one. The limit comes from the drawn picture even when its path was left out
    // above.
    const int sizeKind = random.Between(0, 9);
    if (sizeKind == 1) {
        s.push_back({WIDE("piw_size"), Wide(std::to_string(-random.Between(1, picture.maxSize)))});
    } else if (sizeKind != 0) {
        s.push_back({WIDE("piw_size"), Wide(std::to_string(random.Between(1, picture.maxSize)))});
    }
    // Values 0 to 2 give "on", 3 gives the upper-case spelling, and 4 to 8 leave the setting out.
    const int repeat = random.Between(0, 8);
    if (repeat < 3) s.push_back({WIDE("piw_repeat"), WIDE("on")});
    if (repeat == 3) s.push_back({WIDE("piw_repeat"), WIDE("ON")});
    static const char* const kPositions[] = {"topleft",    "topcenter",    "topright",
                                             "bottomleft", "bottomcenter", "bottomright",
                                             "center",     "Center",       "custom"};
    if (!random.OneIn(6))
        s.push_back({WIDE("piw_position"), Wide(kPositions[random.Between(0, 8)])});
    // The offsets are drawn whatever the position is, so they also occur beside positions other
    // than "custom". Separate statements fix the order of the two draws, x before y.
    if (random.OneIn(2)) {
        s.push_back(
            {WIDE("piw_positionx_inch"), Wide(std::to_string(random.Between(-5000, 5000)))});
        s.push_back(
            {WIDE("piw_positiony_inch"), Wide(std::to_string(random.Between(-5000, 5000)))});
    }
    return scene;
}

std::string Describe(int seed, const RandomScene& scene) {
    std::ostringstream out;
    out << "seed " << seed << ": canvas " << scene.width << "x" << scene.height
        << (scene.bottomUp ? " bottom-up" : "");
    for (const auto& [key, value] : scene.settings) {
        out << "\n  " << std::string(key.begin(), key.end()) << " = \""
            << std::string(value.begin(), value.end()) << "\"";
    }
    return out.str();
}

std::string Hex(std::uint64_t value) {
    // Sixteen digits and the terminator. The zero padding gives every checksum the same width, so
    // comparing the texts is comparing the numbers.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

struct Checksums {
    std::map<int, std::string> ranges;  // by first seed
    std::map<int, std::string> seeds;
};

// Gives nothing when the file cannot be opened. Lines that start with neither "range" nor "seed",
// such as the heading, are passed over.
std::optional<Checksums> ReadChecksums(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    Checksums sums;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        int first = 0;
        fields >> kind >> first;
        if (kind == "range") {
            int last = 0;
            std::string sum;
            // The last seed is read only to get past it: "range 30 59 <sum>" is stored under 30.
            fields >> last >> sum;
            sums.ranges[first] = sum;
        } else if (kind == "seed") {
            std::string sum;
            fields >> sum;
            sums.seeds[first] = sum;
        }
    }
    return sums;
}

class PreviewScenesRandom : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        plugin_ = PluginLibrary::Load(PluginLibrary::DefaultPath(), &error);
        ASSERT_NE(plugin_, nullptr) << error;
        ASSERT_TRUE(pictures_.ok() && scenes::PreparePictures(pictures_.path()));
    }

    // The seed's canvas, folded with its size, as one checksum; 0 when it could not be painted.
    std::uint64_t PaintSeed(void* object, int seed, const RandomScene& scene) {
        const SettingsList settings = scenes::BuildSettings(scene.settings, pictures_.path());
        int result = 0;
        const std::unique_ptr<Canvas> canvas = scenes::Paint(
            plugin_->paint, object, settings, scene.width, scene.height, scene.bottomUp, &result);
        EXPECT_NE(canvas, nullptr) << Describe(seed, scene);
        if (canvas == nullptr) return 0;
        // Not fatal, so the seed is still hashed. The result is folded in below as well, so a
        // refused paint changes the checksum even if the pixels happen to match.
        EXPECT_EQ(result, 1) << Describe(seed, scene);
        std::uint64_t hash = 0xcbf29ce484222325ull;
        // Without the size, canvases of 10 x 20 and 20 x 10 holding the same pixel sequence could
        // give the same checksum. The hash so far is then the start value for the pixels.
        for (const int value : {scene.width, scene.height, result}) {
            hash = (hash ^ static_cast<std::uint32_t>(value)) * 0x100000001b3ull;
        }
        return golden::Fnv1a64(golden::FromCanvas(*canvas), hash);
    }

    std::unique_ptr<PluginLibrary> plugin_;
    fixtures::TempDirectory pictures_;
};

TEST_F(PreviewScenesRandom, ChecksumsPerSeedRangeMatchTheGoldens) {
    const char* only = std::getenv("WMP_SCENE_SEED");
    if (only != nullptr) {
        // Text that is not a number reads as seed 0. Seeds from 240 up can be painted too, but the
        // file written below has no line for them, so they fail against "(none)".
        const int seed = std::atoi(only);
        const RandomScene scene = MakeScene(seed);
        // The object is new here, while in a full run it has already painted the earlier seeds of
        // its range. A seed that differs only in the full run therefore points to state carried
        // over between paints.
        void* object = plugin_->create();
        ASSERT_NE(object, nullptr);
        const std::string sum = Hex(PaintSeed(object, seed, scene));
        plugin_->release(object);
        const std::optional<Checksums> expected =
            ReadChecksums(golden::Directory() / kChecksumFile);
        const std::string want =
            expected && expected->seeds.count(seed) ? expected->seeds.at(seed) : "(none)";
        std::printf("%s\n  checksum %s, golden %s\n", Describe(seed, scene).c_str(), sum.c_str(),
                    want.c_str());
        EXPECT_EQ(sum, want) << Describe(seed, scene);
        return;
    }

    Checksums actual;
    for (int first = 0; first < kSeeds; first += kSeedsPerRange) {
        // One object per range: its memory device context is reused across canvas sizes.
        void* object = plugin_->create();
        ASSERT_NE(object, nullptr);
        std::uint64_t range = 0xcbf29ce484222325ull;
        for (int seed = first; seed < first + kSeedsPerRange; ++seed) {
            const std::uint64_t sum = PaintSeed(object, seed, MakeScene(seed));
            actual.seeds[seed] = Hex(sum);
            // The fold depends on order, so the same seed checksums in another order give another
            // range checksum.
            range = (range ^ sum) * 0x100000001b3ull;
        }
        plugin_->release(object);
        actual.ranges[first] = Hex(range);
    }

    // When goldens are written nothing is compared: the test returns once the file is out.
    const std::filesystem::path writeTo = golden::WriteDirectory();
    if (!writeTo.empty()) {
        std::ofstream out(writeTo / kChecksumFile, std::ios::trunc);
        out << "# Random preview scenes painted by the real GDI under Wine "
               "(tools/make-goldens.sh).\n";
        for (const auto& [first, sum] : actual.ranges) {
            out << "range " << first << " " << first + kSeedsPerRange - 1 << " " << sum << "\n";
        }
        for (const auto& [seed, sum] : actual.seeds) out << "seed " << seed << " " << sum << "\n";
        // A stream that failed to open stays in its failed state, so this one check covers the
        // opening as well as the writes.
        ASSERT_TRUE(static_cast<bool>(out));
        return;
    }

    const std::optional<Checksums> expected = ReadChecksums(golden::Directory() / kChecksumFile);
    ASSERT_TRUE(expected.has_value()) << "no " << (golden::Directory() / kChecksumFile).string();
    for (const auto& [first, sum] : actual.ranges) {
        const auto want = expected->ranges.find(first);
        ASSERT_NE(want, expected->ranges.end()) << "no golden for the range from seed " << first;
        // The stored seed lines are consulted only for a range that differs.
        if (want->second == sum) continue;
        int differing = 0;
        int firstSeed = -1;
        for (int seed = first; seed < first + kSeedsPerRange; ++seed) {
            const auto seedWant = expected->seeds.find(seed);
            // A seed without a stored line counts as differing.
            if (seedWant != expected->seeds.end() && seedWant->second == actual.seeds[seed]) {
                continue;
            }
            if (firstSeed < 0) firstSeed = seed;
            ++differing;
        }
        // Not fatal, so the remaining ranges are still compared and reported. The scene can be
        // built again for the message because the seed alone determines it.
        ADD_FAILURE() << "seeds " << first << " to " << first + kSeedsPerRange - 1 << ": checksum "
                      << sum << ", golden " << want->second << "; " << differing
                      << " seeds differ, the first " << firstSeed << " (rerun it with "
                      << "WMP_SCENE_SEED=" << firstSeed << ")\n"
                      << Describe(firstSeed, MakeScene(firstSeed));
    }
}

}  // namespace
