// The platform half of fault containment: one module per target behind this interface. The trap
// takes a processor fault only when it is raised at an instruction of the module that holds this
// code and the thread is inside one of the plug-in's exported functions; it then makes the fault a
// C++ exception thrown from the faulting instruction. Every other fault is left to the host.
#pragma once

#include "platform/win32.h"

namespace faults {

// Whether the calling thread is inside one of the plug-in's exported functions (see EntryScope).
bool InsideExportedFunction() noexcept;

// Puts back what the system keeps in the calling thread's registers for it, where code the host
// ran before calling us may have left something else there: on ARM64 the platform register (x18,
// the thread's TEB, through which thread-local storage is reached), which Windows never changes
// but an arm64 Wine built as ELF modules leaves changed after some of its functions. First thing
// in every exported function, before any thread-local storage is touched.
void TakeBackThreadRegisters() noexcept;

// Puts the trap in place for the whole process; calls nest, and the trap stays until the last
// RemoveFaultTrap. The loader entry point calls these; tests that drive the plug-in's code
// directly call them themselves. Not for concurrent use: the loader serialises its calls.
void InstallFaultTrap();
void RemoveFaultTrap();

// Whether the address lies in the code of the module that holds the trap.
bool InOwnModule(const void* address) noexcept;

// Whether the record is of a fault that the processor raised at an instruction and that can be
// unwound from: not a stack overflow (no stack is left to unwind on), not a non-continuable
// exception, and not a software exception of another run-time (the customer range).
bool IsProcessorFault(const EXCEPTION_RECORD& record);

// Throws for a fault that the trap took, on the faulting thread: whatever the thread's translator
// throws, or, on a thread without one, an object of a type outside the std::exception tree, so
// that only catch-all handlers see it. `info` and its record must outlive the throw's start.
[[noreturn]] void ThrowFault(EXCEPTION_POINTERS* info);

}  // namespace faults
