// The watermark picture: loaded from its file on every paint, scaled in proportion to the sheet,
// clipped to the sheet's inside, tiled or placed once.
#include "render/watermark_image.h"

#include <cctype>
#include <cstdint>
#include <optional>

#include "platform/system_calls.h"
#include "render/anchor.h"
#include "render/bmp_layout.h"
#include "render/drawing.h"
#include "render/owners.h"
#include "render/pixel_math.h"
#include "render/tiling.h"
#include "settings/numbers.h"
#include "settings/setting_keys.h"

namespace render {

namespace {

constexpr WString::size_type kExtensionLength = 4;

bool NamesBitmapFile(const WString& path) {
    WString extension;
    if (path.size() > kExtensionLength) extension = path.substr(path.size() - kExtensionLength);
    return ToLowerCopy(extension) == values::kBmpExtension;
}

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

// Whether the run-length codes that start at `data.offset` end inside the file, within the
// header's length of them; `head` holds the file's first `held` bytes, and the file is read on
// from there.
bool RunLengthCodesEndInFile(const FileHandle& file, const bmp_layout::RunLengthData& data,
                             const unsigned char* head, std::uint64_t held) {
    bmp_layout::RunLengthWalk walk(data);
    const auto feed = [&](const unsigned char* bytes, std::uint64_t at, std::uint64_t count) {
        if (at + count <= data.offset) return;
        const std::uint64_t skip = at < data.offset ? data.offset - at : 0;
        walk.Feed(bytes + skip, static_cast<std::size_t>(count - skip));
    };
    feed(head, 0, held);
    unsigned char piece[8192];
    for (std::uint64_t at = held; !walk.Ended();) {
        const std::optional<DWORD> got = ReadOn(file, piece, sizeof(piece));
        if (!got || *got == 0) break;
        feed(piece, at, *got);
        at += *got;
    }
    return walk.Ended();
}

// Whether the run-length codes of a file of `fileSize` bytes may be handed to the system's
// loader. The loaders read no more codes than the header's length of them: where all of that
// length lies in the file, whatever the codes say, else where the codes end before the file does.
// Top-down rows, which run-length data must not have, are refused, so that every build draws the
// sheet without such a picture: Wine's loaders make a black bitmap of it, while Windows' own
// loader is reported to make none of any top-down file.
bool RunLengthDataFitForLoader(const FileHandle& file, std::uint64_t fileSize,
                               const bmp_layout::RunLengthData& data, const unsigned char* head,
                               std::uint64_t held) {
    if (data.topDown) return false;
    return bmp_layout::CodesLengthInsideFile(data, fileSize) ||
           RunLengthCodesEndInFile(file, data, head, held);
}

// Whether the picture's file may be handed to the system's loader: it holds its headers whole and
// the pixel data they describe, after them. The system's loader reads such data past the end of a
// file that was cut short (one still being copied, say), and one loader faults doing so, leaving
// behind the objects it had made: such a file is never handed to it, on any target, and the sheet
// is drawn without the picture. Uncompressed rows must lie in the file; run-length codes must lie
// in it as far as the loader reads them. Only a file on a disk is read: a pipe or a device named
// like a picture could block the repaint. A file the check cannot read is refused too: it could
// be just such a file.
bool PictureFitForLoader(const WString& path) {
    const FileHandle file(sys::CreateFileW(path.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || sys::GetFileType(file.get()) != FILE_TYPE_DISK) return false;
    LARGE_INTEGER size = {};
    if (!sys::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return false;
    const auto fileSize = static_cast<std::uint64_t>(size.QuadPart);
    unsigned char head[bmp_layout::kHeadBytes];
    const std::optional<DWORD> held = ReadOn(file, head, sizeof(head));
    if (!held || bmp_layout::PixelsInsideFileHeader(head, *held) ||
        bmp_layout::HeadersOutsideFile(head, *held, fileSize) ||
        bmp_layout::PixelDataOutsideFile(head, *held, fileSize)) {
        return false;
    }
    const std::optional<bmp_layout::RunLengthData> runs =
        bmp_layout::FindRunLengthData(head, *held);
    return !runs || RunLengthDataFitForLoader(file, fileSize, *runs, head, *held);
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
    if (!NamesBitmapFile(path)) return;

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
