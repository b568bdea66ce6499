#include "support/fault_helpers.h"

#include <cstring>
#include <stdexcept>

#include "host/plugin_loader.h"

namespace fault_helpers {

__attribute__((noinline, no_sanitize("undefined"))) int ReadInt(const volatile int* at) {
    return *at;
}

__attribute__((noinline, no_sanitize("undefined"))) void WriteInt(volatile int* at, int value) {
    *at = value;
}

int OpaqueZero() {
    static volatile int zero = 0;
    return zero;
}

__attribute__((noinline)) void CopyWithRuntime(void* to, const void* from, std::size_t size) {
    // Through a volatile pointer so that the compiler cannot open-code the copy here.
    void* (*volatile copy)(void*, const void*, std::size_t) = &std::memcpy;
    copy(to, from, size);
}

}  // namespace fault_helpers

namespace fault_helpers {

PluginLibrary& LoadedPlugin() {
    static PluginLibrary* const library = [] {
        std::string error;
        return PluginLibrary::Load(PluginPath(), &error).release();
    }();
    if (library == nullptr) throw std::runtime_error("the plug-in did not load");
    return *library;
}

}  // namespace fault_helpers
