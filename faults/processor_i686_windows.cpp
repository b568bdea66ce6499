// The 32-bit processor's half of the Windows trap and guard. Our frames unwind by this build's
// DWARF tables, so the thrower only has to look called from the faulting instruction. A guard is
// a registration on the thread's fs:[0] chain of frame-based handlers; the handler has RtlUnwind
// run the handlers of every frame above it and comes back with __builtin_longjmp.
#include "faults/processor_windows.h"

static_assert(sizeof(void*) == 4, "the fs:[0] chain and this context are the 32-bit processor's");

namespace faults {

namespace {

// What the system walks comes first: the link and the handler; then the resume point for
// __builtin_longjmp (five words), and the guard this registration stands for.
struct Registration {
    Registration* next;
    void* handler;
    void* resume[5];
    GuardFrame* guard;
};

Registration* ChainHead() {
    Registration* head;
    asm volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

void SetChainHead(Registration* head) { asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

// RtlUnwind runs the unwind handlers of the frames above `target` and unlinks them. It is called
// with every register saved around it: on this processor it does not promise to keep any.
void UnwindFramesAbove(Registration* target, EXCEPTION_RECORD* record) {
    void* frame = target;
    void* fault = record;
    asm volatile(
        "pushl %%ebp\n\t"
        "pushl $0\n\t"
        "pushl %%edx\n\t"
        "pushl $1f\n\t"
        "pushl %%eax\n\t"
        "call _RtlUnwind@16\n"
        "1:\n\t"
        "popl %%ebp\n\t"
        : "+a"(frame), "+d"(fault)
        :
        : "ebx", "ecx", "esi", "edi", "memory", "cc");
}

constexpr DWORD kUnwinding = 0x2 | 0x4;  // EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND

extern "C" EXCEPTION_DISPOSITION __cdecl OnGuardedFault(EXCEPTION_RECORD* record, void* establisher,
                                                        CONTEXT*, void*) {
    if ((record->ExceptionFlags & kUnwinding) != 0 || !GuardTakes(*record)) {
        return ExceptionContinueSearch;
    }
    ResumeInGuard(*static_cast<Registration*>(establisher)->guard, record);
}

}  // namespace

void ReadOwnTrap(EXCEPTION_RECORD&) {}

void RestorePlatformRegister() noexcept {}

std::uintptr_t StackPointer(const CONTEXT& context) { return context.Esp; }

const std::uintptr_t* CallReturnAddress(const CONTEXT& context) {
    return reinterpret_cast<const std::uintptr_t*>(StackPointer(context));
}

void RedirectToThrower(CONTEXT& context, bool returnAddressPushed) {
    // The return address pushed is one past the instruction's first byte: the unwinder looks up
    // the byte before a return address, so it finds the faulting instruction itself.
    if (!returnAddressPushed) {
        context.Esp -= sizeof(DWORD);
        *reinterpret_cast<DWORD*>(context.Esp) = context.Eip + 1;
    }
    context.Eip = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(&ThrowRedirectedFault));
}

// Not inlined: the resume point belongs to this frame, and every value that lives across it is in
// memory (the registration) rather than in a register the way back does not restore.
__attribute__((noinline)) bool RunInGuardFrame(GuardFrame& guard, GuardedThunk thunk,
                                               void* context) {
    Registration registration = {};
    registration.handler = reinterpret_cast<void*>(&OnGuardedFault);
    registration.next = ChainHead();
    registration.guard = &guard;
    guard.processorFrame = &registration;
    if (__builtin_setjmp(registration.resume) != 0) {
        // Back from the handler: the frames above ours are unwound and ours is the chain's head.
        SetChainHead(registration.next);
        return false;
    }
    SetChainHead(&registration);
    thunk(context);
    SetChainHead(registration.next);
    return true;
}

void ResumeInGuard(GuardFrame& guard, EXCEPTION_RECORD* record) {
    KeepPendingFault(*record);
    auto* registration = static_cast<Registration*>(guard.processorFrame);
    UnwindFramesAbove(registration, record);
    __builtin_longjmp(registration->resume, 1);
}

}  // namespace faults
