#include "host/dialog/dialog_layout.h"

#include <commctrl.h>

#include "host/dialog/settings_dialog.h"
#include "host/dialog/window_basics.h"
#include "host/windows_text.h"

namespace {

constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_CENTERIMAGE;
constexpr DWORD kList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kNote = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL;
constexpr DWORD kCheck = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;
constexpr DWORD kEdge = WS_EX_CLIENTEDGE;

// Label column, control column, and the row pitch.
constexpr int kLabelX = kMargin;
constexpr int kLabelWidth = 112;
constexpr int kFieldX = 128;
constexpr int kFieldWidth = 170;
constexpr int kRow = 30;
constexpr int kHeight = 23;
constexpr int Row(int n) { return 12 + n * kRow; }

const ControlSpec kControls[] = {
    {kFirstLabel + 0, L"STATIC", L"", kLabel, 0, kLabelX, Row(0), kLabelWidth, kHeight,
     kPaperLabel},
    {kPaperList, L"COMBOBOX", L"", kList, 0, kFieldX, Row(0), kFieldWidth, 220},
    {kFirstLabel + 1, L"STATIC", L"", kLabel, 0, kLabelX, Row(1), kLabelWidth, kHeight, nullptr,
     &kWidthSetting},
    {kPaperWidth, L"EDIT", L"", kEdit, kEdge, kFieldX, Row(1), 80, kHeight},
    {kFirstLabel + 2, L"STATIC", L"", kLabel, 0, kLabelX, Row(2), kLabelWidth, kHeight, nullptr,
     &kHeightSetting},
    {kPaperHeight, L"EDIT", L"", kEdit, kEdge, kFieldX, Row(2), 80, kHeight},
    {kFirstLabel + 3, L"STATIC", L"", kLabel, 0, kLabelX, Row(3), kLabelWidth, kHeight,
     kOrientationLabel},
    {kPortrait, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
     0, kFieldX, Row(3), 80, kHeight, kOrientations[0].label},
    {kLandscape, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, kFieldX + 84,
     Row(3), 90, kHeight, kOrientations[1].label},
    {kFirstLabel + 4, L"STATIC", L"", kLabel, 0, kLabelX, Row(4), kLabelWidth, kHeight,
     kLayoutLabel},
    {kPagesList, L"COMBOBOX", L"", kList, 0, kFieldX, Row(4), 80, 160},
    {kPerLogicalPage, L"BUTTON", L"", kCheck, 0, kLabelX, Row(5), kFieldX + kFieldWidth - kLabelX,
     kHeight, kPerLogicalPageLabel},
    {kFirstLabel + 5, L"STATIC", L"", kLabel, 0, kLabelX, Row(6), kLabelWidth, kHeight,
     kPictureLabel},
    {kPicturePath, L"EDIT", L"", kEdit, kEdge, kFieldX, Row(6), kFieldWidth, kHeight},
    {kBrowse, L"BUTTON", L"&Browse...", kButton, 0, kFieldX + kFieldWidth - 84, Row(7), 84,
     kHeight},
    {kFirstLabel + 6, L"STATIC", L"", kLabel, 0, kLabelX, Row(8), kLabelWidth, kHeight, nullptr,
     &kSizeSetting},
    {kSizeTrackbar, TRACKBAR_CLASSW, L"",
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS, 0, kFieldX - 6, Row(8), 118,
     kHeight},
    {kSizeEdit, L"EDIT", L"", kEdit | ES_NUMBER, kEdge, kFieldX + 114, Row(8), kFieldWidth - 114,
     kHeight},
    {kTiled, L"BUTTON", L"", kCheck, 0, kLabelX, Row(9), kFieldX + kFieldWidth - kLabelX, kHeight,
     kTiledLabel},
    {kFirstLabel + 7, L"STATIC", L"", kLabel, 0, kLabelX, Row(10), kLabelWidth, kHeight,
     kAnchorLabel},
    {kAnchorList, L"COMBOBOX", L"", kList, 0, kFieldX, Row(10), kFieldWidth, 220},
    {kFirstLabel + 8, L"STATIC", L"", kLabel, 0, kLabelX, Row(11), kLabelWidth, kHeight, nullptr,
     &kOffsetRightSetting},
    {kOffsetX, L"EDIT", L"", kEdit, kEdge, kFieldX, Row(11), 80, kHeight},
    {kFirstLabel + 9, L"STATIC", L"", kLabel, 0, kLabelX, Row(12), kLabelWidth, kHeight, nullptr,
     &kOffsetDownSetting},
    {kOffsetY, L"EDIT", L"", kEdit, kEdge, kFieldX, Row(12), 80, kHeight},
    {kSave, L"BUTTON", L"Sa&ve...", kButton, 0, kFieldX, Row(13) + 8, 80, kHeight + 2},
    {kClose, L"BUTTON", L"Close", kButton, 0, kFieldX + kFieldWidth - 84, Row(13) + 8, 84,
     kHeight + 2},
    // The notes' heights follow their texts (LayOutNotes).
    {kPictureNote, L"STATIC", L"", kNote, 0, kLabelX, kNotesTop, kDialogClientWidth - 2 * kMargin,
     0},
    {kInputNote, L"STATIC", L"", kNote, 0, kLabelX, kNotesTop, kDialogClientWidth - 2 * kMargin, 0},
    {kStatus, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, kEdge,
     kLabelX, kNotesTop, kDialogClientWidth - 2 * kMargin, kStatusHeight},
};

// The height that `control`'s text takes at `width` pixels, drawn as a static control with
// SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL draws it, in its font; 0 for no text.
int NoteTextHeight(HWND control, int width) {
    const int length = GetWindowTextLengthW(control);
    if (length == 0) return 0;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(control, &text[0], length + 1);
    HDC dc = GetDC(control);
    if (dc == nullptr) return 0;
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    RECT bounds = {0, 0, width, 0};
    DrawTextW(dc, text.c_str(), length, &bounds,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL);
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(control, dc);
    return bounds.bottom - bounds.top;
}

void Place(HWND control, int x, int y, int width, int height) {
    SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void SizeClientArea(HWND dialog, int clientWidth, int clientHeight) {
    RECT frame = {0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

// Erases and paints the dialog from `top` down, with the children there. A note moved onto
// ground the dialog has yet to erase is valid where it lands, and the dialog's erase, which
// children do not clip, would then wipe it with nothing left to paint it again (seen under Wine
// when a note above it goes away).
void RepaintFrom(HWND dialog, int top) {
    RECT band = {};
    GetClientRect(dialog, &band);
    band.top = top;
    RedrawWindow(dialog, &band, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace

std::wstring ControlText(const ControlSpec& control) {
    if (control.number == nullptr && control.label == nullptr) return control.text;
    const std::string label =
        control.number != nullptr ? LabelWithUnit(*control.number) : std::string(control.label);
    const bool isLabel = std::wstring(control.windowClass) == L"STATIC";
    return WidenUtf8(label) + (isLabel ? L":" : L"");
}

const ControlSpec* DialogControls(int* count) {
    *count = static_cast<int>(sizeof(kControls) / sizeof(kControls[0]));
    return kControls;
}

void LayOutNotes(HWND dialog, int dpi) {
    const int x = Scale(kMargin, dpi);
    const int width = Scale(kDialogClientWidth - 2 * kMargin, dpi);
    int y = Scale(kNotesTop, dpi);
    for (int id : {kInputNote, kPictureNote}) {
        HWND note = GetDlgItem(dialog, id);
        const int height = NoteTextHeight(note, width);
        Place(note, x, y, width, height);
        if (height > 0) y += height + Scale(kNoteGap, dpi);
    }
    Place(GetDlgItem(dialog, kStatus), x, y, width, Scale(kStatusHeight, dpi));
    SizeClientArea(dialog, Scale(kDialogClientWidth, dpi), y + Scale(kStatusHeight + kMargin, dpi));
    RepaintFrom(dialog, Scale(kNotesTop, dpi));
}

void PlaceControls(HWND dialog, int dpi) {
    int count = 0;
    const ControlSpec* specs = DialogControls(&count);
    for (int i = 0; i < count; ++i) {
        Place(GetDlgItem(dialog, specs[i].id), Scale(specs[i].x, dpi), Scale(specs[i].y, dpi),
              Scale(specs[i].width, dpi), Scale(specs[i].height, dpi));
    }
    Place(GetDlgItem(dialog, kPreview), Scale(kPreviewX, dpi), Scale(kPreviewY, dpi),
          Scale(kPreviewWidth, dpi), Scale(kPreviewHeight, dpi));
    LayOutNotes(dialog, dpi);
}
