/*
 * Throws on request from inside overridden steps of the preview, and lets tests see what is left:
 * whether a canvas still holds only its marker and whether a device context has a clip region.
 */
#include "support/throwing_previews.h"

#include <stdexcept>

namespace exception_paths {

bool HoldsOnlyMarker(const Canvas& canvas) {
    for (const std::uint32_t pixel : PixelsOf(canvas)) {
        if (pixel != kMarker) return false;
    }
    return true;
}

// The base class draws first, so the exception meets a finished composition.
void FailingComposition::DrawPreview(HDC dc) {
    WatermarkPreview::DrawPreview(dc);
    if (fail) throw std::runtime_error("the composition failed");
}

WString FailingSizeSetting::GetSetting(const WString& key) {
    if (fail && key == WIDE("piw_size")) {
        // The picture is loaded by now and the sheet's clip selected: record it, then fail.
        const HRGN probe = CreateRectRgn(0, 0, 0, 0);
        // GetClipRgn copies into an existing region, hence the empty probe; it is deleted before
        // the throw, so it does not leak.
        clipWhenFailing = GetClipRgn(memoryDC, probe);
        DeleteObject(probe);
        throw std::runtime_error("reading the size failed");
    }
    return WatermarkPreview::GetSetting(key);
}

int ClipOf(HDC dc) {
    const HRGN probe = CreateRectRgn(0, 0, 0, 0);
    const int result = GetClipRgn(dc, probe);
    DeleteObject(probe);
    return result;
}

PictureFile::PictureFile() {
    // Both early returns leave path_ empty, which is how ok() reports failure.
    if (!directory_.ok()) return;
    const auto file = directory_.path() / "picture.bmp";
    if (!fixtures::WriteBmp24(
            file, 40, 30, [](int x, int y) { return fixtures::FramedGradient(40, 30, x, y); })) {
        return;
    }
    path_ = fixtures::ToWide(file);
    list_.Add(WIDE("documentsize_x"), WIDE("21000"))
        .Add(WIDE("documentsize_y"), WIDE("29700"))
        .Add(WIDE("piw_filepath"), path_.c_str())
        .Add(WIDE("piw_size"), WIDE("3000"))
        .Add(WIDE("piw_position"), WIDE("center"));
}

}  // namespace exception_paths
