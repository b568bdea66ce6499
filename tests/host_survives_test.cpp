// Nothing a request meets takes the host down: pictures on which the system loader would fault,
// an object whose table points at data, a settings list that loops, a canvas that is the process's
// shared stock bitmap. Each case goes through the loaded plug-in, as a host drives it, and the
// same object then paints a normal request exactly as a fresh one does.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "host/plugin_loader.h"
#include "host/tests/gdi_object_count.h"
#include "plugin/watermark_preview.h"
#include "support/bmp_fixtures.h"
#include "support/canvas_pixels.h"
#include "support/fault_helpers.h"
#include "support/gdi_test_support.h"
#include "support/settings_list.h"
#include "watermark_preview_plugin.h"

namespace {

constexpr int kCanvasWidth = 120;
constexpr int kCanvasHeight = 170;
constexpr std::uint32_t kUntouched = 0x00123456;

PluginLibrary& Plugin() { return fault_helpers::LoadedPlugin(); }

using Pixels = std::vector<std::uint32_t>;

void Put(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A file header and an info header as the fields say, true or not.
std::vector<unsigned char> Headers(std::uint32_t fileSize, std::uint32_t pixelOffset, int width,
                                   int height, int bitsPerPixel, std::uint32_t compression,
                                   std::uint32_t imageSize) {
    std::vector<unsigned char> out = {'B', 'M'};
    Put(out, fileSize, 4);
    Put(out, 0, 4);
    Put(out, pixelOffset, 4);
    Put(out, 40, 4);
    Put(out, static_cast<std::uint32_t>(width), 4);
    Put(out, static_cast<std::uint32_t>(height), 4);
    Put(out, 1, 2);
    Put(out, static_cast<std::uint32_t>(bitsPerPixel), 2);
    Put(out, compression, 4);
    Put(out, imageSize, 4);
    Put(out, 2835, 4);
    Put(out, 2835, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    return out;
}

// A 32 bpp picture cut off half-way through its pixels, as a half-downloaded file is.
std::vector<unsigned char> HalfOf32BppPicture() {
    const std::uint32_t pixelBytes = 31 * 4 * 229;
    std::vector<unsigned char> out = Headers(54 + pixelBytes, 54, 31, 229, 32, 0, pixelBytes);
    out.resize(54 + pixelBytes / 2, 0x80);
    return out;
}

// A 24 bpp picture cut off half-way through its pixels.
std::vector<unsigned char> HalfOf24BppPicture() {
    const std::uint32_t pixelBytes = (31 * 3 + 3) / 4 * 4 * 229;
    std::vector<unsigned char> out = Headers(54 + pixelBytes, 54, 31, 229, 24, 0, pixelBytes);
    out.resize(54 + pixelBytes / 2, 0x80);
    return out;
}

// 118 bytes whose header claims 32767 x 2048 at 32 bpp.
std::vector<unsigned char> HugeClaimInATinyFile() {
    std::vector<unsigned char> out = Headers(118, 54, 32767, 2048, 32, 0, 0);
    out.resize(118, 0x40);
    return out;
}

// A run-length picture whose pixel data is said to start 16 bytes before the 4 GiB mark.
std::vector<unsigned char> RunLengthPictureOffsetFarAway() {
    std::vector<unsigned char> out = Headers(54 + 1024 + 8, 0xFFFFFFF0u, 16, 16, 8, 1, 8);
    for (int i = 0; i < 256; ++i) Put(out, static_cast<std::uint32_t>(i * 0x010101), 4);
    for (unsigned char byte : {16, 1, 0, 0, 16, 2, 0, 1}) out.push_back(byte);
    return out;
}

// A run-length picture cut off at the end of a page of memory, its codes not yet at their end
// (the headers are those of the whole file, as in a file cut while it was copied): a loader that
// decodes on past the end reads the next page.
std::vector<unsigned char> RunLengthPictureCutAtAPage() {
    constexpr int kRows = 4000;
    std::vector<unsigned char> out =
        Headers(54 + 1024 + 4 * kRows + 2, 54 + 1024, 16, kRows, 8, 1, 4 * kRows + 2);
    for (int i = 0; i < 256; ++i) Put(out, static_cast<std::uint32_t>(i * 0x010101), 4);
    for (int row = 0; out.size() < 8192; ++row) {
        for (unsigned char byte : {16, static_cast<int>(row & 0xff), 0, 0}) out.push_back(byte);
    }
    out.resize(8192);
    return out;
}

class HostSurvives : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(directory_.ok());
        picture_ = directory_.path() / "logo.bmp";
        ASSERT_TRUE(fixtures::WriteBmp24(
            picture_, 40, 30, [](int x, int y) { return fixtures::FramedGradient(40, 30, x, y); }));
        canvas_ = Canvas::Create(kCanvasWidth, kCanvasHeight);
        ASSERT_NE(canvas_, nullptr);
    }

    std::filesystem::path Write(const char* name, const std::vector<unsigned char>& bytes) {
        const std::filesystem::path file = directory_.path() / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    static SettingsList PictureSettings(const WString& path, bool tiled) {
        SettingsList list = {{WIDE("piw_filepath"), path.c_str()},
                             {WIDE("piw_size"), WIDE("3000")},
                             {WIDE("piw_position"), WIDE("center")}};
        if (tiled) list.Add(WIDE("piw_repeat"), WIDE("on"));
        return list;
    }

    // The canvas that a fresh object paints for the good picture, or for `path`.
    Pixels Reference(bool tiled) { return Reference(fixtures::ToWide(picture_), tiled); }
    Pixels Reference(const WString& path, bool tiled) {
        void* fresh = Plugin().create();
        EXPECT_NE(fresh, nullptr);
        const SettingsList settings = PictureSettings(path, tiled);
        canvas_->Fill(kUntouched);
        EXPECT_EQ(Plugin().paint(fresh, settings.head(), canvas_->dc()), 1);
        Plugin().release(fresh);
        return PixelsOf(*canvas_);
    }

    // A normal request on an object that went through a bad one paints what a fresh object does.
    void ExpectPaintsNormally(void* object) {
        for (const bool tiled : {false, true}) {
            SCOPED_TRACE(tiled ? "then a tiled request" : "then a single-picture request");
            const Pixels expected = Reference(tiled);
            const SettingsList good = PictureSettings(fixtures::ToWide(picture_), tiled);
            canvas_->Fill(kUntouched);
            EXPECT_EQ(Plugin().paint(object, good.head(), canvas_->dc()), 1);
            EXPECT_TRUE(PixelsOf(*canvas_) == expected);
        }
    }

    fixtures::TempDirectory directory_;
    std::filesystem::path picture_;
    std::unique_ptr<Canvas> canvas_;
};

struct BadPicture {
    const char* name;
    std::vector<unsigned char> (*bytes)();
};

// Files whose headers place pixels past their end, or whose run-length codes do not end in them: a
// loader that reads them as the headers say faults on some (Wine's, in its native code, on all but
// the 24 bpp one) and leaves the objects it had made; the plug-in never hands them to it.
const BadPicture kBadPictures[] = {
    {"half.bmp", HalfOf32BppPicture},
    {"huge.bmp", HugeClaimInATinyFile},
    {"far.bmp", RunLengthPictureOffsetFarAway},
    {"half24.bmp", HalfOf24BppPicture},
    {"runs_cut.bmp", RunLengthPictureCutAtAPage},
};

TEST_F(HostSurvives, PicturesWhosePixelsLiePastTheirFileAreNotLoaded) {
    const WString missing = fixtures::ToWide(directory_.path() / "missing.bmp");
    for (const BadPicture& bad : kBadPictures) {
        const WString path = fixtures::ToWide(Write(bad.name, bad.bytes()));
        for (const bool tiled : {false, true}) {
            SCOPED_TRACE(testing::Message() << bad.name << (tiled ? " tiled" : " single"));
            const Pixels withoutPicture = Reference(missing, tiled);
            void* object = Plugin().create();
            ASSERT_NE(object, nullptr);
            const SettingsList settings = PictureSettings(path, tiled);
            canvas_->Fill(kUntouched);
            EXPECT_EQ(Plugin().paint(object, settings.head(), canvas_->dc()), 1);
            EXPECT_TRUE(PixelsOf(*canvas_) == withoutPicture) << "the sheet without the picture";
            ExpectPaintsNormally(object);
            Plugin().release(object);
        }
    }
}

// A slider dragged with such a file chosen: every repaint leaves the process's GDI objects where
// they were.
TEST_F(HostSurvives, RepaintsOfAPictureCutShortLeaveNoObject) {
    const WString path = fixtures::ToWide(Write("half.bmp", HalfOf32BppPicture()));
    void* object = Plugin().create();
    ASSERT_NE(object, nullptr);
    const SettingsList settings = PictureSettings(path, false);
    ASSERT_EQ(Plugin().paint(object, settings.head(), canvas_->dc()), 1);
    const int before = LiveGdiObjects();
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(Plugin().paint(object, settings.head(), canvas_->dc()), 1) << "repaint " << i;
    }
    EXPECT_EQ(LiveGdiObjects(), before);
    Plugin().release(object);
}

// An object whose table of operations points at what is no code: data, or memory that cannot be
// read at all. The table keeps the two words before it from a real object, which the run-time's
// type checks read, so that only the call itself goes wrong.
class CorruptObject {
  public:
    explicit CorruptObject(const void* target) {
        void* real = Plugin().create();
        const auto* realTable = *static_cast<const void* const* const*>(real);
        table_[0] = realTable[-2];
        table_[1] = realTable[-1];
        for (std::size_t i = 2; i < kSlots; ++i) table_[i] = target;
        Plugin().release(real);
        object_.table = &table_[2];
    }
    void* get() { return &object_; }

  private:
    static constexpr std::size_t kSlots = 16;
    struct {
        const void* const* table;
        void* fields[8] = {};
    } object_;
    const void* table_[kSlots] = {};
};

TEST_F(HostSurvives, ACallThatLandsOutsideAnyCode) {
    const fault_helpers::DataPage data(0x00);
    const fault_helpers::UnreadablePage unreadable;
    ASSERT_NE(data.address(), nullptr);
    ASSERT_NE(unreadable.address(), nullptr);
    for (const void* target : {data.address(), unreadable.address()}) {
        SCOPED_TRACE(target == data.address() ? "table points at data" : "table points nowhere");
        CorruptObject corrupt(target);
        const SettingsList settings = PictureSettings(fixtures::ToWide(picture_), false);
        canvas_->Fill(kUntouched);
        EXPECT_EQ(Plugin().paint(corrupt.get(), settings.head(), canvas_->dc()), 0);
        EXPECT_EQ(canvas_->Pixel(0, 0), kUntouched);
        Plugin().release(corrupt.get());  // absorbed
    }
    void* object = Plugin().create();
    ASSERT_NE(object, nullptr);
    ExpectPaintsNormally(object);
    Plugin().release(object);
}

// The last node's `next` points back into the list: to itself, or to the first node.
TEST_F(HostSurvives, ASettingsListThatLoops) {
    for (const std::size_t backTo : {std::size_t(3), std::size_t(0)}) {
        SCOPED_TRACE(testing::Message() << "the last node points back to node " << backTo);
        const WString path = fixtures::ToWide(picture_);
        std::vector<SettingNode> nodes = {{WIDE("piw_filepath"), path.c_str(), nullptr},
                                          {WIDE("piw_size"), WIDE("3000"), nullptr},
                                          {WIDE("piw_position"), WIDE("center"), nullptr},
                                          {WIDE("piw_repeat"), WIDE("on"), nullptr}};
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].next = &nodes[i + 1];
        nodes.back().next = &nodes[backTo];
        const Pixels expected = Reference(true);

        void* object = Plugin().create();
        ASSERT_NE(object, nullptr);
        canvas_->Fill(kUntouched);
        EXPECT_EQ(Plugin().paint(object, &nodes[0], canvas_->dc()), 1);
        EXPECT_TRUE(PixelsOf(*canvas_) == expected) << "every pair of the loop was gathered";
        Plugin().release(object);
    }
}

// The plug-in's own copy of the exports, with an object that shows what was handed over.
class RecordingPreview : public WatermarkPreview {
  public:
    void SetSettings(SettingsMap map) override {
        received = map;
        WatermarkPreview::SetSettings(std::move(map));
    }
    SettingsMap received;
};

TEST(SettingsListThatLoops, GathersEveryNodeOnceAndGoesOn) {
    const auto canvas = Canvas::Create(8, 8);
    ASSERT_NE(canvas, nullptr);
    for (const int loopLength : {1, 2, 3, 7, 64}) {
        for (const int lead : {0, 1, 5}) {
            SCOPED_TRACE(testing::Message() << lead << " nodes, then a loop of " << loopLength);
            std::vector<WString> keys;
            for (int i = 0; i < lead + loopLength; ++i) {
                keys.push_back(WIDE("k") + WString(static_cast<std::size_t>(i + 1), WCHAR('x')));
            }
            std::vector<SettingNode> nodes(keys.size());
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                nodes[i] = {keys[i].c_str(), WIDE("v"),
                            i + 1 < nodes.size() ? &nodes[i + 1] : &nodes[lead]};
            }
            RecordingPreview preview;
            EXPECT_EQ(PVW_PaintImage(&preview, &nodes[0], canvas->dc()), 1);
            SettingsMap expected;
            for (const WString& key : keys) expected.emplace(key, WIDE("v"));
            EXPECT_EQ(preview.received, expected);
        }
    }
}

// A host device context that holds the stock 1x1 bitmap, shared by every fresh memory device
// context of the process: painting into it would change what all of them show.
TEST(StockBitmapCanvas, IsDrawnNowhere) {
    const gdi_test::MemoryDc host;
    ASSERT_NE(host.get(), nullptr);
    const COLORREF before = GetPixel(host.get(), 0, 0);
    void* object = Plugin().create();
    ASSERT_NE(object, nullptr);
    const SettingsList settings = {{WIDE("piw_size"), WIDE("1000")}};
    EXPECT_EQ(Plugin().paint(object, settings.head(), host.get()), 1);
    Plugin().release(object);
    const gdi_test::MemoryDc fresh;
    EXPECT_EQ(GetPixel(fresh.get(), 0, 0), before);
    EXPECT_EQ(GetPixel(host.get(), 0, 0), before);
}

}  // namespace
