#include "host/dialog/text_window.h"

#include <algorithm>

#include "host/dialog/window_basics.h"
#include "host/windows_text.h"

namespace {

constexpr int kMargin = 12;  // at 96 DPI, as the settings dialog's
constexpr int kTextMargin = 4;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 25;

class OwnedFont {
  public:
    OwnedFont() = default;
    ~OwnedFont() {
        if (font_ != nullptr) DeleteObject(font_);
    }
    OwnedFont(const OwnedFont&) = delete;
    OwnedFont& operator=(const OwnedFont&) = delete;
    void Reset(HFONT font) {
        if (font_ != nullptr) DeleteObject(font_);
        font_ = font;
    }
    HFONT get() const { return font_; }

  private:
    HFONT font_ = nullptr;
};

// What the window shows; its fonts outlive the window, which is gone when DialogBox returns.
struct TextWindow {
    std::wstring title;
    std::wstring text;  // lines ending in "\r\n", as a multi-line edit control breaks them
    OwnedFont textFont;
    OwnedFont buttonFont;
};

std::wstring WithCrLf(const std::string& text) {
    std::wstring lines;
    for (wchar_t c : WidenUtf8(text)) {
        if (c == L'\n') lines += L'\r';
        lines += c;
    }
    return lines;
}

// The pixels `text` takes in `font`, each line whole.
SIZE TextExtent(HWND window, HFONT font, const std::wstring& text) {
    SIZE extent = {0, 0};
    HDC dc = GetDC(window);
    if (dc == nullptr) return extent;
    HGDIOBJ old = SelectObject(dc, font);
    RECT bounds = {0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    extent.cx = bounds.right - bounds.left;
    extent.cy = bounds.bottom - bounds.top;
    return extent;
}

RECT WorkAreaOf(HWND window) {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

// The window's outer size for a client area of that size.
SIZE OuterSize(HWND window, int clientWidth, int clientHeight) {
    RECT frame = {0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// The client area the window may take: its monitor's work area less the window's frame.
SIZE Room(HWND window) {
    const RECT work = WorkAreaOf(window);
    const SIZE frame = OuterSize(window, 0, 0);
    return {work.right - work.left - frame.cx, work.bottom - work.top - frame.cy};
}

// Gives the window that client size, in the middle of its monitor's work area.
void SizeAndCentre(HWND window, int clientWidth, int clientHeight) {
    const RECT work = WorkAreaOf(window);
    const SIZE outer = OuterSize(window, clientWidth, clientHeight);
    SetWindowPos(window, nullptr, work.left + std::max(0L, (work.right - work.left - outer.cx) / 2),
                 work.top + std::max(0L, (work.bottom - work.top - outer.cy) / 2), outer.cx,
                 outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND MakeControl(HWND window, int id, const wchar_t* windowClass, const wchar_t* text, DWORD style,
                 DWORD extendedStyle, HFONT font) {
    HWND control = CreateWindowExW(
        extendedStyle, windowClass, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, 10, 10,
        window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)), nullptr);
    if (control != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    return control;
}

// How far the box's formatting rectangle, where it draws its lines, lies inside its outer edges
// once placed: its client edge, a vertical scroll bar, its margins and its own inset (a pixel
// each side under Wine). The bottom is taken as far in as the top: the box ends the rectangle on
// a whole line.
RECT FormatInset(HWND box) {
    RECT outer = {};
    GetWindowRect(box, &outer);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&outer), 2);
    RECT format = {};
    SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    return {format.left - outer.left, format.top - outer.top, outer.right - format.right,
            format.top - outer.top};
}

// The text's box as large as the text, with the OK button under it; where the monitor has no
// room for the whole text, the box takes what there is and scrolls.
bool LayOut(HWND window, TextWindow* shown) {
    const int dpi = WindowDpi(window);
    shown->textFont.Reset(FixedPitchFont(dpi));
    shown->buttonFont.Reset(MessageFont(dpi));
    if (shown->textFont.get() == nullptr) return false;
    const int margin = Scale(kMargin, dpi);
    const int buttonHeight = Scale(kButtonHeight, dpi);
    const SIZE room = Room(window);
    const SIZE roomForText = {room.cx - 2 * margin, room.cy - 3 * margin - buttonHeight};
    const SIZE extent = TextExtent(window, shown->textFont.get(), shown->text);
    const bool tooTall = extent.cy > roomForText.cy;
    const bool tooWide = extent.cx > roomForText.cx;
    const DWORD textStyle = ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL |
                            (tooTall ? WS_VSCROLL : 0) | (tooWide ? WS_HSCROLL : 0);
    HWND text = MakeControl(window, kTextWindowText, L"EDIT", shown->text.c_str(), textStyle,
                            WS_EX_CLIENTEDGE, shown->textFont.get());
    HWND ok =
        MakeControl(window, IDOK, L"BUTTON", L"OK", BS_DEFPUSHBUTTON, 0, shown->buttonFont.get());
    if (text == nullptr || ok == nullptr) return false;
    const int textMargin = Scale(kTextMargin, dpi);
    SendMessageW(text, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                 MAKELPARAM(textMargin, textMargin));
    SetWindowPos(text, nullptr, margin, margin, roomForText.cx, roomForText.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT inset = FormatInset(text);
    // A caret's width after the longest line. A vertical scroll bar is inside the inset; a
    // horizontal one is under the rectangle.
    const int width = std::min<int>(roomForText.cx, extent.cx + inset.left + inset.right + 1);
    const int height =
        std::min<int>(roomForText.cy, extent.cy + inset.top + inset.bottom +
                                          (tooWide ? GetSystemMetrics(SM_CYHSCROLL) : 0));
    SetWindowPos(text, nullptr, margin, margin, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    const int buttonWidth = Scale(kButtonWidth, dpi);
    SetWindowPos(ok, nullptr, margin + width - buttonWidth, 2 * margin + height, buttonWidth,
                 buttonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SizeAndCentre(window, width + 2 * margin, height + 3 * margin + buttonHeight);
    SetWindowTextW(window, shown->title.c_str());
    SetFocus(ok);  // not the text, which the dialog would select whole
    return true;
}

INT_PTR CALLBACK TextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            if (!LayOut(window, reinterpret_cast<TextWindow*>(lParam))) EndDialog(window, -1);
            return FALSE;  // the focus is set
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(window, IDOK);
            return TRUE;
        case WM_CLOSE:
            EndDialog(window, IDOK);
            return TRUE;
    }
    return FALSE;
}

}  // namespace

bool ShowTextWindow(const std::wstring& title, const std::string& text) {
    TextWindow shown;
    shown.title = title;
    shown.text = WithCrLf(text);
    EmptyDialogTemplate dialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    dialogTemplate.header.cx = 300;
    dialogTemplate.header.cy = 200;
    const INT_PTR result =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &dialogTemplate.header, nullptr,
                                TextWindowProc, reinterpret_cast<LPARAM>(&shown));
    return result == IDOK;
}
