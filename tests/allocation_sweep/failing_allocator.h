// The allocation seam of the allocation sweep: this program replaces every form of the global
// operator new and delete, so that a test can make one chosen allocation fail (or that one and
// every later one, as when memory stays exhausted) and can count the allocations still alive.
// Everything linked into the program allocates through it: the plug-in's code, the C++ run-time
// library and, on Linux, the Windows layer. The real GDI under Wine allocates elsewhere.
#pragma once

namespace allocation_seam {

enum class Failing { OnlyThatOne, ThatOneAndAllAfter };

// Counting from the next allocation, the `n`-th (n >= 1) fails as allocations fail when memory is
// exhausted: operator new throws std::bad_alloc, its nothrow forms return null.
void FailAllocation(long n, Failing failing);
// No allocation fails from now on.
void StopFailing();
// Whether a failure was injected since the last FailAllocation.
bool Injected();
// Allocations made and not yet freed, in the whole program.
long Alive();

// Called at the moment a failure is injected, before it is reported to the allocating code. It
// must not allocate. Null: nothing is called.
using InjectionObserver = void (*)();
void ObserveInjections(InjectionObserver observer);

}  // namespace allocation_seam
