#include "fault_seam.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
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

// The calls a test asked to fault: the function and how many of its calls are still to pass
// before the one that faults. A few at once, for a fault while another one unwinds.
struct CallFault {
    const char* function = nullptr;
    int before = 0;
};
std::mutex callFaultsLock;
std::array<CallFault, 4> callFaults{};

void RaiseAccessViolation() {
    static const volatile int* const volatile kNowhere = nullptr;
    (void)ReadThrough(&kNowhere);
}

}  // namespace

void FaultInCallIfAsked(const char* function) {
    bool fault = false;
    {
        const std::lock_guard<std::mutex> hold(callFaultsLock);
        for (CallFault& armed : callFaults) {
            if (armed.function == nullptr || std::strcmp(armed.function, function) != 0) continue;
            if (armed.before-- == 0) {
                armed.function = nullptr;
                fault = true;
            }
            break;
        }
    }
    if (fault) RaiseAccessViolation();
}

void FaultIfAsked() {
    if (!faultOnNextLoad.exchange(false)) return;
    RaiseAccessViolation();
}

void FailAllocationIfAsked() {
    if (TakeOne(allocationsToFail)) throw std::bad_alloc();
}

bool FailReadIfAsked() { return TakeOne(readsToFail); }

}  // namespace winlayer

void WlFailNextAllocations(int count) { winlayer::allocationsToFail.store(count > 0 ? count : 0); }

void WlFailNextFileReads(int count) { winlayer::readsToFail.store(count > 0 ? count : 0); }

void WlFaultInNextImageLoad(void) { winlayer::faultOnNextLoad.store(true); }

void WlFaultInCall(const char* function, int nth) {
    const std::lock_guard<std::mutex> hold(winlayer::callFaultsLock);
    if (function == nullptr || nth <= 0) {
        winlayer::callFaults.fill({});
        return;
    }
    for (winlayer::CallFault& armed : winlayer::callFaults) {
        if (armed.function == nullptr || std::strcmp(armed.function, function) == 0) {
            armed = {function, nth - 1};
            return;
        }
    }
}
