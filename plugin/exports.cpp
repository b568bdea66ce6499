// The plug-in's whole outside surface. No exception and no processor fault leaves these
// functions: each ends a failed request with its failure result.
#include <memory>
#include <utility>

#include "faults/call_out.h"
#include "faults/entry_scope.h"
#include "plugin/host_memory.h"
#include "plugin/watermark_preview.h"
#include "watermark_preview_plugin.h"

namespace {

// The host's strings are read by this loop alone, never by a run-time routine: a fault on a bad
// pointer must happen in the plug-in's own code, where it can be contained (plugin/host_memory.h).
WString CopyHostString(const WCHAR* text) {
    WString copy;
    for (const WCHAR* unit = text;; ++unit) {
        const WCHAR read = ReadHostUnit(unit);
        if (read == 0) break;
        copy.push_back(read);
    }
    return copy;
}

// The host's list, node by node, until `next` is null or the walk comes back to a node it has
// passed: a second cursor follows at half speed, and a list that bends back into itself meets it
// once the walk has gone round the loop, every node of it seen. Constant memory, no length limit.
class ListWalk {
  public:
    explicit ListWalk(const SettingNode* first) : node_(first), behind_(first) {}
    const SettingNode* node() const { return node_; }
    void Advance() {
        node_ = ReadHostNode(node_).next;
        if (moveBehind_) behind_ = ReadHostNode(behind_).next;
        moveBehind_ = !moveBehind_;
        if (node_ == behind_) node_ = nullptr;
    }

  private:
    const SettingNode* node_;
    const SettingNode* behind_;
    bool moveBehind_ = false;
};

// Every pair with both a key and a value, the first of equal keys winning. A failure on the way
// (memory, a fault on the host's list) ends the walk and keeps what was gathered.
SettingsMap GatherSettings(const SettingNode* first) {
    SettingsMap gathered;
    try {
        for (ListWalk walk(first); walk.node() != nullptr; walk.Advance()) {
            const SettingNode node = ReadHostNode(walk.node());
            if (node.key == nullptr || node.value == nullptr) continue;
            WString key = CopyHostString(node.key);
            WString value = CopyHostString(node.value);
            gathered.emplace(std::move(key), std::move(value));
        }
    } catch (...) {
    }
    return gathered;
}

// The requests themselves; each ends every exception and every fault of our own code or of a call
// out with its failure result.
void* CreateRequest() {
    faults::TakeFailedRelease();
    try {
        auto object = std::make_unique<WatermarkPreview>();
        object->Initialize();
        if (faults::TakeFailedRelease()) return nullptr;
        return object.release();
    } catch (...) {
        return nullptr;
    }
}

int PaintRequest(void* object, const SettingNode* settings, PVW_HDC canvas) {
    faults::TakeFailedRelease();
    int result = 0;
    try {
        if (object == nullptr || settings == nullptr || canvas == nullptr) return 0;
        auto* preview = static_cast<WatermarkPreview*>(object);
        SettingsMap gathered = GatherSettings(settings);
        if (gathered.empty()) return 0;
        preview->SetSettings(std::move(gathered));
        preview->Paint(canvas);
        result = 1;
    } catch (...) {
        result = 0;
    }
    // A release that faulted on the way ends the request as any fault does.
    return faults::TakeFailedRelease() ? 0 : result;
}

void ReleaseRequest(void* object) {
    try {
        delete static_cast<WatermarkPreview*>(object);
    } catch (...) {
    }
    faults::TakeFailedRelease();
}

}  // namespace

// Each exported function runs its request inside the last-resort guard, so that even a fault no
// nearer handler takes ends only the request.
extern "C" {

void* PVW_CALL PVW_CreateObject(void) {
    const faults::EntryScope scope;
    void* object = nullptr;
    faults::ContainRequest([&] { object = CreateRequest(); });
    return object;
}

int PVW_CALL PVW_PaintImage(void* object, const SettingNode* settings, PVW_HDC canvas) {
    const faults::EntryScope scope;
    int result = 0;
    faults::ContainRequest([&] { result = PaintRequest(object, settings, canvas); });
    return result;
}

void PVW_CALL PVW_ReleaseObject(void* object) {
    const faults::EntryScope scope;
    faults::ContainRequest([&] { ReleaseRequest(object); });
}

}  // extern "C"
