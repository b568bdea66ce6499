// On Linux the guard is the trap itself: one unwinder knows the frames of every loaded object, so
// a fault inside another library is thrown from the signal handler and unwinds that library's
// frames, then the plug-in's (see fault_trap_linux.cpp). The call needs no frame of its own.
#include <exception>

#include "faults/call_out.h"

namespace faults {

bool RunGuarded(Guarded, GuardedThunk thunk, void* context) {
    thunk(context);
    return true;
}

void ThrowPendingFault() {
    // RunGuarded never reports a fault here, so no fault is ever pending.
    std::terminate();
}

bool InsideCallOut() noexcept { return false; }

}  // namespace faults
