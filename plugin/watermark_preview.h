// The preview object that a host creates: it keeps the settings of the latest request and paints
// the thumbnail of the sheet into the host's canvas through an off-screen bitmap.
#pragma once

#include "platform/win32.h"
#include "settings/settings_map.h"

class WatermarkPreview {
  public:
    WatermarkPreview() = default;
    WatermarkPreview(const WatermarkPreview&) = delete;
    WatermarkPreview& operator=(const WatermarkPreview&) = delete;

    // The order of these operations is the object's virtual table; it does not change. All are
    // defined in plugin/watermark_preview.cpp; the drawing ones read the settings they need and
    // hand them to the drawing code in the file named beside them.
    // May throw: a fault while releasing the GDI handles travels to the exported function.
    virtual ~WatermarkPreview() noexcept(false);
    virtual void Initialize();
    virtual void Paint(HDC hostDC);
    virtual void SetSettings(SettingsMap settings);
    virtual void DrawPreview(HDC dc);  // render/composition.cpp
    virtual void DrawWatermarkImage(HDC dc, const RECT* sheet, const SIZE* paper,
                                    const POINT* offset);  // render/watermark_image.cpp
    virtual void GetCanvasSize(HDC dc, SIZE* size);
    virtual void GetPaperSize(SIZE* paper);  // render/paper_geometry.cpp
    virtual void CalcPaperRect(const SIZE* canvas, const SIZE* paper,
                               RECT* sheet);  // render/paper_geometry.cpp
    virtual WString GetSetting(const WString& key);

    // The top-left corner of a single, untiled picture of the drawn size on the sheet.
    // render/anchor.cpp
    POINT* CalcImageOrigin(POINT* origin, const RECT* sheet, const SIZE* paper, const SIZE* drawn,
                           const POINT* offset);

  protected:
    HDC memoryDC = nullptr;
    HBITMAP offscreenBitmap = nullptr;
    SettingsMap settings;
};
