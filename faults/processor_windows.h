// The processor's half of the Windows trap and guard, one file per architecture
// (processor_<architecture>_windows.cpp). The rest of the Windows fault code is the same for both:
// which faults are taken and by whom is decided there; this half only knows how a thread is sent
// to the thrower and how a guard's frame is entered and resumed.
#pragma once

#include <cstdint>

#include "faults/call_out.h"
#include "platform/win32.h"

namespace faults {

// One guard of the calling thread, innermost first. `processorFrame` is this half's record of
// where the guard resumes, set while the guard stands.
struct GuardFrame {
    Guarded what;
    GuardFrame* outer;
    void* processorFrame;
};

// The stack pointer of the interrupted thread.
std::uintptr_t StackPointer(const CONTEXT& context);

// Where a call that landed outside any code left its return address: the top of the stack, where
// the call pushed it, or the context's link register on a processor whose calls keep it there.
const std::uintptr_t* CallReturnAddress(const CONTEXT& context);

// Gives a trap instruction of the plug-in's own code the fault code Windows reports for it, where
// the system that runs it reported the trap by its instruction class alone. ARM64 has no division
// fault: the system's compilers check the divisor and trap with a breakpoint whose immediate
// Windows turns into an integer division by zero. The x86 processors fault on division themselves.
void ReadOwnTrap(EXCEPTION_RECORD& record);

// Puts the platform register back where the processor has one (TakeBackThreadRegisters).
void RestorePlatformRegister() noexcept;

// Makes the interrupted thread resume in ThrowRedirectedFault as if that were called from the
// faulting instruction, so that the unwinder finds that instruction's frame and exception region.
// `returnAddressPushed`: the fault is a call that landed outside any code, whose return address is
// where CallReturnAddress finds it already; the thrower then looks called from that call.
void RedirectToThrower(CONTEXT& context, bool returnAddressPushed);

// Runs thunk(context) in a frame whose exception handler takes a fault for `guard` (asking
// GuardTakes). True when the thunk returned, false when ResumeInGuard brought the thread back.
bool RunInGuardFrame(GuardFrame& guard, GuardedThunk thunk, void* context);

// The system unwinds every frame above the guard by its own rules and the guard's frame resumes,
// reporting the fault. Only for a guard that stands on the calling thread.
[[noreturn]] void ResumeInGuard(GuardFrame& guard, EXCEPTION_RECORD* record);

// Shared by both halves: whether a guard's frame handler takes the fault (a processor fault
// during a plug-in call), and the record kept for ThrowPendingFault once a guard resumes.
bool GuardTakes(const EXCEPTION_RECORD& record);
void KeepPendingFault(const EXCEPTION_RECORD& record);

// Throws the fault the trap redirected the thread for; what RedirectToThrower sends it to.
[[noreturn]] void ThrowRedirectedFault();

}  // namespace faults
