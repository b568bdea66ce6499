/* A C host of the Linux layer includes its installed headers, the plug-in's beside them: they must
 * compile as C, declare the functions a host makes its canvas with, and give the types the
 * plug-in's header names for the canvas and its strings. */
#include "watermark_preview_plugin.h"
#include "winlayer/display.h"
#include "winlayer/testing.h"
#include "winlayer/win32_api.h"

_Static_assert(_Generic((PVW_HDC)0, HDC : 1, default : 0),
               "the plug-in's canvas is the layer's HDC");
_Static_assert(_Generic((const PVW_WCHAR*)0, LPCWSTR : 1, default : 0),
               "settings strings are the layer's WCHAR");
/* The sizes Windows gives these structures, which the BMP headers and biSize carry. */
_Static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is Windows' 40 bytes");
_Static_assert(sizeof(RGBQUAD) == 4 && sizeof(LARGE_INTEGER) == 8, "Windows' sizes");

typedef HBITMAP (*CreateDibSectionFn)(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD);
HDC (*layer_c_create_dc)(HDC) = &CreateCompatibleDC;
CreateDibSectionFn layer_c_create_dib = &CreateDIBSection;
HGDIOBJ (*layer_c_select)(HDC, HGDIOBJ) = &SelectObject;
COLORREF (*layer_c_get_pixel)(HDC, int, int) = &GetPixel;
BOOL (*layer_c_set_resolution)(int) = &WlSetDisplayResolution;
long (*layer_c_alive)(DWORD) = &WlObjectsAlive;

const HANDLE layer_c_invalid_handle = INVALID_HANDLE_VALUE;
const COLORREF layer_c_colour = RGB(0x12, 0x34, 0x56);
