// What a Linux integrator writes first, built against the installed development files alone (the
// plug-in's header, the layer's headers and library, found through pkg-config or the CMake
// package): it loads the installed plug-in by the path the development files name, makes a 32 bpp
// DIB section through the layer, paints an A4 sheet and checks a pixel of the canvas (white) and
// one inside the sheet (the sheet's fill). Exit status 0 when all of it worked.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "watermark_preview_plugin.h"
#include "winlayer/display.h"
#include "winlayer/win32_api.h"

namespace {

using CreateObject = void* (*)();
using PaintImage = int (*)(void*, const SettingNode*, PVW_HDC);
using ReleaseObject = void (*)(void*);

template <typename Function>
Function Export(void* module, const char* name) {
    return reinterpret_cast<Function>(dlsym(module, name));
}

}  // namespace

int main() {
    void* module = dlopen(WMP_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::printf("cannot load %s: %s\n", WMP_PLUGIN_PATH, dlerror());
        return 2;
    }
    const auto create = Export<CreateObject>(module, "PVW_CreateObject");
    const auto paint = Export<PaintImage>(module, "PVW_PaintImage");
    const auto release = Export<ReleaseObject>(module, "PVW_ReleaseObject");
    if (create == nullptr || paint == nullptr || release == nullptr ||
        !WlSetDisplayResolution(96)) {
        dlclose(module);
        return 2;
    }
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 100;
    info.bmiHeader.biHeight = -140;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc == nullptr || bitmap == nullptr) return 2;
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const SettingNode height = {u"documentsize_y", u"29700", nullptr};
    const SettingNode width = {u"documentsize_x", u"21000", &height};
    void* object = create();
    const int painted = paint(object, &width, dc);
    release(object);
    const DWORD canvas = static_cast<const DWORD*>(bits)[0] & 0xFFFFFFu;
    const DWORD sheet = static_cast<const DWORD*>(bits)[70 * 100 + 50] & 0xFFFFFFu;
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    dlclose(module);
    std::printf("object %s, PVW_PaintImage %d, canvas %06lx, sheet %06lx\n",
                object != nullptr ? "made" : "null", painted, static_cast<unsigned long>(canvas),
                static_cast<unsigned long>(sheet));
    return object != nullptr && painted == 1 && canvas == 0xFFFFFFu && sheet == 0xFAFAFAu ? 0 : 1;
}
