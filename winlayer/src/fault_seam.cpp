#include "fault_seam.h"

#include <atomic>

#include "winlayer/testing.h"

namespace winlayer {

namespace {

std::atomic<bool> faultOnNextLoad{false};

// Read through a pointer whose value the compiler cannot know, so that the read stays a real load
// that faults, not a known null dereference that the compiler may replace by a trap instruction;
// and not checked for undefined behaviour, since the fault is the point.
__attribute__((noinline, no_sanitize("undefined"))) int ReadThrough(
    const volatile int* const volatile* where) {
    return **where;
}

}  // namespace

void FaultIfAsked() {
    if (!faultOnNextLoad.exchange(false)) return;
    static const volatile int* const volatile kNowhere = nullptr;
    (void)ReadThrough(&kNowhere);
}

}  // namespace winlayer

void WlFaultInNextImageLoad(void) { winlayer::faultOnNextLoad.store(true); }
