// Beside the platform's own drawing interface (windows.h, or the Linux layer's), the public
// header's types are that interface's: a host passes its HDC and WCHAR strings without a cast.
#include "watermark_preview_plugin.h"

#include <type_traits>

#include "platform/win32.h"

static_assert(std::is_same<PVW_HDC, HDC>::value, "the canvas is the platform's HDC");
static_assert(std::is_same<PVW_WCHAR, WCHAR>::value, "settings strings are the platform's WCHAR");
static_assert(std::is_same<decltype(&PVW_PaintImage), PVW_PaintImageFn>::value,
              "the export and its pointer type agree");
