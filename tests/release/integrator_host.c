/* What an integrator writes first: a C host compiled against the released header alone and linked
 * with the released import library, calling the three exports by name as the header declares
 * them. It paints an A4 sheet into a 32 bpp DIB section and checks a pixel of the canvas (white)
 * and one inside the sheet (the sheet's fill). Exit status 0 when all of it worked. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "watermark_preview_plugin.h"

int main(void) {
    BITMAPINFO info;
    void* bits = NULL;
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP bitmap;
    HGDIOBJ previous;
    SettingNode height = {L"documentsize_y", L"29700", NULL};
    SettingNode width = {L"documentsize_x", L"21000", &height};
    void* object;
    int painted;
    DWORD canvas, sheet;
    memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 100;
    info.bmiHeader.biHeight = -140;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (dc == NULL || bitmap == NULL) return 2;
    previous = SelectObject(dc, bitmap);
    object = PVW_CreateObject();
    painted = PVW_PaintImage(object, &width, (PVW_HDC)dc);
    PVW_ReleaseObject(object);
    canvas = ((const DWORD*)bits)[0] & 0xFFFFFFu;
    sheet = ((const DWORD*)bits)[70 * 100 + 50] & 0xFFFFFFu;
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    printf("object %s, PVW_PaintImage %d, canvas %06lx, sheet %06lx\n", object ? "made" : "null",
           painted, (unsigned long)canvas, (unsigned long)sheet);
    return object != NULL && painted == 1 && canvas == 0xFFFFFFu && sheet == 0xFAFAFAu ? 0 : 1;
}
