#include "host/dialog/status_line.h"

#include <cwchar>

std::wstring StatusLineText(const PreviewPaint& paint, const SYSTEMTIME& when) {
    wchar_t resolution[32] = L"";
    if (paint.dotsPerInch > 0) {
        swprintf(resolution, sizeof(resolution) / sizeof(resolution[0]), L" at %d dpi",
                 paint.dotsPerInch);
    }
    wchar_t text[200];
    swprintf(text, sizeof(text) / sizeof(text[0]),
             L"Last paint at %02u:%02u:%02u.%03u took %lld.%01lld ms%ls; PVW_PaintImage returned "
             L"%d%ls",
             when.wHour, when.wMinute, when.wSecond, when.wMilliseconds, paint.microseconds / 1000,
             paint.microseconds % 1000 / 100, resolution, paint.result,
             paint.result == 1 ? L"" : L": the plug-in painted nothing");
    return text;
}
