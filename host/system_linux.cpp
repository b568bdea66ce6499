#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "host/options.h"
#include "host/system.h"
#include "winlayer/display.h"

static_assert(kMinDisplayResolution == WL_MIN_DISPLAY_RESOLUTION &&
                  kMaxDisplayResolution == WL_MAX_DISPLAY_RESOLUTION,
              "--dpi takes exactly the layer's display resolutions");

namespace {

FileHead Unreadable(int error) {
    FileHead head;
    head.kind = FileKind::kUnreadable;
    head.reason = std::strerror(error);
    return head;
}

FileHead OfKind(FileKind kind) {
    FileHead head;
    head.kind = kind;
    return head;
}

}  // namespace

// With argc 0 both ends of the range are argv itself, so the list is empty.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // Linux hands over bytes; the host takes them as UTF-8 and checks them where it converts.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

std::FILE* OpenFileUtf8(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

// Linux has no text mode: the streams are binary as they stand.
std::FILE* BinaryStandardInput() { return stdin; }
std::FILE* BinaryStandardOutput() { return stdout; }

namespace {

// What ReadFileOn reads at a time.
constexpr std::size_t kPieceBytes = 64 * 1024;

// Opens `path`, which was a regular file when it was looked at, for reading: with O_NONBLOCK and
// a second look, since the name may have been given to a named pipe since. The descriptor, or -1
// with `failure` saying why.
int OpenRegular(const std::string& path, FileHead* failure, std::uint64_t* size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *failure = Unreadable(errno);
        return -1;
    }
    struct stat info;
    const bool looked = ::fstat(fd, &info) == 0;
    if (!looked || !S_ISREG(info.st_mode)) {
        *failure = looked ? OfKind(FileKind::kNotRegular) : Unreadable(errno);
        ::close(fd);
        return -1;
    }
    *size = static_cast<std::uint64_t>(info.st_size);
    return fd;
}

// Reads from the descriptor's position into `buffer` until `count` bytes are there or the file
// ends: how many, or -1 with errno set.
ssize_t ReadFully(int fd, unsigned char* buffer, size_t count) {
    size_t filled = 0;
    while (filled < count) {
        const ssize_t got = ::read(fd, buffer + filled, count - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(filled);
}

}  // namespace

FileHead ReadFileHead(const std::string& path, size_t count) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return OfKind(FileKind::kMissing);
        return Unreadable(errno);
    }
    if (!S_ISREG(info.st_mode)) return OfKind(FileKind::kNotRegular);
    FileHead head;
    const int fd = OpenRegular(path, &head, &head.size);
    if (fd < 0) return head;
    head.kind = FileKind::kRegular;
    head.bytes.resize(count);
    const ssize_t filled =
        ReadFully(fd, reinterpret_cast<unsigned char*>(head.bytes.data()), count);
    if (filled < 0) {
        head = Unreadable(errno);
    } else {
        head.bytes.resize(static_cast<size_t>(filled));
    }
    ::close(fd);
    return head;
}

FileKind ReadFileOn(const std::string& path, std::uint64_t from, const TakePiece& take,
                    std::string* reason) {
    FileHead failure;
    std::uint64_t size = 0;
    const int fd = OpenRegular(path, &failure, &size);
    if (fd < 0) {
        *reason = failure.reason;
        return failure.kind;
    }
    FileKind kind = FileKind::kRegular;
    std::vector<unsigned char> piece(kPieceBytes);
    if (::lseek(fd, static_cast<off_t>(from), SEEK_SET) < 0) {
        kind = FileKind::kUnreadable;
    }
    while (kind == FileKind::kRegular) {
        const ssize_t got = ReadFully(fd, piece.data(), piece.size());
        if (got < 0) kind = FileKind::kUnreadable;
        if (got <= 0 || !take(piece.data(), static_cast<std::size_t>(got))) break;
    }
    if (kind == FileKind::kUnreadable) *reason = std::strerror(errno);
    ::close(fd);
    return kind;
}

std::string ProgramDirectory() {
    char self[PATH_MAX] = {};
    // readlink writes no terminator, so the returned length bounds the text.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    const std::string path = length > 0 ? std::string(self, static_cast<size_t>(length)) : "";
    const std::string::size_type slash = path.rfind('/');
    // "/opt/app/tool" gives "/opt/app"; a failed readlink leaves no slash and gives the current
    // folder.
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    return directory + (!directory.empty() && directory.back() == '/' ? "" : "/") + name;
}

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}

bool IsRelativePath(const std::string& path) { return !path.empty() && path[0] != '/'; }

std::string AbsolutePath(const std::string& path) {
    if (!IsRelativePath(path)) return path;
    char current[PATH_MAX] = {};
    if (getcwd(current, sizeof(current)) == nullptr) return path;
    return JoinPath(current, path);
}

bool ChooseDisplayResolution(int dotsPerInch) {
    // Without --dpi the layer's own 96, as a Windows display at 100 % scaling reports.
    return WlSetDisplayResolution(dotsPerInch == 0 ? 96 : dotsPerInch) != FALSE;
}

std::string DisplayResolutionRule() { return "the Linux layer refused the resolution"; }
