/*
 * Turns setting pairs into the linked UTF-16 list the plug-in reads and has the plug-in paint them
 * into a fresh canvas. Create obtains the plug-in's object, each Paint builds its own list and
 * canvas around that same object, and the destructor gives the object back through the library's
 * release pointer. A failure at any step leaves its reason in `error`, which must not be null
 * here.
 */
#include "host/preview_renderer.h"

#include "host/printable.h"

bool SettingList::Build(const SettingPairs& pairs, std::string* error) {
    // Both vectors get their full size before any pointer is taken, since growing them later could
    // move what the nodes point at. Pair i owns strings 2i and 2i + 1, so pair 3 uses 6 and 7.
    strings_.assign(pairs.size() * 2, PluginString());
    nodes_.assign(pairs.size(), SettingNode{nullptr, nullptr, nullptr});
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (!Utf8ToUtf16(pairs[i].key, &strings_[2 * i]) ||
            !Utf8ToUtf16(pairs[i].value, &strings_[2 * i + 1])) {
            *error = "the setting \"" + Printable(pairs[i].key) + "\" is not valid UTF-8";
            // Drops the nodes, whose pointers are still null, so Head gives null after a failure.
            nodes_.clear();
            return false;
        }
    }
    // Linked only once every string is in place: the nodes point into them.
    for (size_t i = 0; i < pairs.size(); ++i) {
        nodes_[i].key = strings_[2 * i].c_str();
        nodes_[i].value = strings_[2 * i + 1].c_str();
        nodes_[i].next = i + 1 < pairs.size() ? &nodes_[i + 1] : nullptr;
    }
    return true;
}

std::unique_ptr<PreviewRenderer> PreviewRenderer::Create(const PluginLibrary& library,
                                                         std::string* error) {
    void* object = library.create();
    if (object == nullptr) {
        *error = "the plug-in did not create a preview object";
        return nullptr;
    }
    return std::unique_ptr<PreviewRenderer>(new PreviewRenderer(library, object));
}

PreviewRenderer::~PreviewRenderer() { library_.release(object_); }

std::unique_ptr<Canvas> PreviewRenderer::Paint(const SettingPairs& pairs, int width, int height,
                                               std::string* error) {
    // Lives until Paint returns, so the strings behind the nodes outlast the plug-in's call.
    SettingList list;
    if (!list.Build(pairs, error)) return nullptr;
    std::unique_ptr<Canvas> canvas = Canvas::Create(width, height);
    if (!canvas) {
        *error = "cannot make a canvas of " + std::to_string(width) + "x" + std::to_string(height) +
                 " pixels";
        return nullptr;
    }
    if (library_.paint(object_, list.Head(), canvas->dc()) != 1) {
        // The plug-in refuses an empty list; with settings, 0 means that the request failed
        // inside it and was contained there.
        *error = list.Size() == 0
                     ? "the plug-in did not paint the preview: there were no settings to paint"
                     : "the plug-in did not paint the preview: PVW_PaintImage returned 0, the "
                       "result of a request that failed inside the plug-in (an exception, a "
                       "processor fault or memory running out), which it contained";
        return nullptr;
    }
    return canvas;
}
