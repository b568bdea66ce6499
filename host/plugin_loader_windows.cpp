#include <windows.h>

#include "host/plugin_loader.h"

bool ResolveExports(PluginLibrary& library, std::string* error);

namespace {

std::wstring Widen(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 0 ? static_cast<size_t>(length) : 1, L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], length);
    wide.resize(wide.size() - 1);
    return wide;
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string* error) {
    HMODULE module = LoadLibraryW(Widen(path).c_str());
    if (module == nullptr) {
        if (error != nullptr) {
            *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        }
        return nullptr;
    }
    std::unique_ptr<PluginLibrary> library(new PluginLibrary(module));
    if (!ResolveExports(*library, error)) return nullptr;
    return library;
}

std::string PluginLibrary::DefaultPath() {
    wchar_t self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring directory(self, length);
    const std::wstring::size_type slash = directory.find_last_of(L"\\/");
    directory = slash == std::wstring::npos ? L"." : directory.substr(0, slash);
    const std::wstring path = directory + L"\\watermark_preview.dll";
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, &utf8[0], size, nullptr, nullptr);
    utf8.resize(utf8.size() - 1);
    return utf8;
}

PluginLibrary::~PluginLibrary() { FreeLibrary(static_cast<HMODULE>(module_)); }

void* PluginLibrary::Symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module_), name));
}

void* PluginLibrary::SymbolByOrdinal(int ordinal) const {
    return reinterpret_cast<void*>(
        GetProcAddress(static_cast<HMODULE>(module_), MAKEINTRESOURCEA(ordinal)));
}
