// In the WebAssembly module the plug-in is linked in with its host: "loading" it hands out the
// module's own table of the plug-in's exports, and the same three functions are resolved by name.
#include <cstring>

#include "host/plugin_loader.h"

bool ResolveExports(PluginLibrary& library, std::string* error);

namespace {

struct Export {
    const char* name;
    void* function;
};

// The plug-in's exports as the module links them, ending in an empty entry.
Export* ExportTable() {
    static Export table[] = {{"PVW_CreateObject", reinterpret_cast<void*>(&PVW_CreateObject)},
                             {"PVW_PaintImage", reinterpret_cast<void*>(&PVW_PaintImage)},
                             {"PVW_ReleaseObject", reinterpret_cast<void*>(&PVW_ReleaseObject)},
                             {nullptr, nullptr}};
    return table;
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string&, std::string* error) {
    std::unique_ptr<PluginLibrary> library(new PluginLibrary(ExportTable()));
    if (!ResolveExports(*library, error)) return nullptr;
    return library;
}

std::string PluginLibrary::DefaultPath() { return "watermark_preview"; }

PluginLibrary::~PluginLibrary() = default;

void* PluginLibrary::Symbol(const char* name) const {
    for (const Export* entry = static_cast<const Export*>(module_); entry->name != nullptr;
         ++entry) {
        if (std::strcmp(entry->name, name) == 0) return entry->function;
    }
    return nullptr;
}

void* PluginLibrary::SymbolByOrdinal(int) const { return nullptr; }
