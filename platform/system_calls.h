// The functions of other modules that the plug-in calls, each behind the fault guard of
// faults/call_out.h: `sys::StretchBlt(...)` is `StretchBlt(...)` whose faults end as the plug-in's
// own do. The plug-in's code calls the system only through these.
#pragma once

#include <cmath>

#include "faults/call_out.h"
#include "platform/win32.h"

#define WMP_GUARDED_CALL(name)                                     \
    template <typename... Args>                                    \
    inline auto name(Args... args) {                               \
        return faults::CallOut([&]() { return ::name(args...); }); \
    }

// The same, for a release or restore that a destructor makes: `failed` is what the call gives
// when a fault ends it.
#define WMP_RELEASE_CALL(name, failed)                                                 \
    template <typename... Args>                                                        \
    inline auto name(Args... args) noexcept {                                          \
        using Result = decltype(::name(args...));                                      \
        return faults::ReleaseCall([&]() { return ::name(args...); }, Result(failed)); \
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
WMP_GUARDED_CALL(sin)
WMP_GUARDED_CALL(cos)

// The same functions where they release or restore what a request made, as its owners'
// destructors call them: never throwing, a fault giving the failure value and failing the request
// (faults::ReleaseCall).
namespace release {

WMP_RELEASE_CALL(CloseHandle, FALSE)
WMP_RELEASE_CALL(DeleteDC, FALSE)
WMP_RELEASE_CALL(DeleteObject, FALSE)
WMP_RELEASE_CALL(SelectClipRgn, ERROR)
WMP_RELEASE_CALL(SelectObject, nullptr)

}  // namespace release

}  // namespace sys

#undef WMP_GUARDED_CALL
#undef WMP_RELEASE_CALL
