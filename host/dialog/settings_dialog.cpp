#include "host/dialog/settings_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>

#include "host/dialog/control_access.h"
#include "host/dialog/dialog_layout.h"
#include "host/dialog/file_dialogs.h"
#include "host/dialog/number_boxes.h"
#include "host/dialog/status_line.h"
#include "host/dialog/window_basics.h"
#include "host/picture_check.h"
#include "host/windows_text.h"

namespace {

// The size trackbar's range in whole percent; the box beside it takes the whole range of
// kSizeSetting.
constexpr int kPerPercent = PerTypedUnit(kSizeSetting);
constexpr int kTrackbarMax = kSizeSetting.sliderMaximum / kPerPercent;

// What a refused input says, and where the note stands out from the rest.
constexpr COLORREF kInputNoteColour = RGB(192, 0, 0);

struct DialogData {
    PluginCalls calls;
    void* object = nullptr;
    HFONT font = nullptr;
    int dpi = 96;
    int paintCount = 0;
    bool quitOnClose = false;
    bool filling = false;  // controls are being set from the state: no change notifications
    DialogState last;      // what a field holding no valid number falls back to
};

DialogData* DataOf(HWND dialog) {
    return reinterpret_cast<DialogData*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

void ApplyFont(HWND dialog, DialogData* data, int dpi) {
    HFONT font = MessageFont(dpi);
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    if (data->font != nullptr) DeleteObject(data->font);
    data->font = font;
}

// Shows the note of a refused character at once; the next change of the settings clears it.
void RefuseCharacter(HWND dialog, const NumberBox& box) {
    MessageBeep(MB_ICONWARNING);
    SetText(dialog, kInputNote, RefusedCharacterNote(box));
    LayOutNotes(dialog, DataOf(dialog)->dpi);
}

bool CreateControls(HWND dialog, DialogData* data) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    int count = 0;
    const ControlSpec* specs = DialogControls(&count);
    for (int i = 0; i < count; ++i) {
        // The preview comes after the Close button in the tab order: it takes no input.
        if (specs[i].id == kPictureNote &&
            CreatePreviewControl(dialog, kPreview, data->calls, data->object) == nullptr) {
            return false;
        }
        if (CreateWindowExW(specs[i].extendedStyle, specs[i].windowClass,
                            ControlText(specs[i]).c_str(), specs[i].style, 0, 0, 10, 10, dialog,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(specs[i].id)), instance,
                            nullptr) == nullptr) {
            return false;
        }
    }
    for (const PaperSize& paper : kPaperSizes) AddListEntry(dialog, kPaperList, paper.name);
    AddListEntry(dialog, kPaperList, kCustomLabel);
    for (int pages : kPagesPerSheet) {
        SendDlgItemMessageW(dialog, kPagesList, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(std::to_wstring(pages).c_str()));
    }
    for (const SettingChoice& anchor : kAnchors) AddListEntry(dialog, kAnchorList, anchor.label);
    AddListEntry(dialog, kAnchorList, kCustomLabel);
    SendDlgItemMessageW(dialog, kSizeTrackbar, TBM_SETRANGEMIN, FALSE, 0);
    SendDlgItemMessageW(dialog, kSizeTrackbar, TBM_SETRANGEMAX, FALSE, kTrackbarMax);
    SendDlgItemMessageW(dialog, kSizeTrackbar, TBM_SETLINESIZE, 0, 1);
    SendDlgItemMessageW(dialog, kSizeTrackbar, TBM_SETPAGESIZE, 0, 10);
    FilterNumberTyping(dialog);
    return true;
}

int PagesIndex(int pages) {
    for (int i = 0; i < kPagesPerSheetCount; ++i) {
        if (kPagesPerSheet[i] == pages) return i;
    }
    return 0;
}

// The thumb at the whole percent nearest `size` (tenths of a percent).
void SetTrackbar(HWND dialog, int size) {
    const int percent = (size + kPerPercent / 2) / kPerPercent;
    const int position = percent < 0 ? 0 : percent > kTrackbarMax ? kTrackbarMax : percent;
    SendDlgItemMessageW(dialog, kSizeTrackbar, TBM_SETPOS, TRUE, position);
}

void FillControls(HWND dialog, DialogData* data, const DialogState& state) {
    data->filling = true;
    SendDlgItemMessageW(dialog, kPaperList, CB_SETCURSEL,
                        PaperIndexOf(state.paperWidth, state.paperHeight), 0);
    SetText(dialog, kPaperWidth, DecimalText(state.paperWidth, kWidthSetting.decimals));
    SetText(dialog, kPaperHeight, DecimalText(state.paperHeight, kHeightSetting.decimals));
    CheckRadioButton(dialog, kPortrait, kLandscape, state.landscape ? kLandscape : kPortrait);
    SendDlgItemMessageW(dialog, kPagesList, CB_SETCURSEL, PagesIndex(state.pagesPerSheet), 0);
    SetChecked(dialog, kPerLogicalPage, state.perLogicalPage);
    SetPathShowingItsEnd(dialog, kPicturePath, WidenUtf8(state.picturePath));
    SetTrackbar(dialog, state.size);
    SetText(dialog, kSizeEdit, DecimalText(state.size, kSizeSetting.decimals));
    SetChecked(dialog, kTiled, state.tiled);
    SendDlgItemMessageW(dialog, kAnchorList, CB_SETCURSEL, state.anchor, 0);
    SetText(dialog, kOffsetX, DecimalText(state.offsetX, kOffsetRightSetting.decimals));
    SetText(dialog, kOffsetY, DecimalText(state.offsetY, kOffsetDownSetting.decimals));
    data->last = state;
    data->filling = false;
}

// Why the preview shows no picture, as the dialog's window text: the picture's note, or, for a
// picture that could be drawn, the note of one drawn at no size, as wmpreview warns.
std::wstring PictureNoteText(const DialogState& state) {
    return WidenUtf8(PictureNote(state.picturePath, state.picturePath, PairsFromState(state)));
}

void UpdateEnabled(HWND dialog, const DialogState& state) {
    const bool custom = Selection(dialog, kPaperList) == kPaperSizeCount;
    EnableWindow(GetDlgItem(dialog, kPaperWidth), custom);
    EnableWindow(GetDlgItem(dialog, kPaperHeight), custom);
    EnableWindow(GetDlgItem(dialog, kAnchorList), !state.tiled);
    const bool offsets = !state.tiled && state.anchor == kCustomAnchor;
    EnableWindow(GetDlgItem(dialog, kOffsetX), offsets);
    EnableWindow(GetDlgItem(dialog, kOffsetY), offsets);
}

// What the controls hold, with the note of the first number box that is refused.
DialogState ReadControls(HWND dialog, std::wstring* note) {
    DialogState state = DataOf(dialog)->last;
    ReadBox(dialog, kPaperWidth, &state.paperWidth, note);
    ReadBox(dialog, kPaperHeight, &state.paperHeight, note);
    state.landscape = IsChecked(dialog, kLandscape);
    const int pages = Selection(dialog, kPagesList);
    if (pages >= 0) state.pagesPerSheet = kPagesPerSheet[pages];
    state.perLogicalPage = IsChecked(dialog, kPerLogicalPage);
    state.picturePath = NarrowToUtf8(TextOf(dialog, kPicturePath).c_str());
    ReadBox(dialog, kSizeEdit, &state.size, note);
    state.tiled = IsChecked(dialog, kTiled);
    const int anchor = Selection(dialog, kAnchorList);
    if (anchor >= 0) state.anchor = anchor;
    ReadBox(dialog, kOffsetX, &state.offsetX, note);
    ReadBox(dialog, kOffsetY, &state.offsetY, note);
    return state;
}

// Sets a note's text; true when it changed.
bool SetNote(HWND dialog, int id, const std::wstring& text) {
    if (text == TextOf(dialog, id)) return false;
    SetText(dialog, id, text);
    return true;
}

// The settings changed: the preview repaints with all of them, the notes follow the number
// boxes and the picture.
void Refresh(HWND dialog) {
    std::wstring inputNote;
    const DialogState state = ReadControls(dialog, &inputNote);
    DataOf(dialog)->last = state;
    SetPreviewSettings(GetDlgItem(dialog, kPreview), PairsFromState(state));
    const bool inputChanged = SetNote(dialog, kInputNote, inputNote);
    const bool pictureChanged = SetNote(dialog, kPictureNote, PictureNoteText(state));
    if (inputChanged || pictureChanged) LayOutNotes(dialog, DataOf(dialog)->dpi);
    UpdateEnabled(dialog, state);
}

void OnPaperChosen(HWND dialog, DialogData* data) {
    const int index = Selection(dialog, kPaperList);
    if (index >= 0 && index < kPaperSizeCount) {
        data->filling = true;
        SetText(dialog, kPaperWidth, DecimalText(kPaperSizes[index].width, kWidthSetting.decimals));
        SetText(dialog, kPaperHeight,
                DecimalText(kPaperSizes[index].height, kHeightSetting.decimals));
        data->filling = false;
    }
    Refresh(dialog);
}

void OnSizeTyped(HWND dialog) {
    int size = 0;
    std::wstring note;
    if (ReadNumberBox(kSizeSetting, TextOf(dialog, kSizeEdit), 0, &size, &note)) {
        SetTrackbar(dialog, size);
    }
    Refresh(dialog);
}

// Dragging the thumb sends a stream of these; each one repaints at once, so the preview follows
// the thumb instead of waiting for the queue to empty.
void OnTrackbar(HWND dialog, DialogData* data) {
    const int position =
        static_cast<int>(SendDlgItemMessageW(dialog, kSizeTrackbar, TBM_GETPOS, 0, 0));
    data->filling = true;
    SetText(dialog, kSizeEdit, DecimalText(position * kPerPercent, kSizeSetting.decimals));
    data->filling = false;
    Refresh(dialog);
    UpdateWindow(GetDlgItem(dialog, kPreview));
}

void OnBrowse(HWND dialog) {
    const std::optional<std::wstring> picture = AskForPicture(dialog, TextOf(dialog, kPicturePath));
    if (picture) SetPathShowingItsEnd(dialog, kPicturePath, *picture);
}

void OnSave(HWND dialog) {
    const std::optional<std::wstring> file = AskWhereToSaveSettings(dialog);
    if (!file) return;
    std::string error;
    if (!SaveDialogState(dialog, NarrowToUtf8(file->c_str()), &error)) {
        MessageBoxW(dialog, WidenUtf8(error).c_str(), L"Watermark preview", MB_OK | MB_ICONERROR);
    }
}

// Each keystroke in a box is applied while it makes a number in range, so a box may be left
// holding text the preview does not use ("6000" after 600 was applied): when it loses the focus
// it shows the value in use, as the dialog writes it. The note that said why stays until the
// next change.
void ShowValueInUse(HWND dialog, DialogData* data, const BoxOfControl& entry) {
    const std::wstring inUse = ValueInUseText(entry, data->last);
    if (TextOf(dialog, entry.id) == inUse) return;
    data->filling = true;
    SetText(dialog, entry.id, inUse);
    data->filling = false;
}

void OnCommand(HWND dialog, DialogData* data, int id, int code) {
    if (data->filling) return;
    if (code == EN_KILLFOCUS && NumberBoxOf(id) != nullptr) {
        ShowValueInUse(dialog, data, *NumberBoxOf(id));
        return;
    }
    switch (id) {
        case kPaperList:
            if (code == CBN_SELCHANGE) OnPaperChosen(dialog, data);
            return;
        case kPagesList:
        case kAnchorList:
            if (code == CBN_SELCHANGE) Refresh(dialog);
            return;
        case kPaperWidth:
        case kPaperHeight:
        case kPicturePath:
        case kOffsetX:
        case kOffsetY:
            if (code == EN_CHANGE) Refresh(dialog);
            return;
        case kSizeEdit:
            if (code == EN_CHANGE) OnSizeTyped(dialog);
            return;
        case kPortrait:
        case kLandscape:
        case kPerLogicalPage:
        case kTiled:
            if (code == BN_CLICKED) Refresh(dialog);
            return;
        case kBrowse:
            OnBrowse(dialog);
            return;
        case kSave:
            OnSave(dialog);
            return;
        case kClose:
        case IDCANCEL:
            DestroyWindow(dialog);
            return;
    }
}

void OnPainted(HWND dialog, DialogData* data, const PreviewPaint& paint) {
    ++data->paintCount;
    SYSTEMTIME now;
    GetLocalTime(&now);
    SetText(dialog, kStatus, StatusLineText(paint, now));
}

void OnDpiChanged(HWND dialog, DialogData* data, int dpi, const RECT* suggested) {
    data->dpi = dpi;
    ApplyFont(dialog, data, dpi);
    PlaceControls(dialog, dpi);
    SetWindowPos(dialog, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    LayOutNotes(dialog, dpi);  // as tall as the notes need, whatever the suggested rectangle
    InvalidateRect(dialog, nullptr, TRUE);
}

struct Startup {
    DialogData* data;
    const DialogState* state;
};

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogData* data = DataOf(dialog);
    switch (message) {
        case WM_INITDIALOG: {
            const Startup* startup = reinterpret_cast<const Startup*>(lParam);
            data = startup->data;
            SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
            SetWindowTextW(dialog, L"Watermark preview settings");
            if (!CreateControls(dialog, data)) {
                DestroyWindow(dialog);
                return FALSE;
            }
            data->dpi = WindowDpi(dialog);
            ApplyFont(dialog, data, data->dpi);
            PlaceControls(dialog, data->dpi);
            FillControls(dialog, data, *startup->state);
            Refresh(dialog);
            return TRUE;
        }
        case WM_COMMAND:
            if (data != nullptr) OnCommand(dialog, data, LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kInputNote)) {
                HDC dc = reinterpret_cast<HDC>(wParam);
                SetTextColor(dc, kInputNoteColour);
                SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
                return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
            }
            return FALSE;
        case kRefusedCharacterMessage:
            if (const BoxOfControl* entry = NumberBoxOf(static_cast<int>(wParam))) {
                RefuseCharacter(dialog, *entry->box);
            }
            return TRUE;
        case WM_HSCROLL:
            if (data != nullptr &&
                reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kSizeTrackbar)) {
                OnTrackbar(dialog, data);
            }
            return TRUE;
        case kPreviewPaintedMessage:
            if (data != nullptr) {
                OnPainted(dialog, data, *reinterpret_cast<const PreviewPaint*>(lParam));
            }
            return TRUE;
        case kGetPaintCountMessage:
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, data != nullptr ? data->paintCount : 0);
            return TRUE;
        case 0x02E0:  // WM_DPICHANGED
            if (data != nullptr) {
                OnDpiChanged(dialog, data, LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            }
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(dialog);
            return TRUE;
        case WM_NCDESTROY:
            // The children are gone: nothing paints with the object or draws with the font.
            if (data != nullptr) {
                data->calls.release(data->object);
                if (data->font != nullptr) DeleteObject(data->font);
                if (data->quitOnClose) PostQuitMessage(0);
                delete data;
                SetWindowLongPtrW(dialog, DWLP_USER, 0);
            }
            return FALSE;
    }
    return FALSE;
}

}  // namespace

HWND CreateSettingsDialog(HINSTANCE instance, const PluginCalls& calls, const DialogState& state,
                          bool quitOnClose, std::string* error) {
    if (!RegisterPreviewClass(instance)) {
        *error = "cannot register the preview control's window class";
        return nullptr;
    }
    DialogData* data = new DialogData();
    data->calls = calls;
    data->quitOnClose = quitOnClose;
    data->object = calls.create();
    if (data->object == nullptr) {
        delete data;
        *error = "the plug-in did not create a preview object";
        return nullptr;
    }
    EmptyDialogTemplate dialogTemplate(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    dialogTemplate.header.x = 20;
    dialogTemplate.header.y = 20;
    dialogTemplate.header.cx = 300;
    dialogTemplate.header.cy = 200;
    Startup startup{data, &state};
    HWND dialog = CreateDialogIndirectParamW(instance, &dialogTemplate.header, nullptr, DialogProc,
                                             reinterpret_cast<LPARAM>(&startup));
    if (dialog == nullptr) {
        *error = "cannot create the dialog window";
        return nullptr;  // WM_NCDESTROY released the object when the window existed at all
    }
    ShowWindow(dialog, SW_SHOW);
    return dialog;
}

DialogState CurrentState(HWND dialog) {
    std::wstring note;
    return ReadControls(dialog, &note);
}

bool SaveDialogState(HWND dialog, const std::string& path, std::string* error) {
    return WriteSettingsFile(path, PairsFromState(CurrentState(dialog)), error);
}
