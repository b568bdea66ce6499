#include "allocation_sweep/sweep_fixture.h"

#include <algorithm>
#include <new>

#include "allocation_sweep/failing_allocator.h"
#include "watermark_preview_plugin.h"

namespace sweep {

namespace {

// The canvas of a settings dialog's preview: small, so that every run of a sweep is quick under
// Wine too, and large enough for some tens of tiles.
constexpr int kCanvasWidth = 120;
constexpr int kCanvasHeight = 170;
constexpr int kPictureWidth = 30;
constexpr int kPictureHeight = 20;

WString Wide(const char* text) {
    return WString(text, text + std::char_traits<char>::length(text));
}

// Every key here is longer than a string holds without allocating, so every pair's copy
// allocates; the unread keys make the list long enough for a failure after some pairs.
Pairs PairsFor(const WString& picture, bool tiled) {
    Pairs pairs = {
        {Wide("documentsize_x"), Wide("21000")},
        {Wide("documentsize_y"), Wide("29700")},
        {Wide("jobtype_description"), Wide("a printed sheet with a watermark")},
        {Wide("piw_filepath"), picture},
        {Wide("piw_size"), Wide("5000")},
        {Wide("piw_position"), Wide("center")},
        {Wide("colourmode_of_the_print"), Wide("colour")},
    };
    if (tiled) pairs.emplace_back(Wide("piw_repeat"), Wide("on"));
    return pairs;
}

SettingsList ListOf(const Pairs& pairs) {
    SettingsList list;
    for (const auto& pair : pairs) list.Add(pair.first.c_str(), pair.second.c_str());
    return list;
}

}  // namespace

bool HoldsOnlyMarker(const Canvas& canvas) {
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.Pixel(x, y) != kMarker) return false;
        }
    }
    return true;
}

SettingsMap Request::FirstPairs(std::size_t count) const {
    SettingsMap map;
    for (std::size_t i = 0; i < count && i < pairs.size(); ++i) map.insert(pairs[i]);
    return map;
}

bool SeamTakesEffect() {
    allocation_seam::FailAllocation(1, allocation_seam::Failing::OnlyThatOne);
    void* const block = ::operator new(16, std::nothrow);
    allocation_seam::StopFailing();
    ::operator delete(block);
    return block == nullptr;
}

void SweepTest::SetUp() {
    if (!SeamTakesEffect()) {
        GTEST_SKIP() << "this program's operator new is not the one in use (a sanitizer's "
                        "allocator replaces it), so no allocation can be made to fail";
    }
    {
        // GoogleTest keeps the storage of its trace stack once a trace was pushed: push one now,
        // so that a trace inside a sweep's run leaves nothing that the run did not free.
        SCOPED_TRACE("warming the trace stack");
    }
    ASSERT_TRUE(directory_.ok());
    const auto picture = directory_.path() / "watermark.bmp";
    ASSERT_TRUE(fixtures::WriteBmp24(picture, kPictureWidth, kPictureHeight, [](int x, int y) {
        return fixtures::FramedGradient(kPictureWidth, kPictureHeight, x, y);
    }));
    const WString path = fixtures::ToWide(picture);
    single_ = {"single picture", PairsFor(path, false), {}};
    single_.list = ListOf(single_.pairs);
    tiled_ = {"tiled", PairsFor(path, true), {}};
    tiled_.list = ListOf(tiled_.pairs);

    singleCanvas_ = Canvas::Create(kCanvasWidth, kCanvasHeight);
    tiledCanvas_ = Canvas::Create(kCanvasWidth, kCanvasHeight);
    ASSERT_NE(singleCanvas_, nullptr);
    ASSERT_NE(tiledCanvas_, nullptr);
    ASSERT_EQ(PaintOnce(single_, *singleCanvas_), 1);
    singleReference_ = PixelsOf(*singleCanvas_);
    ASSERT_EQ(PaintOnce(tiled_, *tiledCanvas_), 1);
    tiledReference_ = PixelsOf(*tiledCanvas_);

    // The sweeps mean something only if the picture is really drawn, once and tiled.
    Request without = {"no picture", PairsFor(WString(), false), {}};
    without.list = ListOf(without.pairs);
    ASSERT_EQ(PaintOnce(without, *singleCanvas_), 1);
    ASSERT_NE(PixelsOf(*singleCanvas_), singleReference_) << "the single picture is drawn";
    ASSERT_NE(tiledReference_, singleReference_) << "the tiles differ from the single picture";
    ASSERT_EQ(std::count(singleReference_.begin(), singleReference_.end(), kMarker), 0)
        << "a paint covers the whole canvas";
}

void SweepTest::TearDown() { allocation_seam::StopFailing(); }

int SweepTest::PaintOnce(const Request& request, Canvas& canvas) {
    canvas.Fill(kMarker);
    void* const object = PVW_CreateObject();
    if (object == nullptr) return -1;
    const int result = PVW_PaintImage(object, request.list.head(), canvas.dc());
    PVW_ReleaseObject(object);
    return result;
}

}  // namespace sweep
