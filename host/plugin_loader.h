// Loads the plug-in as the settings dialog does and resolves its exports by name.
#pragma once

#include <memory>
#include <string>

#include "watermark_preview_plugin.h"

class PluginLibrary {
  public:
    // The library at `path`, or null with `error` saying why. `path` is a file's path, relative
    // to the current folder or absolute, never a name for the system's library search.
    static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string* error);
    // The plug-in as it lies next to the running program.
    static std::string DefaultPath();
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // An export by name, or by ordinal where the platform has ordinals (null elsewhere).
    void* Symbol(const char* name) const;
    void* SymbolByOrdinal(int ordinal) const;

    PVW_CreateObjectFn create = nullptr;
    PVW_PaintImageFn paint = nullptr;
    PVW_ReleaseObjectFn release = nullptr;

  private:
    explicit PluginLibrary(void* module) : module_(module) {}
    void* module_;
};
