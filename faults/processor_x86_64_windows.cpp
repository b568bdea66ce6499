// The 64-bit processor's half of the Windows trap and guard. On this processor every frame, the
// system's and ours, unwinds by the image's own tables (.pdata and .xdata), which the system and
// the C++ run-time's unwinder both read; a frame-based handler is named in a function's unwind
// information, not pushed on a chain. So both pieces are small assembly functions that carry their
// own unwind directives: the thrower's entry, which aligns the stack (a fault in a function that
// calls nothing may leave it unaligned), and the guard's frame, whose handler has RtlUnwindEx
// unwind every frame above it and resume the guard at its second exit.
#include "faults/processor_windows.h"

static_assert(sizeof(void*) == 8, "the unwind tables and this context are the 64-bit processor's");

extern "C" {

// Called by the thrower's entry below.
[[noreturn]] __attribute__((used)) void wmp_throw_redirected_fault() {
    faults::ThrowRedirectedFault();
}

__attribute__((used)) EXCEPTION_DISPOSITION wmp_on_guarded_fault(EXCEPTION_RECORD* record,
                                                                 void* establisher, CONTEXT*,
                                                                 DISPATCHER_CONTEXT* dispatch);

// wmp_push_and_enter_thrower: the redirected thread arrives here with the address to return to in
// r11, a register no code relies on across a fault, and pushes it as a call would have; the
// handler writes nothing to the interrupted thread's stack. It owns no frame: it jumps on.
// wmp_enter_thrower: looks called from the faulting instruction; saves the stack pointer in rbp,
// which the unwind information names as the frame register, aligns the stack and calls the
// thrower, which never returns.
// wmp_run_in_guard_frame(thunk, context, guard, establisher slot): stores the guard beside its
// frame, where the handler finds it from the establisher frame, and the frame's address, where
// ResumeInGuard finds it; calls thunk(context) and returns 1. wmp_guard_resume is the second
// exit, where RtlUnwindEx leaves the thread with this frame's registers: it returns 0.
void wmp_push_and_enter_thrower();
void wmp_enter_thrower();
bool wmp_run_in_guard_frame(faults::GuardedThunk thunk, void* context, faults::GuardFrame* guard,
                            void** establisherSlot);
extern char wmp_guard_resume[];

}  // extern "C"

asm(R"(
    .text
    .p2align 4
    .def wmp_push_and_enter_thrower; .scl 3; .type 32; .endef
wmp_push_and_enter_thrower:
    pushq %r11
    jmp wmp_enter_thrower

    .p2align 4
    .def wmp_enter_thrower; .scl 3; .type 32; .endef
    .seh_proc wmp_enter_thrower
wmp_enter_thrower:
    pushq %rbp
    .seh_pushreg %rbp
    movq %rsp, %rbp
    .seh_setframe %rbp, 0
    .seh_endprologue
    andq $-16, %rsp
    subq $32, %rsp
    call wmp_throw_redirected_fault
    int3
    .seh_endproc

    .p2align 4
    .def wmp_run_in_guard_frame; .scl 3; .type 32; .endef
    .seh_proc wmp_run_in_guard_frame
wmp_run_in_guard_frame:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    .seh_handler wmp_on_guarded_fault, @except
    movq %r8, 32(%rsp)
    movq %rsp, (%r9)
    movq %rcx, %rax
    movq %rdx, %rcx
    call *%rax
    movl $1, %eax
    addq $40, %rsp
    ret
wmp_guard_resume:
    xorl %eax, %eax
    addq $40, %rsp
    ret
    .seh_endproc
)");

namespace faults {

namespace {

constexpr std::uintptr_t kGuardSlot = 32;  // where wmp_run_in_guard_frame keeps the guard
constexpr DWORD kUnwinding = 0x2 | 0x4;    // EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND

[[noreturn]] void UnwindToGuard(GuardFrame& guard, EXCEPTION_RECORD* record, CONTEXT* scratch,
                                UNWIND_HISTORY_TABLE* history) {
    KeepPendingFault(*record);
    RtlUnwindEx(guard.processorFrame, wmp_guard_resume, record, nullptr, scratch, history);
    // RtlUnwindEx comes back only when it found no way to the guard's frame.
    __builtin_trap();
}

}  // namespace

void ReadOwnTrap(EXCEPTION_RECORD&) {}

void RestorePlatformRegister() noexcept {}

std::uintptr_t StackPointer(const CONTEXT& context) { return context.Rsp; }

const std::uintptr_t* CallReturnAddress(const CONTEXT& context) {
    return reinterpret_cast<const std::uintptr_t*>(StackPointer(context));
}

void RedirectToThrower(CONTEXT& context, bool returnAddressPushed) {
    // The return address is one past the instruction's first byte: the C++ run-time looks up the
    // byte before a return address, so it finds the faulting instruction and its region.
    if (returnAddressPushed) {
        context.Rip = reinterpret_cast<DWORD64>(&wmp_enter_thrower);
    } else {
        context.R11 = context.Rip + 1;
        context.Rip = reinterpret_cast<DWORD64>(&wmp_push_and_enter_thrower);
    }
}

bool RunInGuardFrame(GuardFrame& guard, GuardedThunk thunk, void* context) {
    return wmp_run_in_guard_frame(thunk, context, &guard, &guard.processorFrame);
}

void ResumeInGuard(GuardFrame& guard, EXCEPTION_RECORD* record) {
    // The context is RtlUnwindEx's to work in; this frame is one of those it unwinds.
    CONTEXT scratch = {};
    UnwindToGuard(guard, record, &scratch, nullptr);
}

}  // namespace faults

extern "C" EXCEPTION_DISPOSITION wmp_on_guarded_fault(EXCEPTION_RECORD* record, void* establisher,
                                                      CONTEXT*, DISPATCHER_CONTEXT* dispatch) {
    if ((record->ExceptionFlags & faults::kUnwinding) != 0 || !faults::GuardTakes(*record)) {
        return ExceptionContinueSearch;
    }
    auto* guard = *reinterpret_cast<faults::GuardFrame**>(
        reinterpret_cast<std::uintptr_t>(establisher) + faults::kGuardSlot);
    faults::UnwindToGuard(*guard, record, dispatch->ContextRecord, dispatch->HistoryTable);
}
