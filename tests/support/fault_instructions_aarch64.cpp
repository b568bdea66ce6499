// The faults of fault_helpers.h that take an instruction of the processor's own. An ARM64 division
// by zero gives 0 and the compiler's trap is a breakpoint: the division checks its divisor and
// raises the integer division fault with the breakpoint Windows on ARM gives that code, as code of
// the system's compiler does, and the illegal instruction is the architecture's undefined one.
// Both are functions with unwind information of their own, which the unwinder leaves by the link
// register.
#include "support/fault_helpers.h"

extern "C" {
int wmp_test_divide_ints(int dividend, int divisor);
void wmp_test_execute_undefined();
}

asm(R"(
    .text
    .p2align 2
    .def wmp_test_divide_ints; .scl 2; .type 32; .endef
    .seh_proc wmp_test_divide_ints
wmp_test_divide_ints:
    .seh_endprologue
    cbz w1, 1f
    sdiv w0, w0, w1
    ret
1:
    brk #0xf004
    ret
    .seh_endproc

    .p2align 2
    .def wmp_test_execute_undefined; .scl 2; .type 32; .endef
    .seh_proc wmp_test_execute_undefined
wmp_test_execute_undefined:
    .seh_endprologue
    udf #0
    ret
    .seh_endproc
)");

namespace fault_helpers {

const bool kEveryInstructionUnwinds = false;

int DivideInts(int dividend, int divisor) { return wmp_test_divide_ints(dividend, divisor); }

void ExecuteIllegalInstruction() { wmp_test_execute_undefined(); }

}  // namespace fault_helpers
