#include <unistd.h>

#include <climits>

#include "host/system.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // Linux hands over bytes; the host takes them as UTF-8 and checks them where it converts.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

std::FILE* OpenFileUtf8(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

std::string ProgramDirectory() {
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    const std::string path = length > 0 ? std::string(self, static_cast<size_t>(length)) : "";
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    return directory + "/" + name;
}
