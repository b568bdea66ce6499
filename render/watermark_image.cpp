// The watermark picture: loaded from its file on every paint, scaled in proportion to the sheet,
// clipped to the sheet's inside, tiled or placed once.
#include "render/watermark_image.h"

#include <cstdint>
#include <optional>

#include "bmpfile/names.h"
#include "bmpfile/verdict.h"
#include "platform/system_calls.h"
#include "render/anchor.h"
#include "render/drawing.h"
#include "render/owners.h"
#include "render/pixel_math.h"
#include "render/tiling.h"
#include "settings/numbers.h"
#include "settings/setting_keys.h"

namespace render {

namespace {

// Reads on from the file's current position into `buffer`: the bytes read, fewer than `size` only
// at the file's end; nothing when a read fails.
std::optional<DWORD> ReadOn(const FileHandle& file, unsigned char* buffer, DWORD size) {
    DWORD held = 0;
    while (held < size) {
        DWORD got = 0;
        if (!sys::ReadFile(file.get(), buffer + held, size - held, &got, nullptr)) {
            return std::nullopt;
        }
        if (got == 0) break;
        held += got;
    }
    return held;
}

// Whether the picture's file may be handed to the system's loader (bmp_file::FitForLoader): its
// head is read, and then as much more as the verdict wants, which are run-length codes walked
// where their length runs past the file's end. Only a file on a disk is read: a pipe or a device
// named like a picture could block the repaint. A file the check cannot read is refused too: it
// could be just such a file.
bool PictureFitForLoader(const WString& path) {
    const FileHandle file(sys::CreateFileW(path.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || sys::GetFileType(file.get()) != FILE_TYPE_DISK) return false;
    LARGE_INTEGER size = {};
    if (!sys::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return false;
    unsigned char head[bmp_file::kLongestHeaders];
    const std::optional<DWORD> held = ReadOn(file, head, sizeof(head));
    if (!held) return false;
    bmp_file::FileJudge judge(head, *held, static_cast<std::uint64_t>(size.QuadPart));
    unsigned char piece[8192];
    while (judge.WantsMore()) {
        const std::optional<DWORD> got = ReadOn(file, piece, sizeof(piece));
        if (!got || *got == 0) break;
        judge.Take(piece, *got);
    }
    return bmp_file::FitForLoader(judge.Result());
}

}  // namespace

void DrawWatermarkImage(HDC dc, HDC target, const RECT& sheet, const SIZE& paper,
                        const POINT& offset, const SettingReader& settings) {
    // A sheet of four zero edges was never computed. One edge at 0 is an ordinary sheet: one
    // exactly as wide as the canvas starts at column 0.
    const bool sheetUnset =
        sheet.bottom == 0 && sheet.left == 0 && sheet.right == 0 && sheet.top == 0;
    if (dc == nullptr || sheetUnset || paper.cx == 0 || paper.cy == 0) return;
    const WString path = settings.Read(keys::kFilePath);
    if (!bmp_file::NamesBitmapFile(path)) return;

    // Declared in the reverse of the release order: the picture leaves the source device context,
    // which goes next, then the bitmap, then the region, and the clip is removed last, on every
    // way out.
    const ClipRemover clip(target);
    const GdiObject<HRGN> region(sys::CreateRectRgn(PixelSum(sheet.left, 1), PixelSum(sheet.top, 1),
                                                    PixelDifference(sheet.right, 1),
                                                    PixelDifference(sheet.bottom, 1)));
    if (!region) return;
    sys::SelectClipRgn(target, region.get());

    const WString repeat = settings.Read(keys::kRepeat);
    if (!PictureFitForLoader(path)) return;
    const GdiObject<HBITMAP> bitmap(static_cast<HBITMAP>(
        sys::LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
    if (!bitmap) return;
    BITMAP picture = {};
    if (sys::GetObjectW(bitmap.get(), sizeof(picture), &picture) == 0) return;
    const MemoryDC source(sys::CreateCompatibleDC(target));
    if (!source) return;
    // Out of the source device context again before that is deleted, so that a deletion of the
    // context that fails leaves the picture's bitmap free to be deleted.
    const Selection pictureSelected(source.get(), bitmap.get());

    const int dpi = sys::GetDeviceCaps(target, LOGPIXELSY);
    const std::int32_t sheetHeight = PixelDifference(sheet.bottom, sheet.top);
    const double scale = sheetHeight / ((paper.cy / 100.0) * dpi);
    SIZE drawn = {0, 0};
    drawn.cx = TruncateToPixel((ParseScaledNumber(settings.Read(keys::kSize), 0) / 100.0) *
                               (picture.bmWidth * scale));
    drawn.cy = TruncateToPixel((ParseScaledNumber(settings.Read(keys::kSize), 0) / 100.0) *
                               (picture.bmHeight * scale));

    const auto copyTo = [&](std::int64_t x, std::int64_t y) {
        sys::StretchBlt(target, static_cast<int>(x), static_cast<int>(y), drawn.cx, drawn.cy,
                        source.get(), 0, 0, picture.bmWidth, picture.bmHeight, SRCCOPY);
    };
    if (repeat == values::kOn) {
        DrawTiles(target, source.get(), SIZE{picture.bmWidth, picture.bmHeight}, sheet, drawn);
    } else {
        const POINT origin =
            CalcImageOrigin(target, settings.Read(keys::kPosition), sheet, paper, drawn, offset);
        copyTo(origin.x, origin.y);
    }
}

}  // namespace render
