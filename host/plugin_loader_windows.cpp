#include <windows.h>

#include <fstream>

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

// The processor a PE file header's machine names ("x86", "x64", "ARM64"), or empty for another.
std::string ProcessorName(unsigned machine) {
    switch (machine) {
        case IMAGE_FILE_MACHINE_I386:
            return "x86";
        case IMAGE_FILE_MACHINE_AMD64:
            return "x64";
        case 0xAA64:  // IMAGE_FILE_MACHINE_ARM64
            return "ARM64";
        default:
            return std::string();
    }
}

// The processor this program is built for, read from its own image's header as the loader mapped
// it: the one answer for every build, with no list of compilers' processor macros to keep.
std::string OwnProcessor() {
    const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return ProcessorName(nt->FileHeader.Machine);
}

// The processor a PE image is built for, as its file header names it, or empty when the file is
// no PE image or names another.
std::string ImageProcessor(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    unsigned char dos[64] = {};
    if (!file.read(reinterpret_cast<char*>(dos), sizeof(dos)) || dos[0] != 'M' || dos[1] != 'Z') {
        return std::string();
    }
    const unsigned long headerAt =
        dos[60] | dos[61] << 8 | dos[62] << 16 | static_cast<unsigned long>(dos[63]) << 24;
    unsigned char header[6] = {};
    if (!file.seekg(static_cast<std::streamoff>(headerAt)) ||
        !file.read(reinterpret_cast<char*>(header), sizeof(header)) || header[0] != 'P' ||
        header[1] != 'E' || header[2] != 0 || header[3] != 0) {
        return std::string();
    }
    return ProcessorName(header[4] | header[5] << 8);
}

// Why the DLL at `path` did not load. A DLL built for another processor is refused with a bare
// "bad format" (error 193); the reason then says which processor each side is built for.
std::string LoadFailure(const std::string& path, const std::wstring& fullPath, DWORD code) {
    const std::string own = OwnProcessor();
    const std::string image = code == ERROR_BAD_EXE_FORMAT ? ImageProcessor(fullPath) : "";
    if (!image.empty() && image != own) {
        return "cannot load " + path + ": it is a plug-in built for " + image +
               " Windows, and this program is built for " + own + ": use the " + own +
               " build of the plug-in, or the " + image + " build of this program";
    }
    return "cannot load " + path + ": " + WindowsErrorText(code, path);
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string* error) {
    const std::wstring fullPath = FullPath(WidenUtf8(path));
    HMODULE module = LoadLibraryW(fullPath.c_str());
    if (module == nullptr) {
        const DWORD code = GetLastError();
        if (error != nullptr) *error = LoadFailure(path, fullPath, code);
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
