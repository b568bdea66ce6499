#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "host/plugin_loader.h"

bool ResolveExports(PluginLibrary& library, std::string* error);

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string* error) {
    // dlopen searches the library path for a name without a slash and never looks in the
    // current folder; a plug-in is named by its path, so a bare name is a file right here.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        if (error != nullptr) *error = "cannot load " + path + ": " + dlerror();
        return nullptr;
    }
    std::unique_ptr<PluginLibrary> library(new PluginLibrary(module));
    if (!ResolveExports(*library, error)) return nullptr;
    return library;
}

std::string PluginLibrary::DefaultPath() {
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string directory = length > 0 ? std::string(self, static_cast<size_t>(length)) : "";
    const std::string::size_type slash = directory.rfind('/');
    directory = slash == std::string::npos ? "." : directory.substr(0, slash);
    const std::string beside = directory + "/libwatermark_preview.so";
    // An installed program lies in bin/, its plug-in in the private folder the install put it in
    // (lib/<architecture>/watermark-preview/), found relative to the program.
    const std::string installed =
        directory + "/" WMP_INSTALLED_PLUGIN_FROM_PROGRAM "/libwatermark_preview.so";
    const bool onlyInstalled =
        access(beside.c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0;
    return onlyInstalled ? installed : beside;
}

PluginLibrary::~PluginLibrary() { dlclose(module_); }

void* PluginLibrary::Symbol(const char* name) const { return dlsym(module_, name); }

void* PluginLibrary::SymbolByOrdinal(int) const { return nullptr; }
