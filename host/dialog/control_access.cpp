#include "host/dialog/control_access.h"

#include "host/windows_text.h"

std::wstring TextOf(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(control, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

void SetText(HWND dialog, int id, const std::wstring& text) {
    SetDlgItemTextW(dialog, id, text.c_str());
}

int Selection(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

bool IsChecked(HWND dialog, int id) {
    return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(HWND dialog, int id, bool on) {
    SendDlgItemMessageW(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void AddListEntry(HWND dialog, int list, const char* text) {
    SendDlgItemMessageW(dialog, list, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(WidenUtf8(text).c_str()));
}

void SetPathShowingItsEnd(HWND dialog, int id, const std::wstring& path) {
    SetText(dialog, id, path);
    HWND box = GetDlgItem(dialog, id);
    const WPARAM end = static_cast<WPARAM>(path.size());
    SendMessageW(box, EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
}
