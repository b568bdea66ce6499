#include "host/windows_text.h"

#include <windows.h>

std::wstring WidenUtf8(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], length);
    wide.resize(wide.size() - 1);
    return wide;
}

std::string NarrowToUtf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], size, nullptr, nullptr);
    utf8.resize(utf8.size() - 1);
    return utf8;
}

std::string WindowsErrorText(unsigned long code, const std::string& subject) {
    const std::string number = "error " + std::to_string(code);
    wchar_t buffer[1024] = {};
    // Inserts are ignored: the system's text may name arguments that only its caller has, and
    // formatting them from nothing would read past the end of an empty argument list.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       buffer, sizeof(buffer) / sizeof(buffer[0]), nullptr);
    if (length == 0) return number;
    std::string text = NarrowToUtf8(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    // The code follows in parentheses, so a sentence's full stop would stand before them.
    if (!text.empty() && text.back() == '.') text.pop_back();
    for (std::string::size_type at = text.find("%1"); at != std::string::npos;
         at = text.find("%1", at + subject.size())) {
        text.replace(at, 2, subject);
    }
    return text.empty() ? number : text + " (" + number + ")";
}
