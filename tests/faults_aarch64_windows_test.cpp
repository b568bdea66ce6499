// A fault of our own code on ARM64 Windows, where the thread is sent to the thrower through a
// machine frame that reports a program counter half-way into the faulting instruction: the
// unwinder's view of the faulting frame must be the frame's own, at the instructions where the
// next one would belong to another frame's rules: a function's first and its last instruction.
#include <gtest/gtest.h>

#include "faults/entry_scope.h"
#include "faults/structured_exception.h"
#include "support/fault_helpers.h"
#include "support/caller_unwinding.h"
#include "support/fault_trap_scope.h"

extern "C" {
// Reads the int at its argument with its first instruction and returns: a function that calls
// nothing and saves nothing, whose return address stays in the link register.
int wmp_test_read_in_leaf(const volatile int* at);
// Saves the frame, link and two callee-saved registers, reads the int at its argument into one of
// them and ends in an undefined instruction, the function's last: the address after it is the
// next function's.
int wmp_test_last_instruction_faults(const volatile int* at);
}

// Each of the two lies next to a function whose rules at its own edge would lose the caller's
// frame (a frame of 64 bytes whose last instruction is still its body): an unwinder that looks
// up the instruction before the faulting one, or the one after it, takes those rules.
asm(R"(
    .text
    .p2align 2
    .def wmp_test_before_leaf; .scl 3; .type 32; .endef
    .seh_proc wmp_test_before_leaf
wmp_test_before_leaf:
    stp x29, x30, [sp, #-64]!
    .seh_save_fplr_x 64
    .seh_endprologue
    brk #0xf000
    .seh_endproc

    .p2align 2
    .def wmp_test_read_in_leaf; .scl 2; .type 32; .endef
    .seh_proc wmp_test_read_in_leaf
wmp_test_read_in_leaf:
    .seh_endprologue
    ldr w0, [x0]
    ret
    .seh_endproc

    .p2align 2
    .def wmp_test_last_instruction_faults; .scl 2; .type 32; .endef
    .seh_proc wmp_test_last_instruction_faults
wmp_test_last_instruction_faults:
    stp x29, x30, [sp, #-32]!
    .seh_save_fplr_x 32
    stp x19, x20, [sp, #16]
    .seh_save_regp x19, 16
    mov x29, sp
    .seh_set_fp
    .seh_endprologue
    mov x19, #0
    mov x20, #0
    udf #0
    .seh_endproc

    .p2align 2
    .def wmp_test_after_last_instruction; .scl 3; .type 32; .endef
    .seh_proc wmp_test_after_last_instruction
wmp_test_after_last_instruction:
    stp x29, x30, [sp, #-64]!
    .seh_save_fplr_x 64
    .seh_endprologue
    brk #0xf000
    .seh_endproc
)");

namespace {

volatile int sink = 0;

using fault_helpers::CountedOnDestruction;

__attribute__((noinline)) int LeafCallerCounted(const volatile int* at, volatile int* destroyed) {
    const CountedOnDestruction inCallingFrame(destroyed);
    return wmp_test_read_in_leaf(at) + 1;
}

__attribute__((noinline)) int LastInstructionCallerCounted(volatile int* destroyed) {
    const CountedOnDestruction inCallingFrame(destroyed);
    return wmp_test_last_instruction_faults(nullptr) + 1;
}

TEST(FaultOnTranslatedThread, InALeafUnwindsByTheLinkRegister) {
    const fault_helpers::UnreadablePage page;
    ASSERT_NE(page.address(), nullptr);
    ExpectCaughtWithTheCallersObjectDestroyed<faults::access_violation>(
        [&](volatile int* destroyed) { sink = LeafCallerCounted(page.As<int>(), destroyed); });
}

TEST(FaultOnTranslatedThread, AtAFunctionsLastInstructionUnwindsTheCallers) {
    ExpectCaughtWithTheCallersObjectDestroyed<faults::structured_exception>(
        [](volatile int* destroyed) { sink = LastInstructionCallerCounted(destroyed); });
}

// Clang lists only a function's calls in its table of exception regions, and the C++ run-time
// ends the process for a frame at an address the table does not list: a fault between two calls
// goes on to the callers instead, whose objects are destroyed, and to the handler.
__attribute__((noinline)) int FaultBetweenCalls(const volatile int* at, volatile int* destroyed,
                                                void (*const volatile call)(volatile int*)) {
    const CountedOnDestruction inFaultingFrame(destroyed);
    call(&sink);
    const int read = *at;
    call(&sink);
    return read;
}

void Touch(volatile int* at) { *at = *at + 1; }

__attribute__((noinline)) int FaultBetweenCallsCounted(const volatile int* at,
                                                       volatile int* destroyed) {
    const CountedOnDestruction inCallingFrame(destroyed);
    return FaultBetweenCalls(at, destroyed, Touch) + 1;
}

TEST(FaultOnTranslatedThread, BetweenTwoCallsGoesOnToTheCallers) {
    const fault_helpers::UnreadablePage page;
    ASSERT_NE(page.address(), nullptr);
    // The faulting frame's own object stays: its table has no region for the read.
    ExpectCaughtWithTheCallersObjectDestroyed<faults::access_violation>(
        [&](volatile int* destroyed) {
            sink = FaultBetweenCallsCounted(page.As<int>(), destroyed);
        });
}

}  // namespace
