// The Windows guard: a frame whose exception handler the system calls for a fault raised anywhere
// above it, around each call into another module. The system's frames cannot be left by our
// unwinder (they carry no tables of ours on the 32-bit processor, and on either processor only the
// system knows how to leave code it runs outside its modules): the handler has the system unwind
// every frame above the guard by its own rules, then the guard's frame resumes and reports the
// fault to the plug-in's code at the call, where it is thrown as an ordinary exception. How a
// guard's frame is made and resumed is the processor's (processor_windows.h).
#include "faults/call_out.h"
#include "faults/fault_trap.h"
#include "faults/guard_windows.h"
#include "faults/processor_windows.h"

namespace faults {

namespace {

thread_local GuardFrame* innermostGuard = nullptr;
thread_local EXCEPTION_RECORD pendingRecord;
thread_local EXCEPTION_POINTERS pendingPointers;

}  // namespace

bool GuardTakes(const EXCEPTION_RECORD& record) {
    return IsProcessorFault(record) && InsideExportedFunction();
}

void KeepPendingFault(const EXCEPTION_RECORD& record) {
    pendingRecord = record;
    pendingRecord.ExceptionRecord = nullptr;
}

bool InsideCallOut() noexcept {
    return innermostGuard != nullptr && innermostGuard->what == Guarded::Call;
}

bool InsideAnyGuardFrame() noexcept { return innermostGuard != nullptr; }

void ResumeInInnermostGuard(EXCEPTION_RECORD* record) { ResumeInGuard(*innermostGuard, record); }

bool RunGuarded(Guarded what, GuardedThunk thunk, void* context) {
    // The plug-in's code may be reached here without an exported function (the tests drive it
    // directly), after system code that left the platform register changed.
    TakeBackThreadRegisters();
    GuardFrame guard = {what, innermostGuard, nullptr};
    innermostGuard = &guard;
    const bool returned = RunInGuardFrame(guard, thunk, context);
    // After a resume the frames of every guard inside this one are gone too.
    innermostGuard = guard.outer;
    return returned;
}

void ThrowPendingFault() {
    pendingPointers.ExceptionRecord = &pendingRecord;
    pendingPointers.ContextRecord = nullptr;
    ThrowFault(&pendingPointers);
}

}  // namespace faults
