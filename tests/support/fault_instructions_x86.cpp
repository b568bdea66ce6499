// The faults of fault_helpers.h that take an instruction of the processor's own: on x86 a division
// by zero faults, and the compiler's trap is an undefined instruction.
#include "support/fault_helpers.h"

namespace fault_helpers {

const bool kEveryInstructionUnwinds = true;

__attribute__((noinline, no_sanitize("undefined"))) int DivideInts(int dividend, int divisor) {
    return dividend / divisor;
}

__attribute__((noinline)) void ExecuteIllegalInstruction() { __builtin_trap(); }

}  // namespace fault_helpers
