// Repeating one StretchBlt mapping, as tiling does, gives exactly the pixels that the same copy
// gives when computed afresh in a new device context, also after the source's pixels or the
// destination's monochrome colours change in between.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "platform/win32.h"

namespace {

// Draws the same tiles on two canvases and compares them pixel by pixel. Repeat makes all its
// copies from one source, where an earlier result could be reused; Afresh makes a new source for
// each copy, where none can. Between copies, some tests change the source or the destination's
// colours, and they make the same change on the fresh side in the same order. The last test checks
// known colours instead of a second canvas. This marker is what both canvases hold before drawing.
constexpr std::uint32_t kMarker = 0x00123456;
constexpr int kCanvasWidth = 160;
constexpr int kCanvasHeight = 120;

// The source rectangle is ws by hs at (xs, ys), drawn wd by hd. The destination corner is left
// out, so one mapping can be placed at many points.
struct Mapping {
    int xs, ys, ws, hs, wd, hd;
};

// A 24 bpp bottom-up file of gradients with noise, so every shrunk pixel ANDs different values.
bool WriteNoiseBmp(const std::string& path, int width, int height, std::uint32_t seed) {
    // BMP rows are padded to a multiple of four bytes: 97 pixels take 291 bytes, so the stride is
    // 292 and 61 rows make a file of 54 + 17812 = 17866 bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> file(54 + stride * height, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    // The pixels start after the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A positive height makes the file bottom-up, so row 0 below is the picture's lowest row.
    put32(22, static_cast<std::uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    std::uint32_t state = seed;
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            // The arithmetic wraps at 32 bits, and a fixed seed gives the same picture on every
            // run.
            state = state * 1664525u + 1013904223u;
            std::uint8_t* pixel = &file[54 + stride * row + 3 * x];
            // Noise only in the low bits: shrinking ANDs neighbours, and full-range noise would
            // AND to black everywhere, hiding any change of the picture.
            pixel[0] = static_cast<std::uint8_t>((x * 2 + 40) ^ (state >> 29));
            // The shift binds tighter than the mask, so this takes three bits, 0 to 7. At 97 by 61
            // the largest green before the noise is 60 * 3 + 60 = 240, so no channel wraps around.
            pixel[1] = static_cast<std::uint8_t>((row * 3 + 60) ^ (state >> 26 & 7));
            pixel[2] = static_cast<std::uint8_t>((200 - x - row) ^ (state >> 22 & 3));
        }
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose comes first so that the file is closed even after a short write; its result counts
    // too, as buffered bytes may only fail to reach the disk here.
    return std::fclose(out) == 0 && written;
}

// A bitmap selected into a memory device context of its own, released in the right order.
class Source {
  public:
    // Takes ownership of the bitmap, null included: a picture that failed to load shows as ok()
    // being false.
    Source(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)), bitmap_(bitmap) {
        if (dc_ != nullptr && bitmap_ != nullptr) original_ = SelectObject(dc_, bitmap_);
    }
    ~Source() {
        // GDI does not delete a bitmap while it is selected into a device context, so the original
        // goes back first.
        if (dc_ != nullptr && original_ != nullptr) SelectObject(dc_, original_);
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    bool ok() const { return dc_ != nullptr && bitmap_ != nullptr && original_ != nullptr; }
    HDC dc() const { return dc_; }

  private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ original_ = nullptr;
};

using SourceMaker = std::function<std::unique_ptr<Source>(HDC like)>;

// Holds the two canvases and the picture file, made anew for each test and, in the file's case,
// removed after it.
class StretchReuse : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = (std::filesystem::temp_directory_path() / "wmp-stretch-reuse-97x61.bmp").string();
        ASSERT_TRUE(WriteNoiseBmp(path_, 97, 61, 7)) << path_;
        repeated_ = NewCanvas();
        fresh_ = NewCanvas();
        ASSERT_NE(repeated_, nullptr);
        ASSERT_NE(fresh_, nullptr);
    }
    void TearDown() override { std::remove(path_.c_str()); }

    static std::unique_ptr<Canvas> NewCanvas() {
        std::unique_ptr<Canvas> canvas = Canvas::Create(kCanvasWidth, kCanvasHeight);
        if (!canvas) return nullptr;
        canvas->Fill(kMarker);
        // The clip leaves a frame of marker pixels: tiles must be cut at it.
        const HRGN clip = CreateRectRgn(5, 7, 150, 111);
        SelectClipRgn(canvas->dc(), clip);
        // SelectClipRgn works with a copy of the region, so the handle can go at once. The right
        // and bottom edges are exclusive: columns 5 to 149 and rows 7 to 110 can be drawn.
        DeleteObject(clip);
        return canvas;
    }

    // The picture file as the plug-in loads it: a device bitmap, not a section.
    std::unique_ptr<Source> LoadPicture(HDC like) const {
        const WString wide(path_.begin(), path_.end());
        return std::make_unique<Source>(
            like, static_cast<HBITMAP>(
                      LoadImageW(nullptr, wide.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
    }

    // The same mapping at every point in a row, from one source.
    static void Repeat(HDC dst, HDC src, const Mapping& m, const std::vector<POINT>& at) {
        for (const POINT& p : at) {
            StretchBlt(dst, p.x, p.y, m.wd, m.hd, src, m.xs, m.ys, m.ws, m.hs, SRCCOPY);
        }
    }

    // The same copies, each from a source made anew: no earlier copy can be reused.
    static void Afresh(HDC dst, const SourceMaker& make, const Mapping& m,
                       const std::vector<POINT>& at) {
        for (const POINT& p : at) {
            const std::unique_ptr<Source> source = make(dst);
            // A failed assertion leaves only this function; the calling test still goes on to its
            // comparison.
            ASSERT_TRUE(source->ok());
            StretchBlt(dst, p.x, p.y, m.wd, m.hd, source->dc(), m.xs, m.ys, m.ws, m.hs, SRCCOPY);
        }
    }

    // Equal pixels everywhere, and enough of them drawn that the comparison means something.
    void ExpectSameAsFresh() const {
        int differences = 0, drawn = 0;
        for (int y = 0; y < kCanvasHeight; ++y) {
            for (int x = 0; x < kCanvasWidth; ++x) {
                const std::uint32_t expected = fresh_->Pixel(x, y);
                const std::uint32_t actual = repeated_->Pixel(x, y);
                if (expected != kMarker) ++drawn;
                // Every mismatch is counted, but only the first five are printed; equal pixels
                // never reach the increment.
                if (expected != actual && differences++ < 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): fresh " << std::hex
                                  << expected << ", repeated " << actual;
                }
            }
        }
        EXPECT_EQ(differences, 0);
        // At least 4801 of the 19200 pixels must have changed from the marker, otherwise two blank
        // canvases would pass as equal.
        EXPECT_GT(drawn, kCanvasWidth * kCanvasHeight / 4) << "too few pixels drawn to compare";
        EXPECT_EQ(fresh_->Pixel(2, 2), kMarker) << "outside the clip nothing is drawn";
        EXPECT_EQ(repeated_->Pixel(155, 115), kMarker) << "outside the clip nothing is drawn";
    }

    // Tile corners row by row, running one step past the right and bottom edges so that tiles cut
    // by the canvas are included. From (-4, -3) in steps of 13 by 9, x runs from -4 to 165 and y
    // from -3 to 123, which is 14 columns by 15 rows. Both steps must be positive or the loops
    // would not end.
    static std::vector<POINT> Grid(int x0, int y0, int dx, int dy) {
        std::vector<POINT> points;
        for (int y = y0; y < kCanvasHeight + dy; y += dy) {
            for (int x = x0; x < kCanvasWidth + dx; x += dx) points.push_back(POINT{x, y});
        }
        return points;
    }

    void ExpectChangeShows(const std::function<void(HDC)>& change);

    std::string path_;
    std::unique_ptr<Canvas> repeated_;
    std::unique_ptr<Canvas> fresh_;
};

TEST_F(StretchReuse, ShrunkTilesEqualFreshCopies) {
    const Mapping whole{0, 0, 97, 61, 13, 9};
    const std::vector<POINT> tiles = Grid(-4, -3, 13, 9);
    const std::unique_ptr<Source> source = LoadPicture(repeated_->dc());
    ASSERT_TRUE(source->ok());
    Repeat(repeated_->dc(), source->dc(), whole, tiles);
    Afresh(
        fresh_->dc(), [this](HDC like) { return LoadPicture(like); }, whole, tiles);
    ExpectSameAsFresh();
}

TEST_F(StretchReuse, EnlargedPartOfThePictureEqualsFreshCopies) {
    // The factors differ, 1.75 across and 1.5 down. Tiles of 70 by 45 placed every 61 by 39
    // overlap by 9 columns and 6 rows, so both canvases must be drawn in the same order.
    const Mapping part{10, 5, 40, 30, 70, 45};
    const std::vector<POINT> tiles = Grid(-30, -20, 61, 39);  // overlapping copies
    const std::unique_ptr<Source> source = LoadPicture(repeated_->dc());
    ASSERT_TRUE(source->ok());
    Repeat(repeated_->dc(), source->dc(), part, tiles);
    Afresh(
        fresh_->dc(), [this](HDC like) { return LoadPicture(like); }, part, tiles);
    ExpectSameAsFresh();
}

void RectangleInto(HDC dc) {
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 10, 30));
    const HBRUSH brush = CreateSolidBrush(RGB(5, 250, 90));
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, 20, 10, 80, 50);
    // The old pen and brush are put back before the new ones are deleted, as the source stays in
    // use for later copies.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Changes columns 30 to 59 and rows 20 to 39 of the source by a block copy, a different way into
// the bitmap than drawing a shape.
void BlockCopyInto(HDC dc) {
    const HDC other = CreateCompatibleDC(dc);
    const HBITMAP patch = CreateCompatibleBitmap(dc, 30, 20);
    const HGDIOBJ oldBitmap = SelectObject(other, patch);
    BitBlt(dc, 30, 20, 30, 20, other, 0, 0, SRCCOPY);
    SelectObject(other, oldBitmap);
    DeleteObject(patch);
    DeleteDC(other);
}

// Copies before and after `change` draws into the source: the later ones show the change.
void StretchReuse::ExpectChangeShows(const std::function<void(HDC)>& change) {
    const Mapping whole{0, 0, 97, 61, 23, 17};
    const std::vector<POINT> before = {{0, 0}, {23, 0}, {46, 0}};
    // These tiles start at row 17, just below the first three, which are 17 high. The earlier
    // copies therefore stay visible and are compared as well.
    const std::vector<POINT> after = Grid(3, 17, 23, 17);
    const std::unique_ptr<Source> source = LoadPicture(repeated_->dc());
    ASSERT_TRUE(source->ok());
    Repeat(repeated_->dc(), source->dc(), whole, before);
    // Device context, bitmap and mapping all stay the same here; only the pixels differ, so a
    // result kept from the first copies would show the old picture.
    change(source->dc());
    Repeat(repeated_->dc(), source->dc(), whole, after);

    Afresh(
        fresh_->dc(), [this](HDC like) { return LoadPicture(like); }, whole, before);
    Afresh(
        fresh_->dc(),
        [&](HDC like) {
            std::unique_ptr<Source> changed = LoadPicture(like);
            // Each source is loaded unchanged from the file, so the change is applied to every
            // one. A failed load is passed on as it is, for the check in Afresh to report.
            if (changed->ok()) change(changed->dc());
            return changed;
        },
        whole, after);
    ExpectSameAsFresh();
}

TEST_F(StretchReuse, ARectangleDrawnIntoTheSourceShowsInLaterCopies) {
    ExpectChangeShows(RectangleInto);
}

TEST_F(StretchReuse, ABlockCopiedIntoTheSourceShowsInLaterCopies) {
    ExpectChangeShows(BlockCopyInto);
}

TEST_F(StretchReuse, NewMonochromeColoursShowInLaterCopies) {
    // A monochrome picture: black dots on white, taken from a colour canvas by a block copy.
    const auto makeMono = [](HDC like) {
        std::unique_ptr<Canvas> dots = Canvas::Create(41, 29);
        const HDC screenless = CreateCompatibleDC(nullptr);
        // A new memory device context holds a monochrome bitmap, so a bitmap compatible with it
        // has one bit per pixel; one compatible with the canvas would be in colour.
        const HBITMAP mono = CreateCompatibleBitmap(screenless, 41, 29);
        DeleteDC(screenless);
        auto source = std::make_unique<Source>(like, mono);
        if (!dots || !source->ok()) return source;
        dots->Fill(0x00FFFFFF);
        for (int y = 0; y < 29; ++y) {
            for (int x = 0; x < 41; ++x) {
                // Each row has a dot in every fifth column, shifted from row to row: columns 0, 5,
                // 10 in row 0 and 1, 6, 11 in row 1.
                if ((x * 7 + y * 3) % 5 == 0) dots->SetPixel(x, y, 0);
            }
        }
        // Copying colour to monochrome, GDI sets the pixels that match the source context's
        // background colour, white by default, and clears the rest.
        BitBlt(source->dc(), 0, 0, 41, 29, dots->dc(), 0, 0, SRCCOPY);
        return source;
    };
    const Mapping whole{0, 0, 41, 29, 17, 12};
    const std::vector<POINT> first = Grid(0, 0, 17, 24);
    // Tiles are 12 high and rows 24 apart, so the two sets interleave, at 0, 24, 48 and at 12, 36,
    // 60, and neither covers the other.
    const std::vector<POINT> second = Grid(0, 12, 17, 24);
    const auto colours = [](HDC dc, COLORREF text, COLORREF background) {
        SetTextColor(dc, text);
        SetBkColor(dc, background);
    };

    const std::unique_ptr<Source> source = makeMono(repeated_->dc());
    ASSERT_TRUE(source->ok());
    colours(repeated_->dc(), RGB(0, 0, 160), RGB(250, 240, 0));
    Repeat(repeated_->dc(), source->dc(), whole, first);
    // Monochrome pixels take the destination's text colour for 0 and its background colour for 1.
    // The source is untouched between the two sets, so a copy reused for having the same source
    // and mapping would keep the first colours.
    colours(repeated_->dc(), RGB(120, 0, 0), RGB(0, 255, 255));
    Repeat(repeated_->dc(), source->dc(), whole, second);

    colours(fresh_->dc(), RGB(0, 0, 160), RGB(250, 240, 0));
    Afresh(fresh_->dc(), makeMono, whole, first);
    colours(fresh_->dc(), RGB(120, 0, 0), RGB(0, 255, 255));
    Afresh(fresh_->dc(), makeMono, whole, second);
    ExpectSameAsFresh();
}

TEST_F(StretchReuse, ASectionWrittenThroughItsBitsShowsInLaterCopies) {
    // The host's kind of bitmap: the application writes its pixels without any GDI call.
    std::unique_ptr<Canvas> section = Canvas::Create(30, 20);
    ASSERT_NE(section, nullptr);
    section->Fill(0x00336699);
    const Mapping whole{0, 0, 30, 20, 10, 10};
    StretchBlt(repeated_->dc(), 20, 20, 10, 10, section->dc(), 0, 0, 30, 20, SRCCOPY);
    // Repeats the mapping before the pixels change, so that a reusable result may exist by the
    // time the third copy is made.
    StretchBlt(repeated_->dc(), 30, 20, 10, 10, section->dc(), 0, 0, 30, 20, SRCCOPY);
    section->Fill(0x00FF8800);
    StretchBlt(repeated_->dc(), 40, 20, whole.wd, whole.hd, section->dc(), 0, 0, whole.ws, whole.hs,
               SRCCOPY);
    // The section has a single colour each time, so shrinking 30 by 20 to 10 by 10 keeps it
    // exactly. This point lies in the first tile and (45, 25) in the third, both inside the clip.
    EXPECT_EQ(repeated_->Pixel(25, 25), 0x00336699u) << "copied before the change";
    EXPECT_EQ(repeated_->Pixel(45, 25), 0x00FF8800u) << "copied after the change";
}

}  // namespace
