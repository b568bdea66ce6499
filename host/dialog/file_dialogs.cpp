#include "host/dialog/file_dialogs.h"

#include <commdlg.h>

namespace {

// The request of a file dialog owned by `owner` that writes the chosen path into `file`.
OPENFILENAMEW FileDialogRequest(HWND owner, const wchar_t* filter, wchar_t (&file)[MAX_PATH],
                                DWORD flags) {
    OPENFILENAMEW request = {};
    request.lStructSize = sizeof(request);
    request.hwndOwner = owner;
    request.lpstrFilter = filter;
    request.lpstrFile = file;
    request.nMaxFile = MAX_PATH;
    // The dialog's own relative paths stay relative to the folder it was started in.
    request.Flags = flags | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    return request;
}

}  // namespace

std::optional<std::wstring> AskForPicture(HWND owner, const std::wstring& current) {
    wchar_t file[MAX_PATH] = {};
    if (current.size() < MAX_PATH) current.copy(file, current.size());
    OPENFILENAMEW open =
        FileDialogRequest(owner, L"Bitmap pictures (*.bmp)\0*.bmp\0", file, OFN_FILEMUSTEXIST);
    if (!GetOpenFileNameW(&open)) return std::nullopt;
    return std::wstring(file);
}

std::optional<std::wstring> AskWhereToSaveSettings(HWND owner) {
    wchar_t file[MAX_PATH] = L"watermark-settings.txt";
    OPENFILENAMEW save = FileDialogRequest(
        owner, L"Settings files (*.txt)\0*.txt\0All files\0*.*\0", file, OFN_OVERWRITEPROMPT);
    save.lpstrDefExt = L"txt";
    if (!GetSaveFileNameW(&save)) return std::nullopt;
    return std::wstring(file);
}
