// The Windows guard: a frame-based exception handler on the thread's fs:[0] chain around each call
// into another module. The system's frames cannot be left by our unwinder (they carry no tables of
// ours), only by the system's own unwinding: the handler has RtlUnwind run the handlers of every
// frame above the guard, then resumes in the guard's frame, which reports the fault to the
// plug-in's code at the call, where it is thrown as an ordinary exception.
#include <cstdint>

#include "faults/call_out.h"
#include "faults/fault_trap.h"
#include "faults/guard_windows.h"

static_assert(sizeof(void*) == 4, "frame-based handlers on fs:[0] are the 32-bit processor's");

namespace faults {

namespace {

// The registration the system walks comes first: its link and its handler; then what the guard
// needs to come back: a resume point for __builtin_longjmp (five words), and the guard it nests in.
struct GuardFrame {
    GuardFrame* next;
    void* handler;
    void* resume[5];
    GuardFrame* outer;
    Guarded what;
};

thread_local GuardFrame* innermostGuard = nullptr;
thread_local EXCEPTION_RECORD pendingRecord;
thread_local EXCEPTION_POINTERS pendingPointers;

GuardFrame* ChainHead() {
    GuardFrame* head;
    asm volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

void SetChainHead(GuardFrame* head) { asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

// RtlUnwind runs the unwind handlers of the frames above `target` and unlinks them. It is called
// with every register saved around it: on this processor it does not promise to keep any.
void UnwindFramesAbove(GuardFrame* target, EXCEPTION_RECORD* record) {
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

[[noreturn]] void ResumeInGuard(GuardFrame* guard, EXCEPTION_RECORD* record) {
    pendingRecord = *record;
    pendingRecord.ExceptionRecord = nullptr;
    UnwindFramesAbove(guard, record);
    __builtin_longjmp(guard->resume, 1);
}

extern "C" EXCEPTION_DISPOSITION __cdecl OnGuardedFault(EXCEPTION_RECORD* record, void* establisher,
                                                        CONTEXT*, void*) {
    if ((record->ExceptionFlags & kUnwinding) != 0 || !IsProcessorFault(*record) ||
        !InsidePluginEntry()) {
        return ExceptionContinueSearch;
    }
    ResumeInGuard(static_cast<GuardFrame*>(establisher), record);
}

}  // namespace

bool InsideGuardedCall() noexcept {
    return innermostGuard != nullptr && innermostGuard->what == Guarded::Call;
}

bool InsideAnyGuard() noexcept { return innermostGuard != nullptr; }

void ResumeInInnermostGuard(EXCEPTION_RECORD* record) { ResumeInGuard(innermostGuard, record); }

// Not inlined: the resume point belongs to this frame, and every value that lives across it is in
// memory (the guard frame) rather than in a register the way back does not restore.
__attribute__((noinline)) bool RunGuarded(Guarded what, GuardedThunk thunk, void* context) {
    GuardFrame guard = {};
    guard.handler = reinterpret_cast<void*>(&OnGuardedFault);
    guard.next = ChainHead();
    guard.outer = innermostGuard;
    guard.what = what;
    if (__builtin_setjmp(guard.resume) != 0) {
        // Back from the handler: the frames above ours are unwound and ours is the chain's head.
        SetChainHead(guard.next);
        innermostGuard = guard.outer;
        return false;
    }
    SetChainHead(&guard);
    innermostGuard = &guard;
    thunk(context);
    innermostGuard = guard.outer;
    SetChainHead(guard.next);
    return true;
}

void ThrowPendingFault() {
    pendingPointers.ExceptionRecord = &pendingRecord;
    pendingPointers.ContextRecord = nullptr;
    DeliverFault(&pendingPointers);
}

}  // namespace faults
