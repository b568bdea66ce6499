// LoadImageW for the one use the plug-in has: a bitmap from a .bmp file, at the file's size.
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "bmp_reader.h"
#include "bmp_reader_internal.h"
#include "fault_seam.h"
#include "gdi_objects.h"
#include "regular_file.h"
#include "utf.h"
#include "winlayer/testing.h"
#include "winlayer/win32_api.h"

HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height,
                         UINT flags) {
    // Only a file-loaded bitmap at its own size; resources, icons, cursors and scaling are not
    // something the plug-in asks for.
    if (instance != nullptr || name == nullptr || type != IMAGE_BITMAP || width != 0 ||
        height != 0 || flags != LR_LOADFROMFILE) {
        return nullptr;
    }
    // Running out of memory for a large picture is a failed load, as on Windows, not an
    // exception through a C interface.
    try {
        const auto path = winlayer::Utf16ToUtf8(name);
        if (!path || path->empty()) return nullptr;
        const auto file = winlayer::RegularFile::Open(*path);
        if (!file) return nullptr;
        winlayer::FaultIfAsked();
        auto surface = winlayer::DecodeBmp(*file, nullptr);
        if (!surface) return nullptr;
        return winlayer::AdoptBitmap(std::move(*surface));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BOOL WlAllowBmpRowKernels(int fastest) {
    using winlayer::bmp::Rgb24Kernel;
    if (fastest < static_cast<int>(Rgb24Kernel::kPortable) ||
        fastest > static_cast<int>(Rgb24Kernel::kAvx2)) {
        return FALSE;
    }
    return winlayer::bmp::AllowRgb24KernelsUpTo(static_cast<Rgb24Kernel>(fastest)) ? TRUE : FALSE;
}
