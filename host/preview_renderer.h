// One preview object of the loaded plug-in, painting settings into canvases as the settings
// dialog does: created once, asked to paint any number of times, released at the end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/canvas.h"
#include "host/plugin_loader.h"
#include "host/settings_input.h"
#include "host/utf16.h"

// The settings as the plug-in takes them: a linked list of UTF-16 pairs in the given order.
// The list points into strings this object owns, so it lives as long as the object.
class SettingList {
  public:
    // False with `error` naming the pair when a key or value is not valid UTF-8.
    bool Build(const SettingPairs& pairs, std::string* error);
    const SettingNode* Head() const { return nodes_.empty() ? nullptr : &nodes_.front(); }
    size_t Size() const { return nodes_.size(); }

  private:
    std::vector<PluginString> strings_;
    std::vector<SettingNode> nodes_;
};

class PreviewRenderer {
  public:
    // A new preview object of `library`, which must outlive the renderer; null with `error`
    // when the plug-in makes none.
    static std::unique_ptr<PreviewRenderer> Create(const PluginLibrary& library,
                                                   std::string* error);
    ~PreviewRenderer();
    PreviewRenderer(const PreviewRenderer&) = delete;
    PreviewRenderer& operator=(const PreviewRenderer&) = delete;

    // Paints `pairs` into a new width x height canvas and hands that canvas over: it is the
    // picture, and a big one is not copied again. Null with `error` when the canvas cannot be
    // made or the plug-in reports failure.
    std::unique_ptr<Canvas> Paint(const SettingPairs& pairs, int width, int height,
                                  std::string* error);

  private:
    PreviewRenderer(const PluginLibrary& library, void* object)
        : library_(library), object_(object) {}
    const PluginLibrary& library_;
    void* object_;
};
