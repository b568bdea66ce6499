// A fault of our own code on Windows, where the thread is sent to the thrower as if the faulting
// instruction had called it, one byte into that instruction: the unwinder's view of the faulting
// frame must still be the frame's own, whatever the instruction's further bytes look like.
#include <gtest/gtest.h>

#include "faults/entry_scope.h"
#include "faults/structured_exception.h"
#include "support/fault_helpers.h"
#include "support/caller_unwinding.h"
#include "support/fault_trap_scope.h"

namespace {

volatile int sink = 0;

using fault_helpers::CountedOnDestruction;

// Reads the int at `at` with "mov -0x3d(%eax or %rax), %ebx", encoded 8b 58 c3: from its second
// byte on, the instruction reads as "pop; ret", the shape of a function's epilogue, which an
// unwinder that checks for epilogues at the address it is given could take for one. The frame
// has a stack of its own and saves a register, so that such a misreading would lose the caller.
__attribute__((noinline)) int ReadBeforeBytesLikeAnEpilogue(const volatile int* at) {
    volatile char frame[64];
    frame[0] = 1;
    int value;
    asm volatile(".byte 0x8b, 0x58, 0xc3"
                 : "=b"(value)
                 : "a"(reinterpret_cast<const volatile char*>(at) + 0x3d)
                 : "memory");
    return value + frame[0];
}

__attribute__((noinline)) int CallerCounted(const volatile int* at, volatile int* destroyed) {
    const CountedOnDestruction inCallingFrame(destroyed);
    return ReadBeforeBytesLikeAnEpilogue(at) + 1;
}

TEST(FaultOnTranslatedThread, BeforeBytesThatReadAsAnEpilogueUnwindsTheCallers) {
    const fault_helpers::UnreadablePage page;
    ASSERT_NE(page.address(), nullptr);
    ExpectCaughtWithTheCallersObjectDestroyed<faults::access_violation>(
        [&](volatile int* destroyed) { sink = CallerCounted(page.As<int>(), destroyed); });
}

}  // namespace
