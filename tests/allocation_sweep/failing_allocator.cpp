/*
 * Replaces the global operator new and delete with versions that run on malloc and free, count
 * live blocks and can refuse a chosen allocation. FailAllocation arms the seam; every operator new
 * asks ShouldFail, which counts down and decides, and a refusal becomes std::bad_alloc or null
 * according to the form called. The state is a set of relaxed atomics shared by all threads. Plain
 * and aligned blocks are laid out differently, so each must go back through its own kind of
 * delete.
 */
#include "allocation_sweep/failing_allocator.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace allocation_seam {

namespace {

// Constant-initialised, like the atomics below, so they are ready when static initialisers
// elsewhere call operator new.
std::atomic<bool> armed{false};
std::atomic<long> countdown{0};
std::atomic<bool> failAfter{false};
std::atomic<bool> injected{false};
std::atomic<long> alive{0};
std::atomic<InjectionObserver> observer{nullptr};

bool ShouldFail() {
    if (!armed.load(std::memory_order_relaxed)) return false;
    // fetch_sub gives the old value, so left is what remains after this allocation: with n = 3,
    // three calls see 2, 1 and 0, and the third fails. The step is atomic, so only one thread sees
    // 0.
    const long left = countdown.fetch_sub(1, std::memory_order_relaxed) - 1;
    if (left > 0) return false;
    // Later failures neither set injected nor call the observer again.
    if (left < 0) return failAfter.load(std::memory_order_relaxed);
    injected.store(true, std::memory_order_relaxed);
    if (const InjectionObserver notify = observer.load(std::memory_order_relaxed)) notify();
    return true;
}

// A zero-byte request still yields a distinct pointer, as operator new must.
void* Allocate(std::size_t size, bool nothrow) {
    void* block = ShouldFail() ? nullptr : std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        if (nothrow) return nullptr;
        throw std::bad_alloc();
    }
    alive.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void Free(void* block) {
    // Deleting null is legal and was never counted, so it must not lower the tally.
    if (block == nullptr) return;
    alive.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

// Over-aligned blocks keep the address malloc gave just below the block handed out: the same on
// every platform, without the C libraries' differing aligned allocators.
void* AllocateAligned(std::size_t size, std::align_val_t alignment, bool nothrow) {
    const auto align = static_cast<std::size_t>(alignment);
    // Room for the pointer slot and for the up to align - 1 bytes skipped by rounding up.
    void* raw = ShouldFail() ? nullptr : std::malloc(size + align + sizeof(void*));
    if (raw == nullptr) {
        if (nothrow) return nullptr;
        throw std::bad_alloc();
    }
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    // Rounds up to a multiple of align; the mask needs a power of two. With 8-byte pointers, raw
    // 0x1010 and align 64, first is 0x1018, aligned is 0x1040 and raw is kept at 0x1038.
    const std::uintptr_t aligned = (first + align - 1) & ~(std::uintptr_t{align} - 1);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    alive.fetch_add(1, std::memory_order_relaxed);
    return reinterpret_cast<void*>(aligned);
}

void FreeAligned(void* block) {
    if (block == nullptr) return;
    alive.fetch_sub(1, std::memory_order_relaxed);
    std::free(static_cast<void**>(block)[-1]);
}

}  // namespace

void FailAllocation(long n, Failing failing) {
    // Disarmed while the other values change, and armed last.
    armed.store(false, std::memory_order_relaxed);
    injected.store(false, std::memory_order_relaxed);
    failAfter.store(failing == Failing::ThatOneAndAllAfter, std::memory_order_relaxed);
    countdown.store(n, std::memory_order_relaxed);
    armed.store(true, std::memory_order_relaxed);
}

// Leaves injected as it is, so a test can stop first and ask Injected afterwards.
void StopFailing() { armed.store(false, std::memory_order_relaxed); }

bool Injected() { return injected.load(std::memory_order_relaxed); }

long Alive() { return alive.load(std::memory_order_relaxed); }

void ObserveInjections(InjectionObserver notify) {
    observer.store(notify, std::memory_order_relaxed);
}

}  // namespace allocation_seam

using allocation_seam::Allocate;
using allocation_seam::AllocateAligned;
using allocation_seam::Free;
using allocation_seam::FreeAligned;

void* operator new(std::size_t size) { return Allocate(size, false); }
void* operator new[](std::size_t size) { return Allocate(size, false); }
// An exception leaving a noexcept function ends the program, so the nothrow forms ask for null
// instead.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, true);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment, false);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment, false);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment, true);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment, true);
}

void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
// The aligned forms must reach FreeAligned: free needs the stored malloc address, not the block's
// own.
void operator delete(void* block, std::align_val_t) noexcept { FreeAligned(block); }
void operator delete[](void* block, std::align_val_t) noexcept { FreeAligned(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    FreeAligned(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    FreeAligned(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { FreeAligned(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { FreeAligned(block); }
