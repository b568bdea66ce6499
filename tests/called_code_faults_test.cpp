// A processor fault raised inside code that the plug-in calls (the run-time library, the system's
// loader) during a plug-in call ends like a fault of the plug-in's own code: it is thrown at the
// call, in the plug-in's frame, and the plug-in's frames unwind with their destructors.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "faults/call_out.h"
#include "faults/entry_scope.h"
#include "faults/structured_exception.h"
#include "host/canvas.h"
#include "plugin/watermark_preview.h"
#include "support/bmp_fixtures.h"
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

// The system's loader called through the guard on a file whose headers claim far more pixels than
// it holds: Wine's loader faults reading past the end (in its native code, outside every module),
// the layer decodes what there is, Windows may fail the call. Whichever, the call ends at the
// guard with our frame's objects destroyed, and the next load works. (The plug-in itself checks a
// file before it calls the loader; this holds the guard to the loader's own faults.)
__attribute__((noinline)) HANDLE LoadThroughTheGuard(const WString& path, int* destroyed) {
    const CountsDestruction local(destroyed);
    return faults::CallOut(
        [&] { return LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE); });
}

TEST(FaultInCalledCode, InTheSystemsLoaderOnAFileThatOverstatesItsPixelsEndsAtTheCall) {
    const fixtures::TempDirectory directory;
    ASSERT_TRUE(directory.ok());
    const std::filesystem::path claims = directory.path() / "claims.bmp";
    const std::vector<std::uint8_t> bytes =
        fixtures::MakeBmp(32767, 2048, 32, BI_RGB, {}, std::vector<std::uint8_t>(64, 0x40));
    std::ofstream(claims, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const std::filesystem::path good = directory.path() / "good.bmp";
    ASSERT_TRUE(fixtures::WriteBmp24(good, 4, 3, [](int x, int y) { return x * 40 + y; }));
    const FaultTrapScope trap;
    const faults::EntryScope inside;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        int destroyed = 0;
        try {
            const HANDLE loaded = LoadThroughTheGuard(fixtures::ToWide(claims), &destroyed);
            if (loaded != nullptr) DeleteObject(loaded);
        } catch (const faults::access_violation&) {
        }
        EXPECT_EQ(destroyed, 1);
        const HANDLE next = LoadThroughTheGuard(fixtures::ToWide(good), &destroyed);
        EXPECT_NE(next, nullptr) << "the next load";
        if (next != nullptr) DeleteObject(next);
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
