// LoadImageW for the one use the plug-in has: a bitmap from a .bmp file, at the file's size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "bmp_reader.h"
#include "bmp_reader_internal.h"
#include "gdi_objects.h"
#include "winlayer/testing.h"
#include "winlayer/win32_api.h"

namespace winlayer {
namespace {

// The largest file read: the biggest picture the reader accepts at 32 bits a pixel, plus 1 MiB
// for headers, colour table, gaps and trailing profiles. Policy: it bounds the run-length data
// that is read whole, and a larger file is refused before a byte of it is read.
constexpr std::uint64_t kMaxFileBytes = bmp::kMaxPixels * 4 + (std::uint64_t{1} << 20);

// The path as a UTF-8 file name; nothing when the UTF-16 is malformed (an unpaired surrogate names
// no file that Windows could open either).
std::optional<std::string> Utf8Path(LPCWSTR path) {
    std::string out;
    for (const WCHAR* p = path; *p != 0; ++p) {
        std::uint32_t code = *p;
        if (code >= 0xdc00 && code <= 0xdfff) return std::nullopt;
        if (code >= 0xd800 && code <= 0xdbff) {
            const std::uint32_t low = p[1];
            if (low < 0xdc00 || low > 0xdfff) return std::nullopt;
            code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
            ++p;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3f));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }
    return out;
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// A regular file, read where the reader asks. Opening does not block (O_NONBLOCK) and anything
// but a regular file is refused before a byte is read, so a FIFO or a device named like a picture
// cannot hang the repaint that loads it.
class RegularFile final : public ByteSource {
  public:
    static std::unique_ptr<RegularFile> Open(const std::string& path) {
        FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (file.get() < 0) return nullptr;
        struct stat info;
        if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
        if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) {
            return nullptr;
        }
        return std::unique_ptr<RegularFile>(
            new RegularFile(std::move(file), static_cast<std::uint64_t>(info.st_size)));
    }
    std::uint64_t Size() const override { return size_; }
    // pread: each piece names its own offset, so a gap before the pixels is skipped unread and
    // pixels that overlap the headers are simply read again.
    bool ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count,
                std::size_t* filled) override {
        *filled = 0;
        while (*filled < count) {
            const ssize_t got = ::pread(file_.get(), buffer + *filled, count - *filled,
                                        static_cast<off_t>(offset + *filled));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return false;
            if (got == 0) break;  // the file shrank meanwhile: decode what there is
            *filled += static_cast<std::size_t>(got);
        }
        return true;
    }

  private:
    RegularFile(FileDescriptor file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
    FileDescriptor file_;
    std::uint64_t size_;  // offsets below it fit off_t: it is at most kMaxFileBytes
};

}  // namespace
}  // namespace winlayer

HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height,
                         UINT flags) {
    // Only a file-loaded bitmap at its own size; resources, icons, cursors and scaling are not
    // something the plug-in asks for.
    if (instance != nullptr || name == nullptr || type != IMAGE_BITMAP || width != 0 ||
        height != 0 || flags != LR_LOADFROMFILE) {
        return nullptr;
    }
    // Running out of memory for a large picture is a failed load, as on Windows, not an
    // exception through a C interface.
    try {
        const auto path = winlayer::Utf8Path(name);
        if (!path || path->empty()) return nullptr;
        const auto file = winlayer::RegularFile::Open(*path);
        if (!file) return nullptr;
        auto surface = winlayer::DecodeBmp(*file, nullptr);
        if (!surface) return nullptr;
        return winlayer::AdoptBitmap(std::move(*surface));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BOOL WlAllowBmpRowKernels(int fastest) {
    using winlayer::bmp::Rgb24Kernel;
    if (fastest < static_cast<int>(Rgb24Kernel::kPortable) ||
        fastest > static_cast<int>(Rgb24Kernel::kAvx2)) {
        return FALSE;
    }
    return winlayer::bmp::AllowRgb24KernelsUpTo(static_cast<Rgb24Kernel>(fastest)) ? TRUE : FALSE;
}
