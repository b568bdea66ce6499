#include "host/dialog/window_basics.h"

namespace {

// DPI functions exist from Windows 10 on; resolved at run time so that the program starts on
// older systems too.
template <typename Function>
Function User32Function(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The message font's description at `dpi`; the system gives its metrics at the system's DPI.
bool MessageFontAt(int dpi, LOGFONTW* font) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        return false;
    }
    *font = metrics.lfMessageFont;
    font->lfHeight = MulDiv(font->lfHeight, dpi, SystemDpi());
    return true;
}

}  // namespace

void BecomeDpiAware() {
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    using SetAwareFn = BOOL(WINAPI*)();
    const SetContextFn setContext = User32Function<SetContextFn>("SetProcessDpiAwarenessContext");
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then the older per-monitor context.
    if (setContext != nullptr &&
        (setContext(reinterpret_cast<HANDLE>(-4)) || setContext(reinterpret_cast<HANDLE>(-3)))) {
        return;
    }
    const SetAwareFn setAware = User32Function<SetAwareFn>("SetProcessDPIAware");
    if (setAware != nullptr) setAware();
}

int WindowDpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const GetDpiForWindowFn getDpi = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    const int dpi = getDpi != nullptr ? static_cast<int>(getDpi(window)) : 0;
    return dpi > 0 ? dpi : SystemDpi();
}

HFONT MessageFont(int dpi) {
    LOGFONTW font = {};
    return MessageFontAt(dpi, &font) ? CreateFontIndirectW(&font) : nullptr;
}

HFONT FixedPitchFont(int dpi) {
    LOGFONTW font = {};
    if (!MessageFontAt(dpi, &font)) return nullptr;
    // No face named: the font mapper takes the system's fixed-pitch face of that height.
    font.lfFaceName[0] = L'\0';
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    font.lfWidth = 0;
    return CreateFontIndirectW(&font);
}

EmptyDialogTemplate::EmptyDialogTemplate(DWORD style) { header.style = style; }
