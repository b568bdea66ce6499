/*
 * Looks up the plug-in's three request functions through the library's own Symbol and stores them
 * in its public pointers, which each platform's Load needs before it hands the library out.
 */
#include "host/plugin_loader.h"

// Resolves the three request functions; a library without all three is no plug-in.
bool ResolveExports(PluginLibrary& library, std::string* error) {
    library.create = reinterpret_cast<PVW_CreateObjectFn>(library.Symbol("PVW_CreateObject"));
    library.paint = reinterpret_cast<PVW_PaintImageFn>(library.Symbol("PVW_PaintImage"));
    library.release = reinterpret_cast<PVW_ReleaseObjectFn>(library.Symbol("PVW_ReleaseObject"));
    // Tested in order, so only the first absent export is named: without paint and release, the
    // message says PVW_PaintImage.
    const char* missing = library.create == nullptr    ? "PVW_CreateObject"
                          : library.paint == nullptr   ? "PVW_PaintImage"
                          : library.release == nullptr ? "PVW_ReleaseObject"
                                                       : nullptr;
    if (missing != nullptr && error != nullptr) {
        *error = std::string("the library does not export ") + missing;
    }
    return missing == nullptr;
}
