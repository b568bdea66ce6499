// Test subclasses of the preview object that throw inside one of its operations, shared by the
// exception-path tests of both targets and the Linux ones that count GDI objects.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/canvas.h"
#include "plugin/watermark_preview.h"
#include "support/bmp_fixtures.h"
#include "support/canvas_pixels.h"
#include "support/settings_list.h"
#include "watermark_preview_plugin.h"

namespace exception_paths {

constexpr std::uint32_t kMarker = 0xFF111111;

using Pixels = std::vector<std::uint32_t>;
using ::PixelsOf;
bool HoldsOnlyMarker(const Canvas& canvas);
// What GetClipRgn says of the device context: 1 with a clip region, 0 without.
int ClipOf(HDC dc);

class ExposedPreview : public WatermarkPreview {
  public:
    HDC MemoryDC() const { return memoryDC; }
    HBITMAP Offscreen() const { return offscreenBitmap; }
};

// Composes the whole preview off screen, then, while `fail` is set, throws before Paint copies
// it to the host.
class FailingComposition : public ExposedPreview {
  public:
    void DrawPreview(HDC dc) override;
    bool fail = false;
};

// While `fail` is set, reading "piw_size" throws: DrawWatermarkImage reads it after the picture
// is loaded and its source device context made.
class FailingSizeSetting : public ExposedPreview {
  public:
    WString GetSetting(const WString& key) override;
    bool fail = false;
    int clipWhenFailing = -1;  // GetClipRgn of the memory device context when it threw
};

// A 40 x 30 picture file and the settings that draw it once at the centre of an A4 sheet.
class PictureFile {
  public:
    PictureFile();
    bool ok() const { return !path_.empty(); }
    const SettingsList& list() const { return list_; }

  private:
    fixtures::TempDirectory directory_;
    WString path_;
    SettingsList list_;
};

}  // namespace exception_paths
