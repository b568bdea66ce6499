#include "host/dialog/preview_control.h"

#include "host/preview_renderer.h"

namespace {

struct Preview {
    PluginCalls calls;
    void* object = nullptr;
    SettingPairs pairs;
};

Preview* PreviewOf(HWND window) {
    return reinterpret_cast<Preview*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The memory device context with its bitmap, released in the order GDI needs: the bitmap is
// selected out before either is deleted.
class OffscreenCanvas {
  public:
    OffscreenCanvas(HDC window, int width, int height)
        : dc_(CreateCompatibleDC(window)), bitmap_(CreateCompatibleBitmap(window, width, height)) {
        if (dc_ != nullptr && bitmap_ != nullptr) original_ = SelectObject(dc_, bitmap_);
    }
    ~OffscreenCanvas() {
        if (original_ != nullptr) SelectObject(dc_, original_);
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;
    bool ok() const { return original_ != nullptr; }
    HDC dc() const { return dc_; }

  private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ original_ = nullptr;
};

long long Microseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (to.QuadPart - from.QuadPart) * 1000000 / frequency.QuadPart;
}

// Paints the preview into `window`: the plug-in's result (0 when it was not called: no canvas,
// or settings that are not valid UTF-8) and the resolution its device context reported.
PreviewPaint PaintInto(const Preview& preview, HDC window, const RECT& client) {
    PreviewPaint paint;
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (width <= 0 || height <= 0) return paint;
    OffscreenCanvas canvas(window, width, height);
    if (!canvas.ok()) return paint;
    paint.dotsPerInch = GetDeviceCaps(canvas.dc(), LOGPIXELSY);
    // What shows when the plug-in paints nothing: the dialog's own face, not stale pixels.
    FillRect(canvas.dc(), &client, GetSysColorBrush(COLOR_BTNFACE));
    SettingList list;
    std::string error;
    if (list.Build(preview.pairs, &error)) {
        paint.result = preview.calls.paint(preview.object, list.Head(), canvas.dc());
    }
    BitBlt(window, 0, 0, width, height, canvas.dc(), 0, 0, SRCCOPY);
    return paint;
}

void OnPaint(HWND window) {
    Preview* preview = PreviewOf(window);
    PAINTSTRUCT paintStruct;
    HDC dc = BeginPaint(window, &paintStruct);
    if (dc == nullptr) return;
    RECT client;
    GetClientRect(window, &client);
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    PreviewPaint paint = preview != nullptr ? PaintInto(*preview, dc, client) : PreviewPaint();
    QueryPerformanceCounter(&end);
    EndPaint(window, &paintStruct);
    paint.microseconds = Microseconds(start, end);
    SendMessageW(GetParent(window), kPreviewPaintedMessage, 0, reinterpret_cast<LPARAM>(&paint));
}

LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE: {
            const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            break;
        }
        case WM_NCDESTROY:
            delete PreviewOf(window);
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            break;
        case WM_ERASEBKGND:
            return 1;  // the paint covers every pixel; erasing first would only flicker
        case WM_PAINT:
            OnPaint(window);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

bool ResolveByOrdinal(const PluginLibrary& library, PluginCalls* calls, std::string* error) {
    calls->create =
        reinterpret_cast<PVW_CreateObjectFn>(library.SymbolByOrdinal(PVW_ORDINAL_CREATE_OBJECT));
    calls->paint =
        reinterpret_cast<PVW_PaintImageFn>(library.SymbolByOrdinal(PVW_ORDINAL_PAINT_IMAGE));
    calls->release =
        reinterpret_cast<PVW_ReleaseObjectFn>(library.SymbolByOrdinal(PVW_ORDINAL_RELEASE_OBJECT));
    if (calls->create != nullptr && calls->paint != nullptr && calls->release != nullptr) {
        return true;
    }
    *error = "the library does not export ordinals 1, 2 and 3";
    return false;
}

bool RegisterPreviewClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass = {};
    if (GetClassInfoExW(instance, kPreviewClassName, &windowClass)) return true;
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = PreviewProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = kPreviewClassName;
    return RegisterClassExW(&windowClass) != 0;
}

HWND CreatePreviewControl(HWND parent, int id, const PluginCalls& calls, void* object) {
    Preview* preview = new Preview{calls, object, {}};
    HWND window = CreateWindowExW(
        WS_EX_CLIENTEDGE, kPreviewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), preview);
    // A window that was made owns `preview` from WM_NCCREATE on; the class is registered
    // beforehand, so creation fails only for want of memory, and then the few bytes are lost.
    return window;
}

void SetPreviewSettings(HWND preview, const SettingPairs& pairs) {
    Preview* state = PreviewOf(preview);
    if (state == nullptr) return;
    state->pairs = pairs;
    InvalidateRect(preview, nullptr, FALSE);
}
