#include <windows.h>

#include "host/plugin_loader.h"
#include "host/windows_text.h"

bool ResolveExports(PluginLibrary& library, std::string* error);

namespace {

// LoadLibraryW searches the program's folder and the system's folders for a relative name; the
// plug-in is named by its path, so the name is made absolute against the current folder first.
std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string* error) {
    HMODULE module = LoadLibraryW(FullPath(WidenUtf8(path)).c_str());
    if (module == nullptr) {
        const DWORD code = GetLastError();
        if (error != nullptr) *error = "cannot load " + path + ": " + WindowsErrorText(code, path);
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
    return NarrowToUtf8((directory + L"\\watermark_preview.dll").c_str());
}

PluginLibrary::~PluginLibrary() { FreeLibrary(static_cast<HMODULE>(module_)); }

void* PluginLibrary::Symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module_), name));
}

void* PluginLibrary::SymbolByOrdinal(int ordinal) const {
    return reinterpret_cast<void*>(
        GetProcAddress(static_cast<HMODULE>(module_), MAKEINTRESOURCEA(ordinal)));
}
