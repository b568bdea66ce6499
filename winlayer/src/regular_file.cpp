#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "bmp_reader_internal.h"
#include "fault_seam.h"

namespace winlayer {
namespace {

// The largest file read: the biggest picture the reader accepts at 32 bits a pixel, plus 1 MiB
// for headers, colour table, gaps and trailing profiles. Policy: it bounds the run-length data
// that is read whole, and a larger file is refused before a byte of it is read.
constexpr std::uint64_t kMaxFileBytes = kMaxPicturePixels * 4 + (std::uint64_t{1} << 20);

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

}  // namespace

std::unique_ptr<RegularFile> RegularFile::Open(const std::string& path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return nullptr;
    struct stat info;
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) {
        return nullptr;
    }
    std::unique_ptr<RegularFile> opened(
        new RegularFile(file.get(), static_cast<std::uint64_t>(info.st_size)));
    file.release();
    return opened;
}

RegularFile::~RegularFile() { ::close(fd_); }

// pread: each piece names its own offset, so a gap before the pixels is skipped unread and pixels
// that overlap the headers are simply read again.
bool RegularFile::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count,
                         std::size_t* filled) {
    *filled = 0;
    if (FailReadIfAsked()) return false;
    while (*filled < count) {
        const ssize_t got =
            ::pread(fd_, buffer + *filled, count - *filled, static_cast<off_t>(offset + *filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;  // the file shrank meanwhile: decode what there is
        *filled += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace winlayer
