// A host's settings list for tests: nodes in the order added, strings owned by the list.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/win32.h"
#include "watermark_preview_plugin.h"

class SettingsList {
  public:
    SettingsList() = default;
    SettingsList(std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> pairs) {
        for (const auto& pair : pairs) Add(pair.first, pair.second);
    }
    // A null key or value makes a node the plug-in must skip.
    SettingsList& Add(const WCHAR* key, const WCHAR* value) {
        const WCHAR* ownKey = key == nullptr ? nullptr : strings_.emplace_back(key).c_str();
        const WCHAR* ownValue = value == nullptr ? nullptr : strings_.emplace_back(value).c_str();
        nodes_.push_back(SettingNode{ownKey, ownValue, nullptr});
        for (std::size_t i = 0; i + 1 < nodes_.size(); ++i) nodes_[i].next = &nodes_[i + 1];
        return *this;
    }
    const SettingNode* head() const { return nodes_.empty() ? nullptr : &nodes_.front(); }

  private:
    std::deque<WString> strings_;  // a deque keeps every string where it is
    std::deque<SettingNode> nodes_;
};
