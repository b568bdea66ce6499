// The WebAssembly trap: there is none to install. A fault of the module (an access outside its
// memory, an unreachable instruction, an integer division by zero) is a trap of the virtual
// machine, which ends the whole call into the module with no handler of ours run and no frame
// unwound; the page that made the call catches it and starts a new instance of the module.
// Nothing here can see a fault, so no fault is ever the plug-in's to throw.
#include "faults/fault_trap.h"

namespace faults {

void TakeBackThreadRegisters() noexcept {}

void InstallFaultTrap() {}

void RemoveFaultTrap() {}

bool InOwnModule(const void*) noexcept { return false; }

}  // namespace faults
