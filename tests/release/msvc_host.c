/* An integrator's host built with MSVC-compatible tools against the released header and the
 * released watermark_preview.lib: it calls the three exports by name as the header declares them,
 * paints an A4 sheet into a 32 bpp DIB section and checks a pixel of the canvas (white) and one
 * inside the sheet (the sheet's fill). There is neither a Windows SDK nor a C run-time library
 * here, so it declares the few system functions it calls and is its own entry point. It exits
 * with 0 when all of it worked, else with the number of the step that failed. */
#include "watermark_preview_plugin.h"

#define WINAPI __stdcall
#define IMPORT __declspec(dllimport)

typedef struct BitmapInfoHeader {
    unsigned long size;
    long width;
    long height;
    unsigned short planes;
    unsigned short bit_count;
    unsigned long compression;
    unsigned long size_image;
    long x_pels_per_meter;
    long y_pels_per_meter;
    unsigned long colors_used;
    unsigned long colors_important;
} BitmapInfoHeader;

IMPORT PVW_HDC WINAPI CreateCompatibleDC(PVW_HDC dc);
IMPORT void* WINAPI CreateDIBSection(PVW_HDC dc, const BitmapInfoHeader* info, unsigned usage,
                                     void** bits, void* section, unsigned long offset);
IMPORT void* WINAPI SelectObject(PVW_HDC dc, void* object);
IMPORT int WINAPI DeleteObject(void* object);
IMPORT int WINAPI DeleteDC(PVW_HDC dc);
IMPORT void WINAPI ExitProcess(unsigned code);

static unsigned Run(void) {
    /* Every field set one by one: a zeroing initializer may become a call to memset, which only
     * the C run-time library has. */
    BitmapInfoHeader info;
    void* bits = 0;
    PVW_HDC dc = CreateCompatibleDC(0);
    void* bitmap;
    void* previous;
    SettingNode height = {L"documentsize_y", L"29700", 0};
    SettingNode width = {L"documentsize_x", L"21000", &height};
    void* object;
    int painted;
    unsigned long canvas, sheet;
    info.size = sizeof(info);
    info.width = 100;
    info.height = -140;
    info.planes = 1;
    info.bit_count = 32;
    info.compression = 0; /* BI_RGB */
    info.size_image = 0;
    info.x_pels_per_meter = 0;
    info.y_pels_per_meter = 0;
    info.colors_used = 0;
    info.colors_important = 0;
    bitmap = CreateDIBSection(dc, &info, 0 /* DIB_RGB_COLORS */, &bits, 0, 0);
    if (dc == 0 || bitmap == 0) return 2;
    previous = SelectObject(dc, bitmap);
    object = PVW_CreateObject();
    painted = PVW_PaintImage(object, &width, dc);
    PVW_ReleaseObject(object);
    canvas = ((const unsigned*)bits)[0] & 0xFFFFFFu;
    sheet = ((const unsigned*)bits)[70 * 100 + 50] & 0xFFFFFFu;
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (object == 0) return 3;
    if (painted != 1) return 4;
    return canvas == 0xFFFFFFu && sheet == 0xFAFAFAu ? 0 : 5;
}

void Start(void) { ExitProcess(Run()); }
