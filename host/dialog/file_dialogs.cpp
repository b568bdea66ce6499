#include "host/dialog/file_dialogs.h"

#include <commdlg.h>

std::optional<std::wstring> AskForPicture(HWND owner, const std::wstring& current) {
    wchar_t file[MAX_PATH] = {};
    if (current.size() < MAX_PATH) current.copy(file, current.size());
    OPENFILENAMEW open = {};
    open.lStructSize = sizeof(open);
    open.hwndOwner = owner;
    open.lpstrFilter = L"Bitmap pictures (*.bmp)\0*.bmp\0";
    open.lpstrFile = file;
    open.nMaxFile = MAX_PATH;
    open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&open)) return std::nullopt;
    return std::wstring(file);
}

std::optional<std::wstring> AskWhereToSaveSettings(HWND owner) {
    wchar_t file[MAX_PATH] = L"watermark-settings.txt";
    OPENFILENAMEW save = {};
    save.lStructSize = sizeof(save);
    save.hwndOwner = owner;
    save.lpstrFilter = L"Settings files (*.txt)\0*.txt\0All files\0*.*\0";
    save.lpstrFile = file;
    save.nMaxFile = MAX_PATH;
    save.lpstrDefExt = L"txt";
    save.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&save)) return std::nullopt;
    return std::wstring(file);
}
