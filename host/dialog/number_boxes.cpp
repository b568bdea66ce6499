#include "host/dialog/number_boxes.h"

#include "host/dialog/control_access.h"
#include "host/dialog/settings_dialog.h"

namespace {

constexpr BoxOfControl kNumberBoxes[] = {
    {kPaperWidth, &kWidthSetting, &DialogState::paperWidth},
    {kPaperHeight, &kHeightSetting, &DialogState::paperHeight},
    {kSizeEdit, &kSizeSetting, &DialogState::size},
    {kOffsetX, &kOffsetRightSetting, &DialogState::offsetX},
    {kOffsetY, &kOffsetDownSetting, &DialogState::offsetY},
};

constexpr wchar_t kOriginalProcProperty[] = L"WatermarkNumberBoxProc";

// A number box refuses what it cannot hold as it is typed, and its dialog says so, instead of
// taking it and leaving the setting silently as it was.
LRESULT CALLBACK NumberBoxProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC original = reinterpret_cast<WNDPROC>(GetPropW(edit, kOriginalProcProperty));
    if (message == WM_CHAR) {
        const BoxOfControl* entry = NumberBoxOf(GetDlgCtrlID(edit));
        if (entry != nullptr && !TypableIn(*entry->box, static_cast<wchar_t>(wParam))) {
            SendMessageW(GetParent(edit), kRefusedCharacterMessage, static_cast<WPARAM>(entry->id),
                         0);
            return 0;
        }
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropW(edit, kOriginalProcProperty);
    }
    return CallWindowProcW(original, edit, message, wParam, lParam);
}

}  // namespace

const BoxOfControl* NumberBoxOf(int id) {
    for (const BoxOfControl& entry : kNumberBoxes) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

void FilterNumberTyping(HWND dialog) {
    for (const BoxOfControl& entry : kNumberBoxes) {
        HWND edit = GetDlgItem(dialog, entry.id);
        const LONG_PTR original = GetWindowLongPtrW(edit, GWLP_WNDPROC);
        SetPropW(edit, kOriginalProcProperty, reinterpret_cast<HANDLE>(original));
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NumberBoxProc));
    }
}

void ReadBox(HWND dialog, int id, int* setting, std::wstring* note) {
    int value = 0;
    std::wstring why;
    if (ReadNumberBox(*NumberBoxOf(id)->box, TextOf(dialog, id), *setting, &value, &why)) {
        *setting = value;
    } else if (note->empty()) {
        *note = why;
    }
}

std::wstring ValueInUseText(const BoxOfControl& entry, const DialogState& state) {
    return DecimalText(state.*entry.setting, entry.box->decimals);
}
