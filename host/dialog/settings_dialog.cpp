#include "host/dialog/settings_dialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>

#include "host/dialog/dialog_layout.h"
#include "host/dialog/window_basics.h"
#include "host/picture_check.h"
#include "host/windows_text.h"

namespace {

// The size trackbar's range in whole percent; the box beside it takes the whole range of
// kSizeSetting.
constexpr int kPerPercent = PerTypedUnit(kSizeSetting);
constexpr int kTrackbarMax = kSizeSetting.sliderMaximum / kPerPercent;

// The number boxes, what each takes and the setting it holds.
struct BoxOfControl {
    int id;
    const NumberBox* box;
    int DialogState::*setting;
};
constexpr BoxOfControl kNumberBoxes[] = {
    {kPaperWidth, &kWidthSetting, &DialogState::paperWidth},
    {kPaperHeight, &kHeightSetting, &DialogState::paperHeight},
    {kSizeEdit, &kSizeSetting, &DialogState::size},
    {kOffsetX, &kOffsetRightSetting, &DialogState::offsetX},
    {kOffsetY, &kOffsetDownSetting, &DialogState::offsetY},
};

const BoxOfControl* NumberBoxOf(int id) {
    for (const BoxOfControl& entry : kNumberBoxes) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

const NumberBox* BoxOf(int id) {
    const BoxOfControl* entry = NumberBoxOf(id);
    return entry != nullptr ? entry->box : nullptr;
}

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

constexpr wchar_t kOriginalProcProperty[] = L"WatermarkNumberBoxProc";

// A number box refuses what it cannot hold as it is typed, saying so, instead of taking it and
// leaving the setting silently as it was.
LRESULT CALLBACK NumberBoxProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC original = reinterpret_cast<WNDPROC>(GetPropW(edit, kOriginalProcProperty));
    if (message == WM_CHAR) {
        const NumberBox* box = BoxOf(GetDlgCtrlID(edit));
        if (box != nullptr && !TypableIn(*box, static_cast<wchar_t>(wParam))) {
            RefuseCharacter(GetParent(edit), *box);
            return 0;
        }
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropW(edit, kOriginalProcProperty);
    }
    return CallWindowProcW(original, edit, message, wParam, lParam);
}

void FilterTyping(HWND edit) {
    const LONG_PTR original = GetWindowLongPtrW(edit, GWLP_WNDPROC);
    SetPropW(edit, kOriginalProcProperty, reinterpret_cast<HANDLE>(original));
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NumberBoxProc));
}

void AddListEntry(HWND dialog, int list, const char* text) {
    SendDlgItemMessageW(dialog, list, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(WidenUtf8(text).c_str()));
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
    for (const BoxOfControl& entry : kNumberBoxes) FilterTyping(GetDlgItem(dialog, entry.id));
    return true;
}

// The path box is narrower than most paths: it shows the end, where the file's name is.
void SetPicturePath(HWND dialog, const std::wstring& path) {
    SetText(dialog, kPicturePath, path);
    HWND box = GetDlgItem(dialog, kPicturePath);
    const WPARAM end = static_cast<WPARAM>(path.size());
    SendMessageW(box, EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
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
    SetPicturePath(dialog, WidenUtf8(state.picturePath));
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

// Reads a number box into `setting`; a box that holds no number in its range leaves the setting
// as it was, and the first such box says why in `note`.
void ReadBox(HWND dialog, int id, int* setting, std::wstring* note) {
    int value = 0;
    std::wstring why;
    if (ReadNumberBox(*BoxOf(id), TextOf(dialog, id), *setting, &value, &why)) {
        *setting = value;
    } else if (note->empty()) {
        *note = why;
    }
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
    wchar_t file[MAX_PATH] = {};
    const std::wstring current = TextOf(dialog, kPicturePath);
    if (current.size() < MAX_PATH) current.copy(file, current.size());
    OPENFILENAMEW open = {};
    open.lStructSize = sizeof(open);
    open.hwndOwner = dialog;
    open.lpstrFilter = L"Bitmap pictures (*.bmp)\0*.bmp\0";
    open.lpstrFile = file;
    open.nMaxFile = MAX_PATH;
    open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (GetOpenFileNameW(&open)) SetPicturePath(dialog, file);
}

void OnSave(HWND dialog) {
    wchar_t file[MAX_PATH] = L"watermark-settings.txt";
    OPENFILENAMEW save = {};
    save.lStructSize = sizeof(save);
    save.hwndOwner = dialog;
    save.lpstrFilter = L"Settings files (*.txt)\0*.txt\0All files\0*.*\0";
    save.lpstrFile = file;
    save.nMaxFile = MAX_PATH;
    save.lpstrDefExt = L"txt";
    save.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&save)) return;
    std::string error;
    if (!SaveDialogState(dialog, NarrowToUtf8(file), &error)) {
        MessageBoxW(dialog, WidenUtf8(error).c_str(), L"Watermark preview", MB_OK | MB_ICONERROR);
    }
}

// Each keystroke in a box is applied while it makes a number in range, so a box may be left
// holding text the preview does not use ("6000" after 600 was applied): when it loses the focus
// it shows the value in use, as the dialog writes it. The note that said why stays until the
// next change.
void ShowValueInUse(HWND dialog, DialogData* data, const BoxOfControl& entry) {
    const std::wstring inUse = DecimalText(data->last.*entry.setting, entry.box->decimals);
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

// The status line: when the preview last painted, how long it took, at which resolution, and
// what the plug-in returned.
void OnPainted(HWND dialog, DialogData* data, const PreviewPaint& paint) {
    ++data->paintCount;
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t resolution[32] = L"";
    if (paint.dotsPerInch > 0) {
        swprintf(resolution, sizeof(resolution) / sizeof(resolution[0]), L" at %d dpi",
                 paint.dotsPerInch);
    }
    wchar_t text[200];
    swprintf(text, sizeof(text) / sizeof(text[0]),
             L"Last paint at %02u:%02u:%02u.%03u took %lld.%01lld ms%ls; PVW_PaintImage returned "
             L"%d%ls",
             now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, paint.microseconds / 1000,
             paint.microseconds % 1000 / 100, resolution, paint.result,
             paint.result == 1 ? L"" : L": the plug-in painted nothing");
    SetText(dialog, kStatus, text);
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
