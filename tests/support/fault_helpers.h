// Ways for tests to raise processor faults, and the platform pieces around them. The raising
// helpers are small, never inlined and not instrumented for undefined behaviour: the fault must
// happen at a real instruction of the test program, in a frame the test controls.
#pragma once

#include <cstddef>
#include <string>

class PluginLibrary;

namespace fault_helpers {

// One page that can be neither read nor written, at a non-null address; released on destruction.
class UnreadablePage {
  public:
    UnreadablePage();
    ~UnreadablePage();
    UnreadablePage(const UnreadablePage&) = delete;
    UnreadablePage& operator=(const UnreadablePage&) = delete;
    void* address() const { return address_; }
    template <typename T>
    T* As() const {
        return static_cast<T*>(address_);
    }

  private:
    void* address_;
};

// One page that can be read and written but not executed, at a non-null address, filled with
// `fill`; released on destruction. What a freed or corrupt object's table may point at.
class DataPage {
  public:
    explicit DataPage(unsigned char fill);
    ~DataPage();
    DataPage(const DataPage&) = delete;
    DataPage& operator=(const DataPage&) = delete;
    void* address() const { return address_; }

  private:
    void* address_;
};

// Reads or writes one int at `at`.
int ReadInt(const volatile int* at);
void WriteInt(volatile int* at, int value);
// `dividend / divisor` as an integer division of the processor, even for a zero divisor.
int DivideInts(int dividend, int divisor);
// A zero the compiler cannot see through.
int OpaqueZero();
// Executes an illegal instruction. Its frame has nothing to destroy: the compiler does not treat
// the instruction as one that may throw, so it would not run destructors of this frame.
void ExecuteIllegalInstruction();
// Whether the compiler describes every instruction that may fault in a function's exception
// tables (GCC's non-call exceptions, the x86 family's builds), so that a fault destroys the objects
// of every frame it leaves, its own included. Clang (the ARM64 build) lists a function's calls
// alone: a frame is unwound with its handlers only where it called something that may throw.
extern const bool kEveryInstructionUnwinds;
// Copies `size` bytes with the C run-time library: a fault inside it is a fault of that library's
// code, not of the test program's.
void CopyWithRuntime(void* to, const void* from, std::size_t size);

// Counts the objects destroyed on the way from a fault to its handler. The counter is volatile so
// that the faulting access cannot move across the construction.
class CountedOnDestruction {
  public:
    explicit CountedOnDestruction(volatile int* destroyed) : destroyed_(destroyed) {}
    ~CountedOnDestruction() { ++*destroyed_; }
    CountedOnDestruction(const CountedOnDestruction&) = delete;
    CountedOnDestruction& operator=(const CountedOnDestruction&) = delete;

  private:
    volatile int* destroyed_;
};

// The base address of the module that holds `address`.
void* ModuleOf(const void* address);
// Makes the process end with `exitCode` on a fault that nothing else handles, as a host's own
// last-chance handler would (a signal handler on Linux, an unhandled-exception filter on Windows).
void InstallHostLastChanceHandler(int exitCode);

}  // namespace fault_helpers

namespace fault_helpers {

// Where the built plug-in lies, for loading it as a host does.
std::string PluginPath();
// The built plug-in, loaded once and kept loaded for the rest of the program: its fault handlers
// may sit in a chain under handlers installed later, which must never call into an unloaded
// library. Throws when it cannot be loaded.
PluginLibrary& LoadedPlugin();
// Whether an exception thrown in the test program's code can travel through the loaded
// plug-in's frames. On Windows each module carries its own statically linked unwinder, which
// knows only that module's frames; on Linux one shared unwinder knows every loaded object.
extern const bool kExceptionsCrossModules;

}  // namespace fault_helpers
