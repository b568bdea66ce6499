// No fault inside a request reaches the host: the exported functions end it with their failure
// result, a fault on the host's list ends only the walk, and the object stays usable.
//
// The exported functions are linked into this program as well. The loaded plug-in is the real
// thing, but a fault that the tests can place inside Paint or SetSettings must come from a test
// subclass, whose code lives here; on Windows an exception thrown here cannot travel through the
// plug-in's frames (each module has its own unwinder, see kExceptionsCrossModules). Against the
// program's own copy the whole way from the fault to the handler is one module's.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "faults/entry_scope.h"
#include "host/canvas.h"
#include "host/plugin_loader.h"
#include "plugin/watermark_preview.h"
#include "support/fault_helpers.h"
#include "support/fault_trap_scope.h"
#include "watermark_preview_plugin.h"

namespace {

using fault_helpers::UnreadablePage;
using Pairs = std::map<WString, WString>;

using fault_helpers::LoadedPlugin;

struct Exports {
    const char* name;
    PVW_PaintImageFn paint;
    PVW_ReleaseObjectFn release;
};

Exports OwnCopy() { return {"own copy", &PVW_PaintImage, &PVW_ReleaseObject}; }

Exports Loaded() {
    PluginLibrary& library = LoadedPlugin();
    return {"loaded plug-in", library.paint, library.release};
}

enum class FaultAt { Nowhere, SetSettings, Paint, Destructor };

// A preview object whose operations fault where the test says. Its code is the test program's:
// the EntryScope in each override makes the fault one that this program's copy of the trap
// takes, as the loaded plug-in's trap takes the faults of the plug-in's own code.
class FaultingPreview : public WatermarkPreview {
  public:
    FaultingPreview(FaultAt at, volatile int* unreadable) : at_(at), unreadable_(unreadable) {}
    ~FaultingPreview() noexcept(false) override {
        if (at_ == FaultAt::Destructor) Fault();
    }
    void SetSettings(SettingsMap map) override {
        ++setSettingsCalls;
        if (at_ != FaultAt::SetSettings) {
            WatermarkPreview::SetSettings(std::move(map));
            return;
        }
        // A fault after the object's own first step, the discarding of the earlier pairs: what
        // the request leaves is what SetSettings left, and nothing paints afterwards.
        settings.clear();
        Fault();
    }
    void Paint(HDC hostDC) override {
        ++paintCalls;
        WatermarkPreview::Paint(hostDC);
        if (at_ == FaultAt::Paint) Fault();
    }
    Pairs Settings() const { return Pairs(settings.begin(), settings.end()); }
    void FaultNoMore() { at_ = FaultAt::Nowhere; }
    int setSettingsCalls = 0;
    int paintCalls = 0;

  private:
    void Fault() {
        const faults::EntryScope ourCode;
        fault_helpers::ReadInt(unreadable_);
    }
    FaultAt at_;
    volatile int* unreadable_;
};

// A list of nodes that lives as long as the test; pointers may be replaced by unreadable ones.
struct HostList {
    std::vector<WString> strings;
    std::vector<SettingNode> nodes;
    HostList(std::initializer_list<std::pair<const char*, const char*>> pairs) {
        strings.reserve(pairs.size() * 2);
        for (const auto& pair : pairs) {
            strings.push_back(
                WString(pair.first, pair.first + std::char_traits<char>::length(pair.first)));
            strings.push_back(
                WString(pair.second, pair.second + std::char_traits<char>::length(pair.second)));
        }
        nodes.resize(pairs.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            nodes[i].key = strings[2 * i].c_str();
            nodes[i].value = strings[2 * i + 1].c_str();
            nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
        }
    }
    HostList(const HostList&) = delete;
    HostList& operator=(const HostList&) = delete;
    const SettingNode* first() const { return &nodes[0]; }
};

Pairs MakePairs(std::initializer_list<std::pair<const char*, const char*>> list) {
    Pairs pairs;
    for (const auto& pair : list) {
        pairs.emplace(
            WString(pair.first, pair.first + std::char_traits<char>::length(pair.first)),
            WString(pair.second, pair.second + std::char_traits<char>::length(pair.second)));
    }
    return pairs;
}

enum class Spoil { NextOfFirst, KeyOfSecond, ValueOfSecond, KeyOfFirst };

struct WalkCase {
    const char* name;
    Spoil spoil;
    int result;
    Pairs settings;
};

const WalkCase kWalkCases[] = {
    {"next of the first node unreadable", Spoil::NextOfFirst, 1, MakePairs({{"a", "1"}})},
    {"key of the second node unreadable", Spoil::KeyOfSecond, 1, MakePairs({{"a", "1"}})},
    {"value of the second node unreadable", Spoil::ValueOfSecond, 1, MakePairs({{"a", "1"}})},
    {"key of the first node unreadable: nothing gathered", Spoil::KeyOfFirst, 0,
     MakePairs({{"old", "kept"}})},
};

// Runs every walk case through `exports` on the calling thread.
void CheckWalks(const Exports& exports) {
    const UnreadablePage page;
    const std::unique_ptr<Canvas> canvas = Canvas::Create(8, 8);
    ASSERT_NE(canvas, nullptr);
    for (const WalkCase& c : kWalkCases) {
        SCOPED_TRACE(testing::Message() << exports.name << ": " << c.name);
        auto* preview = new FaultingPreview(FaultAt::Nowhere, page.As<int>());
        const HostList before{{"old", "kept"}};
        ASSERT_EQ(exports.paint(preview, before.first(), canvas->dc()), 1);

        HostList list{{"a", "1"}, {"b", "2"}, {"c", "3"}};
        const auto* unreadableNode = page.As<const SettingNode>();
        const auto* unreadableText = page.As<const PVW_WCHAR>();
        switch (c.spoil) {
            case Spoil::NextOfFirst:
                list.nodes[0].next = unreadableNode;
                break;
            case Spoil::KeyOfSecond:
                list.nodes[1].key = unreadableText;
                break;
            case Spoil::ValueOfSecond:
                list.nodes[1].value = unreadableText;
                break;
            case Spoil::KeyOfFirst:
                list.nodes[0].key = unreadableText;
                break;
        }
        EXPECT_EQ(exports.paint(preview, list.first(), canvas->dc()), c.result);
        EXPECT_EQ(preview->Settings(), c.settings);

        const HostList after{{"z", "9"}};
        EXPECT_EQ(exports.paint(preview, after.first(), canvas->dc()), 1) << "a later request";
        EXPECT_EQ(preview->Settings(), MakePairs({{"z", "9"}}));
        exports.release(preview);
    }
}

TEST(FaultOnTheHostsList, EndsOnlyTheWalk) {
    const FaultTrapScope trap;
    CheckWalks(OwnCopy());
    CheckWalks(Loaded());
}

TEST(FaultOnTheHostsList, EndsOnlyTheWalkOnAnyThread) {
    const FaultTrapScope trap;
    std::thread([] {
        CheckWalks(OwnCopy());
        CheckWalks(Loaded());
    }).join();
}

struct ObjectFaultCase {
    const char* name;
    FaultAt at;
    int paintCalls;
    Pairs settingsAfter;
};

const ObjectFaultCase kObjectFaultCases[] = {
    {"fault in Paint: the new settings stay", FaultAt::Paint, 1,
     MakePairs({{"a", "1"}, {"b", "2"}})},
    {"fault in SetSettings: no settings stay", FaultAt::SetSettings, 0, Pairs()},
};

void CheckObjectFaults(const Exports& exports) {
    const UnreadablePage page;
    const std::unique_ptr<Canvas> canvas = Canvas::Create(8, 8);
    ASSERT_NE(canvas, nullptr);
    for (const ObjectFaultCase& c : kObjectFaultCases) {
        SCOPED_TRACE(testing::Message() << exports.name << ": " << c.name);
        auto* preview = new FaultingPreview(c.at, page.As<int>());
        const HostList list{{"a", "1"}, {"b", "2"}};
        EXPECT_EQ(exports.paint(preview, list.first(), canvas->dc()), 0);
        EXPECT_EQ(preview->setSettingsCalls, 1);
        EXPECT_EQ(preview->paintCalls, c.paintCalls);
        EXPECT_EQ(preview->Settings(), c.settingsAfter);

        preview->FaultNoMore();
        const HostList after{{"z", "9"}};
        EXPECT_EQ(exports.paint(preview, after.first(), canvas->dc()), 1) << "a later request";
        EXPECT_EQ(preview->Settings(), MakePairs({{"z", "9"}}));
        exports.release(preview);
    }
    // A fault while the object is destroyed is absorbed; the object is gone all the same.
    exports.release(new FaultingPreview(FaultAt::Destructor, page.As<int>()));
}

TEST(FaultInTheObject, EndsTheRequestWithItsFailureResult) {
    const FaultTrapScope trap;
    CheckObjectFaults(OwnCopy());
    if (fault_helpers::kExceptionsCrossModules) CheckObjectFaults(Loaded());
}

TEST(FaultInTheObject, EndsTheRequestWithItsFailureResultOnAnyThread) {
    const FaultTrapScope trap;
    std::thread([] {
        CheckObjectFaults(OwnCopy());
        if (fault_helpers::kExceptionsCrossModules) CheckObjectFaults(Loaded());
    }).join();
}

using DllMainFn = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

TEST(DllMain, ReturnsTrueForEveryReasonAndLeavesTheTrapInPlace) {
    PluginLibrary& library = LoadedPlugin();
    const auto entry = reinterpret_cast<DllMainFn>(library.Symbol("DllMain"));
    ASSERT_NE(entry, nullptr);
    const auto instance =
        static_cast<HINSTANCE>(fault_helpers::ModuleOf(reinterpret_cast<const void*>(entry)));
    // Detach before attach, so that the library ends as the loader left it: attached.
    for (DWORD reason : {DWORD(DLL_PROCESS_DETACH), DWORD(DLL_PROCESS_ATTACH),
                         DWORD(DLL_THREAD_ATTACH), DWORD(DLL_THREAD_DETACH)}) {
        EXPECT_EQ(entry(instance, reason, nullptr), TRUE) << "reason " << reason;
    }
    CheckWalks(Loaded());
}

}  // namespace
