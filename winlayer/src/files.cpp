// Kernel file handles for reading. A handle is the address of an open file's record, and every
// call first finds it among the open files, so a stale or made-up handle (a GDI handle included)
// fails as Windows fails it instead of being followed. The files are regular files opened as
// LoadImageW opens them: without blocking, anything else refused before a byte is read.
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "regular_file.h"
#include "utf.h"
#include "winlayer/win32_api.h"

namespace {

struct OpenFile {
    std::unique_ptr<winlayer::RegularFile> file;
    std::uint64_t position = 0;
};

std::mutex filesLock;

std::unordered_map<HANDLE, std::unique_ptr<OpenFile>>& OpenFiles() {
    static auto* files = new std::unordered_map<HANDLE, std::unique_ptr<OpenFile>>();
    return *files;
}

// The open file behind `handle`, or null; only with filesLock held.
OpenFile* Find(HANDLE handle) {
    const auto found = OpenFiles().find(handle);
    return found == OpenFiles().end() ? nullptr : found->second.get();
}

}  // namespace

HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES,
                          DWORD disposition, DWORD, HANDLE templateFile) {
    if (name == nullptr || access != GENERIC_READ || disposition != OPEN_EXISTING ||
        templateFile != nullptr) {
        return INVALID_HANDLE_VALUE;
    }
    try {
        const auto path = winlayer::Utf16ToUtf8(name);
        if (!path || path->empty()) return INVALID_HANDLE_VALUE;
        auto open = std::make_unique<OpenFile>();
        open->file = winlayer::RegularFile::Open(*path);
        if (!open->file) return INVALID_HANDLE_VALUE;
        const HANDLE handle = open.get();
        const std::lock_guard<std::mutex> hold(filesLock);
        OpenFiles().emplace(handle, std::move(open));
        return handle;
    } catch (const std::bad_alloc&) {
        return INVALID_HANDLE_VALUE;
    }
}

BOOL WINAPI GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
    const std::lock_guard<std::mutex> hold(filesLock);
    OpenFile* open = Find(file);
    if (open == nullptr || size == nullptr) return FALSE;
    size->QuadPart = static_cast<LONGLONG>(open->file->Size());
    return TRUE;
}

DWORD WINAPI GetFileType(HANDLE file) {
    const std::lock_guard<std::mutex> hold(filesLock);
    return Find(file) != nullptr ? FILE_TYPE_DISK : FILE_TYPE_UNKNOWN;
}

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read,
                     LPOVERLAPPED overlapped) {
    const std::lock_guard<std::mutex> hold(filesLock);
    OpenFile* open = Find(file);
    if (open == nullptr || overlapped != nullptr || (buffer == nullptr && count > 0)) return FALSE;
    if (read != nullptr) *read = 0;
    std::size_t filled = 0;
    if (count > 0 && open->position < open->file->Size() &&
        !open->file->ReadAt(open->position, static_cast<std::uint8_t*>(buffer), count, &filled)) {
        return FALSE;
    }
    open->position += filled;
    if (read != nullptr) *read = static_cast<DWORD>(filled);
    return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE object) {
    const std::lock_guard<std::mutex> hold(filesLock);
    return OpenFiles().erase(object) == 1 ? TRUE : FALSE;
}
