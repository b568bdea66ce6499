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
#include "winlayer/testing.h"
#include "winlayer/win32_api.h"

namespace winlayer {
namespace {

// The path as a UTF-8 file name; nothing when the UTF-16 is malformed (an unpaired surrogate names
// no file that Windows could open either).
std::optional<std::string> Utf8Path(LPCWSTR path) {
    std::string out;
    for (const WCHAR* p = path; *p != 0; ++p) {
        std::uint32_t code = *p;
        if (code >= 0xdc00 && code <= 0xdfff) return std::nullopt;
        if (code >= 0xd800 && code <= 0xdbff) {
            const std::uint32_t low = p[1];
            if (low < 0xdc00 || low > 0xdfff) return std::nullopt;
            code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
            ++p;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3f));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }
    return out;
}

}  // namespace
}  // namespace winlayer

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
        const auto path = winlayer::Utf8Path(name);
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
