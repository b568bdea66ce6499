/* The Linux integrator's first host written in C, built against the installed development files
 * alone through pkg-config: it makes a 32 bpp DIB section through the layer's C interface, loads
 * the installed plug-in by the path the development files name, paints an A4 sheet and checks a
 * pixel of the canvas (white) and one inside the sheet (the sheet's fill), in the bits and through
 * the layer's GetPixel. Exit status 0 when all of it worked. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "watermark_preview_plugin.h"
#include "winlayer/display.h"
#include "winlayer/win32_api.h"

int main(void) {
    static const PVW_WCHAR width_key[] = {'d', 'o', 'c', 'u', 'm', 'e', 'n', 't',
                                          's', 'i', 'z', 'e', '_', 'x', 0};
    static const PVW_WCHAR height_key[] = {'d', 'o', 'c', 'u', 'm', 'e', 'n', 't',
                                           's', 'i', 'z', 'e', '_', 'y', 0};
    static const PVW_WCHAR width_value[] = {'2', '1', '0', '0', '0', 0};
    static const PVW_WCHAR height_value[] = {'2', '9', '7', '0', '0', 0};
    const SettingNode height = {height_key, height_value, NULL};
    const SettingNode width = {width_key, width_value, &height};
    PVW_CreateObjectFn create;
    PVW_PaintImageFn paint;
    PVW_ReleaseObjectFn release;
    BITMAPINFO info;
    void* bits = NULL;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    void* object;
    int painted;
    DWORD canvas, sheet;
    COLORREF sheet_pixel;
    void* module = dlopen(WMP_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (module == NULL) {
        printf("cannot load %s: %s\n", WMP_PLUGIN_PATH, dlerror());
        return 2;
    }
    /* POSIX gives dlsym's result the function's type through a copy of its bytes. */
    memcpy(&create, &(void*){dlsym(module, "PVW_CreateObject")}, sizeof(create));
    memcpy(&paint, &(void*){dlsym(module, "PVW_PaintImage")}, sizeof(paint));
    memcpy(&release, &(void*){dlsym(module, "PVW_ReleaseObject")}, sizeof(release));
    if (create == NULL || paint == NULL || release == NULL || !WlSetDisplayResolution(96)) {
        dlclose(module);
        return 2;
    }
    memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 100;
    info.bmiHeader.biHeight = -140;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(NULL);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (dc == NULL || bitmap == NULL) return 2;
    previous = SelectObject(dc, bitmap);
    object = create();
    painted = paint(object, &width, dc);
    release(object);
    canvas = ((const DWORD*)bits)[0] & 0xFFFFFFu;
    sheet = ((const DWORD*)bits)[70 * 100 + 50] & 0xFFFFFFu;
    sheet_pixel = GetPixel(dc, 50, 70);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    dlclose(module);
    printf("object %s, PVW_PaintImage %d, canvas %06lx, sheet %06lx, GetPixel %06lx\n",
           object != NULL ? "made" : "null", painted, (unsigned long)canvas, (unsigned long)sheet,
           (unsigned long)sheet_pixel);
    return object != NULL && painted == 1 && canvas == 0xFFFFFFu && sheet == 0xFAFAFAu &&
                   sheet_pixel == RGB(0xFA, 0xFA, 0xFA)
               ? 0
               : 1;
}
