// A processor fault raised inside code that the plug-in calls (the run-time library, the system's
// loader) during a plug-in call ends like a fault of the plug-in's own code: it is thrown at the
// call, in the plug-in's frame, and the plug-in's frames unwind with their destructors.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "faults/call_out.h"
#include "faults/entry_scope.h"
#include "faults/structured_exception.h"
#include "host/canvas.h"
#include "plugin/watermark_preview.h"
#include "support/fault_helpers.h"
#include "support/fault_trap_scope.h"
#include "support/settings_list.h"
#include "watermark_preview_plugin.h"

namespace {

using fault_helpers::UnreadablePage;

class CountsDestruction {
  public:
    explicit CountsDestruction(int* count) : count_(count) {}
    CountsDestruction(const CountsDestruction&) = delete;
    CountsDestruction& operator=(const CountsDestruction&) = delete;
    ~CountsDestruction() { ++*count_; }

  private:
    int* count_;
};

// A frame of the plug-in's own between the handler and the call out, with something to destroy.
__attribute__((noinline)) void CopyFromThroughTheRuntime(const UnreadablePage& page,
                                                         int* destroyed) {
    const CountsDestruction local(destroyed);
    char buffer[16];
    faults::CallOut(
        [&] { fault_helpers::CopyWithRuntime(buffer, page.address(), sizeof(buffer)); });
}

// What the nearest handlers make of such a fault on the calling thread.
std::string CatchFaultInTheRuntime(int* destroyed) {
    const UnreadablePage page;
    const faults::EntryScope inside;
    try {
        CopyFromThroughTheRuntime(page, destroyed);
    } catch (const faults::access_violation& fault) {
        return fault.what();
    } catch (const std::exception& other) {
        return std::string("std::exception: ") + other.what();
    } catch (...) {
        return "catch-all";
    }
    return "nothing thrown";
}

TEST(FaultInCalledCode, IsThrownAtTheCallAndUnwindsOurFrames) {
    const FaultTrapScope trap;
    // Many in a row: a guard frame left behind on the thread, or a signal left blocked, would
    // turn the next fault into the host's.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        int destroyed = 0;
        EXPECT_EQ(CatchFaultInTheRuntime(&destroyed), "access violation");
        EXPECT_EQ(destroyed, 1);
    }
}

TEST(FaultInCalledCode, ReachesOnlyTheCatchAllOnAThreadWithoutTranslator) {
    const FaultTrapScope trap;
    std::string outcome;
    int destroyed = 0;
    std::thread([&] { outcome = CatchFaultInTheRuntime(&destroyed); }).join();
    EXPECT_EQ(outcome, "catch-all");
    EXPECT_EQ(destroyed, 1);
}

TEST(FaultInCalledCode, ACallThatReturnsGivesItsResult) {
    const FaultTrapScope trap;
    const faults::EntryScope inside;
    EXPECT_EQ(faults::CallOut([] { return 42; }), 42);
    int calls = 0;
    faults::CallOut([&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

// An object whose own code calls the run-time directly, not through the guard, on memory that
// cannot be read: the last-resort guard of the request takes the fault.
class CopiesFromUnreadableMemory : public WatermarkPreview {
  public:
    explicit CopiesFromUnreadableMemory(const UnreadablePage& page) : page_(page) {}
    void SetSettings(SettingsMap map) override {
        if (faulting) {
            char buffer[16];
            fault_helpers::CopyWithRuntime(buffer, page_.address(), sizeof(buffer));
        }
        WatermarkPreview::SetSettings(std::move(map));
    }
    bool faulting = true;

  private:
    const UnreadablePage& page_;
};

void CheckUnguardedFaultEndsOnlyTheRequest() {
    const UnreadablePage page;
    const auto canvas = Canvas::Create(16, 16);
    ASSERT_NE(canvas, nullptr);
    auto* object = new CopiesFromUnreadableMemory(page);
    const SettingsList settings = {{WIDE("a"), WIDE("1")}};
    EXPECT_EQ(PVW_PaintImage(object, settings.head(), canvas->dc()), 0);
    object->faulting = false;
    EXPECT_EQ(PVW_PaintImage(object, settings.head(), canvas->dc()), 1) << "a later request";
    PVW_ReleaseObject(object);
}

TEST(FaultInUnguardedCalledCode, EndsOnlyTheRequest) {
    const FaultTrapScope trap;
    CheckUnguardedFaultEndsOnlyTheRequest();
    std::thread(CheckUnguardedFaultEndsOnlyTheRequest).join();
}

}  // namespace
