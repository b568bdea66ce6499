// The ARM64 processor's half of the Windows trap and guard. As on x64, every frame unwinds by the
// image's .pdata and .xdata, which the system and the C++ run-time's unwinder both read, and a
// frame-based handler is named in a function's unwind information. Unlike x64 a call keeps its
// return address in the link register, not on the stack, and a function that calls nothing may
// never save that register: the faulting frame's own return address is whatever the link register
// holds at the fault. So the thrower's entry must not look like a call from the faulting
// instruction (that would overwrite the link register); it describes itself as a machine frame, an
// interrupted context whose stack pointer and program counter it pushed, from which the unwinder
// goes on with the faulting frame's own link and frame registers untouched.
#include <cstring>

#include "faults/fault_trap.h"
#include "faults/processor_windows.h"
#include "platform/platform_register.h"

static_assert(sizeof(void*) == 8, "the unwind tables and this context are the 64-bit processor's");

extern "C" {

// Called by the thrower's entries below.
[[noreturn]] __attribute__((used)) void wmp_throw_redirected_fault() {
    faults::ThrowRedirectedFault();
}

__attribute__((used)) EXCEPTION_DISPOSITION wmp_on_guarded_fault(EXCEPTION_RECORD* record,
                                                                 void* establisher, CONTEXT*,
                                                                 DISPATCHER_CONTEXT* dispatch);

// wmp_push_machine_frame: the thread arrives here from a fault with every register as it was but
// x16, which holds the program counter to report; x16 and x17 are volatile, and the faulting
// frame is only left by unwinding, which gives a landing pad the callee-saved registers alone. It
// pushes the machine frame, {stack pointer at the fault, that program counter}, and jumps on; it
// owns no frame. wmp_enter_thrower_from_fault: its unwind information says a machine frame lies
// at the stack pointer on entry; it saves the frame and link registers, which unwinding restores
// unchanged to the faulting frame, and calls the thrower, which never returns.
// wmp_enter_thrower: for a call that landed outside any code, whose return address is in the link
// register already: an ordinary frame that looks called from that call.
// wmp_run_in_guard_frame(thunk, context, guard, establisher slot): stores the guard in its frame,
// 16 bytes below the stack pointer it was called with (the establisher frame the system names for
// this function on this processor), and that stack pointer where ResumeInGuard finds it; calls
// thunk(context) and returns 1. wmp_guard_resume is the second exit, where RtlUnwindEx leaves the
// thread with this frame's registers: it returns 0. Both exits put back the platform register
// (x18, the thread's TEB, through which thread-local storage is reached) as it was on entry:
// Windows never changes it, but system code built for another platform's conventions may use it
// as a scratch register (the arm64 Wine we test under does, in GetLocaleInfoW and StretchBlt).
void wmp_push_machine_frame();
void wmp_enter_thrower_from_fault();
void wmp_enter_thrower();
bool wmp_run_in_guard_frame(faults::GuardedThunk thunk, void* context, faults::GuardFrame* guard,
                            void** establisherSlot);
extern char wmp_guard_resume[];
extern char wmp_thrower_return_from_fault[];

}  // extern "C"

asm(R"(
    .text
    .p2align 2
    .def wmp_push_machine_frame; .scl 3; .type 32; .endef
wmp_push_machine_frame:
    mov x17, sp
    stp x17, x16, [sp, #-16]!
    b wmp_enter_thrower_from_fault

    .p2align 2
    .def wmp_enter_thrower_from_fault; .scl 3; .type 32; .endef
    .seh_proc wmp_enter_thrower_from_fault
wmp_enter_thrower_from_fault:
    .seh_pushframe
    stp x29, x30, [sp, #-16]!
    .seh_save_fplr_x 16
    mov x29, sp
    .seh_set_fp
    .seh_endprologue
    bl wmp_throw_redirected_fault
wmp_thrower_return_from_fault:
    brk #0xf000
    .seh_endproc

    .p2align 2
    .def wmp_enter_thrower; .scl 3; .type 32; .endef
    .seh_proc wmp_enter_thrower
wmp_enter_thrower:
    stp x29, x30, [sp, #-16]!
    .seh_save_fplr_x 16
    mov x29, sp
    .seh_set_fp
    .seh_endprologue
    bl wmp_throw_redirected_fault
    brk #0xf000
    .seh_endproc

    .p2align 2
    .def wmp_run_in_guard_frame; .scl 3; .type 32; .endef
    .seh_proc wmp_run_in_guard_frame
wmp_run_in_guard_frame:
    stp x29, x30, [sp, #-32]!
    .seh_save_fplr_x 32
    mov x29, sp
    .seh_set_fp
    .seh_endprologue
    .seh_handler wmp_on_guarded_fault, @except
    stp x2, x18, [sp, #16]
    add x9, sp, #32
    str x9, [x3]
    mov x9, x0
    mov x0, x1
    blr x9
    mov w0, #1
    ldr x18, [sp, #24]
    .seh_startepilogue
    ldp x29, x30, [sp], #32
    .seh_save_fplr_x 32
    .seh_endepilogue
    ret
wmp_guard_resume:
    mov w0, #0
    ldr x18, [sp, #24]
    ldp x29, x30, [sp], #32
    ret
    .seh_endproc
)");

namespace faults {

namespace {

constexpr std::uintptr_t kGuardSlot = 16;  // how far below the establisher frame the guard lies
constexpr DWORD kUnwinding = 0x2 | 0x4;    // EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND
// CONTEXT_UNWOUND_TO_CALL, which the headers we build with leave undefined for this processor.
constexpr DWORD kUnwoundToCall = 0x20000000;

// Whether the system's unwinder still takes the program counter of a machine frame for a return
// address, looking up the instruction before it as for a caller's frame. Windows clears "unwound
// to call" at a machine frame; Wine 8 keeps it. Asked once, of the system's own unwinder, by
// unwinding the thrower's entry as it stands at its call over a machine frame made here.
bool MachineFramePcIsUnwound() {
    alignas(16) DWORD64 stack[4] = {};
    const auto returnAddress = reinterpret_cast<DWORD64>(&wmp_thrower_return_from_fault);
    stack[2] = reinterpret_cast<DWORD64>(&stack[4]);
    stack[3] = returnAddress;
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_FULL | kUnwoundToCall;
    context.Sp = reinterpret_cast<DWORD64>(&stack[0]);
    context.Fp = context.Sp;
    context.Pc = returnAddress;
    DWORD64 imageBase = 0;
    RUNTIME_FUNCTION* entry = RtlLookupFunctionEntry(returnAddress - 4, &imageBase, nullptr);
    if (entry == nullptr) return true;
    void* handlerData = nullptr;
    DWORD64 establisher = 0;
    RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, returnAddress - 4, entry, &context, &handlerData,
                     &establisher, nullptr);
    return (context.ContextFlags & kUnwoundToCall) != 0;
}

// Made when the module is loaded: RedirectToThrower runs inside the vectored handler.
const bool machineFramePcIsUnwound = MachineFramePcIsUnwound();

[[noreturn]] void UnwindToGuard(GuardFrame& guard, EXCEPTION_RECORD* record, CONTEXT* scratch,
                                UNWIND_HISTORY_TABLE* history) {
    KeepPendingFault(*record);
    RtlUnwindEx(guard.processorFrame, wmp_guard_resume, record, nullptr, scratch, history);
    // RtlUnwindEx comes back only when it found no way to the guard's frame.
    __builtin_trap();
}

}  // namespace

void ReadOwnTrap(EXCEPTION_RECORD& record) {
    // brk #0xf004; Wine 8 reports every brk as a breakpoint. Read only in our own image, whose
    // code is mapped: a breakpoint raised by software may name any address.
    constexpr std::uint32_t kDivideByZeroBreak = 0xd4200000u | (0xf004u << 5);
    if (record.ExceptionCode != EXCEPTION_BREAKPOINT || !InOwnModule(record.ExceptionAddress)) {
        return;
    }
    std::uint32_t instruction = 0;
    std::memcpy(&instruction, record.ExceptionAddress, sizeof(instruction));
    if (instruction == kDivideByZeroBreak) record.ExceptionCode = EXCEPTION_INT_DIVIDE_BY_ZERO;
}

void RestorePlatformRegister() noexcept { platform::RestorePlatformRegister(); }

std::uintptr_t StackPointer(const CONTEXT& context) { return context.Sp; }

const std::uintptr_t* CallReturnAddress(const CONTEXT& context) { return &context.Lr; }

void RedirectToThrower(CONTEXT& context, bool returnAddressPushed) {
    if (returnAddressPushed) {
        context.Pc = reinterpret_cast<DWORD64>(&wmp_enter_thrower);
        return;
    }
    // The system's unwinder looks up the instruction the machine frame's program counter lies in,
    // or the one before it where it takes that for a return address: the faulting instruction
    // either way, even where it is the function's first or last. The C++ run-time looks up two
    // bytes before it, inside the faulting instruction, so in its exception region even when the
    // instruction opens or closes one.
    context.X16 = context.Pc + (machineFramePcIsUnwound ? 4 : 2);
    context.Pc = reinterpret_cast<DWORD64>(&wmp_push_machine_frame);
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
        reinterpret_cast<std::uintptr_t>(establisher) - faults::kGuardSlot);
    faults::UnwindToGuard(*guard, record, dispatch->ContextRecord, dispatch->HistoryTable);
}
