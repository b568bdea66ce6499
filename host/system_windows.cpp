#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include "host/system.h"
#include "host/windows_text.h"

namespace {

FileHead OfKind(FileKind kind) {
    FileHead head;
    head.kind = kind;
    return head;
}

FileHead Unreadable(DWORD error, const std::string& path) {
    FileHead head;
    head.kind = FileKind::kUnreadable;
    head.reason = WindowsErrorText(error, path);
    return head;
}

class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    FileHandle(FileHandle&& other) noexcept : handle_(other.handle_) {
        other.handle_ = INVALID_HANDLE_VALUE;
    }
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

// A path in the device namespace (\\.\pipe\..., \\.\COM1) names no file: opening a pipe there
// connects to its server.
bool IsDevicePath(const std::string& path) {
    return path.size() >= 4 && (path[0] == '\\' || path[0] == '/') &&
           (path[1] == '\\' || path[1] == '/') && path[2] == '.' &&
           (path[3] == '\\' || path[3] == '/');
}

// From Windows Vista on; resolved at run time, so that the program still starts where it is
// missing and then simply gets the system's resolution. Loaded, not looked up: nothing else of
// the program imports user32.dll, so it need not be loaded yet. It stays loaded, as imported
// libraries do.
void BecomeDpiAware() {
    using SetProcessDPIAwareFn = BOOL(WINAPI*)();
    const HMODULE user32 = LoadLibraryW(L"user32.dll");
    const FARPROC address =
        user32 != nullptr ? GetProcAddress(user32, "SetProcessDPIAware") : nullptr;
    if (address == nullptr) return;
    reinterpret_cast<SetProcessDPIAwareFn>(reinterpret_cast<void (*)()>(address))();
}

}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
    // The narrow argv of a Windows program is in the ANSI code page and loses every character
    // outside it; the wide command line keeps them all.
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(NarrowToUtf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

std::FILE* OpenFileUtf8(const std::string& path, const char* mode) {
    return _wfopen(WidenUtf8(path).c_str(), WidenUtf8(mode).c_str());
}

std::FILE* BinaryStandardInput() {
    _setmode(_fileno(stdin), _O_BINARY);
    return stdin;
}

std::FILE* BinaryStandardOutput() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
    return stdout;
}

namespace {

// What ReadFileOn reads at a time.
constexpr DWORD kPieceBytes = 64 * 1024;

// Opens `path`, which names a file (not a folder or a device) when it is looked at, for reading:
// a name can also stand for a pipe or a character device, which only the handle tells. The
// handle, or an invalid one with `failure` saying why.
FileHandle OpenRegular(const std::string& path, FileHead* failure, std::uint64_t* size) {
    FileHandle file(CreateFileW(WidenUtf8(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        *failure = Unreadable(GetLastError(), path);
        return file;
    }
    LARGE_INTEGER length;
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        *failure = OfKind(FileKind::kNotRegular);
    } else if (!GetFileSizeEx(file.get(), &length)) {
        *failure = Unreadable(GetLastError(), path);
    } else {
        *size = static_cast<std::uint64_t>(length.QuadPart);
        return file;
    }
    return FileHandle(INVALID_HANDLE_VALUE);
}

// Reads from the file's position into `buffer` until `count` bytes are there or the file ends:
// false with the error when a read fails.
bool ReadFully(HANDLE file, unsigned char* buffer, DWORD count, DWORD* filled, DWORD* error) {
    *filled = 0;
    while (*filled < count) {
        DWORD got = 0;
        if (!ReadFile(file, buffer + *filled, count - *filled, &got, nullptr)) {
            *error = GetLastError();
            return false;
        }
        if (got == 0) break;
        *filled += got;
    }
    return true;
}

}  // namespace

FileHead ReadFileHead(const std::string& path, size_t count) {
    if (IsDevicePath(path)) return OfKind(FileKind::kNotRegular);
    const DWORD attributes = GetFileAttributesW(WidenUtf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // A name no file can have (a control character in it) names no file either.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_INVALID_NAME) {
            return OfKind(FileKind::kMissing);
        }
        return Unreadable(error, path);
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return OfKind(FileKind::kNotRegular);
    }
    FileHead head;
    const FileHandle file = OpenRegular(path, &head, &head.size);
    if (file.get() == INVALID_HANDLE_VALUE) return head;
    head.kind = FileKind::kRegular;
    head.bytes.resize(count);
    DWORD filled = 0;
    DWORD error = 0;
    if (!ReadFully(file.get(), reinterpret_cast<unsigned char*>(head.bytes.data()),
                   static_cast<DWORD>(count), &filled, &error)) {
        return Unreadable(error, path);
    }
    head.bytes.resize(filled);
    return head;
}

FileKind ReadFileOn(const std::string& path, std::uint64_t from, const TakePiece& take,
                    std::string* reason) {
    if (IsDevicePath(path)) return FileKind::kNotRegular;
    FileHead failure;
    std::uint64_t size = 0;
    const FileHandle file = OpenRegular(path, &failure, &size);
    if (file.get() == INVALID_HANDLE_VALUE) {
        *reason = failure.reason;
        return failure.kind;
    }
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(from);
    if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) {
        *reason = WindowsErrorText(GetLastError(), path);
        return FileKind::kUnreadable;
    }
    std::vector<unsigned char> piece(kPieceBytes);
    for (;;) {
        DWORD got = 0;
        DWORD error = 0;
        if (!ReadFully(file.get(), piece.data(), kPieceBytes, &got, &error)) {
            *reason = WindowsErrorText(error, path);
            return FileKind::kUnreadable;
        }
        if (got == 0 || !take(piece.data(), got)) return FileKind::kRegular;
    }
}

std::string ProgramDirectory() {
    wchar_t self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    const std::wstring::size_type slash = path.find_last_of(L"\\/");
    path = slash == std::wstring::npos ? L"." : path.substr(0, slash);
    return NarrowToUtf8(path.c_str());
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    const bool separated =
        !directory.empty() && (directory.back() == '\\' || directory.back() == '/');
    std::string joined = directory + (separated ? "" : "\\") + name;
    for (char& c : joined) {
        if (c == '/') c = '\\';
    }
    return joined;
}

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : "";
    // The root of a drive keeps its separator: "C:\\picture.bmp" is in "C:\\", not "C:".
    const bool root = slash == 0 || (slash == 2 && path[1] == ':');
    return path.substr(0, root ? slash + 1 : slash);
}

bool IsRelativePath(const std::string& path) {
    if (path.empty() || path[0] == '\\' || path[0] == '/') return false;
    return !(path.size() >= 2 && path[1] == ':');
}

std::string AbsolutePath(const std::string& path) {
    if (!IsRelativePath(path)) return path;
    const std::wstring wide = WidenUtf8(path);
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), length, &full[0], nullptr);
    if (written == 0 || written >= length) return path;
    full.resize(written);
    return NarrowToUtf8(full.c_str());
}

bool ChooseDisplayResolution(int) {
    // A process that is not DPI-aware is told 96 whatever the display's scaling, and the preview
    // would not show what the dialog shows on that display.
    BecomeDpiAware();
    return false;
}

std::string DisplayResolutionRule() {
    return "on Windows the display's scaling setting decides the resolution";
}
