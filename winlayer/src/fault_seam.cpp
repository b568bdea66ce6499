#include "fault_seam.h"

#include <atomic>
#include <new>

#include "winlayer/testing.h"

namespace winlayer {

namespace {

std::atomic<bool> faultOnNextLoad{false};
std::atomic<int> allocationsToFail{0};
std::atomic<int> readsToFail{0};

// Takes one from a count a test set, if any is left.
bool TakeOne(std::atomic<int>& count) {
    int left = count.load();
    while (left > 0 && !count.compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
}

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

void FailAllocationIfAsked() {
    if (TakeOne(allocationsToFail)) throw std::bad_alloc();
}

bool FailReadIfAsked() { return TakeOne(readsToFail); }

}  // namespace winlayer

void WlFailNextAllocations(int count) { winlayer::allocationsToFail.store(count > 0 ? count : 0); }

void WlFailNextFileReads(int count) { winlayer::readsToFail.store(count > 0 ? count : 0); }

void WlFaultInNextImageLoad(void) { winlayer::faultOnNextLoad.store(true); }
