// The functions of other modules that the plug-in calls, each behind the fault guard of
// faults/call_out.h: `sys::StretchBlt(...)` is `StretchBlt(...)` whose faults end as the plug-in's
// own do. The plug-in's code calls the system only through these.
#pragma once

#include <cctype>
#include <cmath>

#include "faults/call_out.h"
#include "platform/win32.h"

#define WMP_GUARDED_CALL(name)                                     \
    template <typename... Args>                                    \
    inline auto name(Args... args) {                               \
        return faults::CallOut([&]() { return ::name(args...); }); \
    }

namespace sys {

WMP_GUARDED_CALL(BitBlt)
WMP_GUARDED_CALL(CloseHandle)
WMP_GUARDED_CALL(CreateCompatibleBitmap)
WMP_GUARDED_CALL(CreateCompatibleDC)
WMP_GUARDED_CALL(CreateFileW)
WMP_GUARDED_CALL(CreatePen)
WMP_GUARDED_CALL(CreateRectRgn)
WMP_GUARDED_CALL(CreateSolidBrush)
WMP_GUARDED_CALL(DeleteDC)
WMP_GUARDED_CALL(DeleteObject)
WMP_GUARDED_CALL(GetCurrentObject)
WMP_GUARDED_CALL(GetDeviceCaps)
WMP_GUARDED_CALL(GetFileSizeEx)
WMP_GUARDED_CALL(GetFileType)
WMP_GUARDED_CALL(GetLocaleInfoW)
WMP_GUARDED_CALL(GetObjectW)
WMP_GUARDED_CALL(GetUserDefaultLCID)
WMP_GUARDED_CALL(LoadImageW)
WMP_GUARDED_CALL(ReadFile)
WMP_GUARDED_CALL(Rectangle)
WMP_GUARDED_CALL(SelectClipRgn)
WMP_GUARDED_CALL(SelectObject)
WMP_GUARDED_CALL(StretchBlt)

// The C run-time's, which lives in a module of its own on Windows.
WMP_GUARDED_CALL(tolower)
WMP_GUARDED_CALL(sin)
WMP_GUARDED_CALL(cos)

// The same functions where they release or restore what a request made, as its owners'
// destructors call them: never throwing, a fault giving the failure value and failing the request
// (faults::ReleaseCall).
namespace release {

inline BOOL CloseHandle(HANDLE object) noexcept {
    return faults::ReleaseCall([&] { return ::CloseHandle(object); }, BOOL(FALSE));
}
inline BOOL DeleteDC(HDC dc) noexcept {
    return faults::ReleaseCall([&] { return ::DeleteDC(dc); }, BOOL(FALSE));
}
inline BOOL DeleteObject(HGDIOBJ object) noexcept {
    return faults::ReleaseCall([&] { return ::DeleteObject(object); }, BOOL(FALSE));
}
inline int SelectClipRgn(HDC dc, HRGN region) noexcept {
    return faults::ReleaseCall([&] { return ::SelectClipRgn(dc, region); }, int(ERROR));
}
inline HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) noexcept {
    return faults::ReleaseCall([&] { return ::SelectObject(dc, object); }, HGDIOBJ(nullptr));
}

}  // namespace release

}  // namespace sys

#undef WMP_GUARDED_CALL
