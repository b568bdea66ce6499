#include "bench/memory_counter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench {
namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

// Each block carries its size (and, for over-aligned blocks, the start of the real allocation)
// in a header just before the address handed out.
struct Header {
    std::size_t size;
    void* base;
};
constexpr std::size_t kHeaderSpace = alignof(std::max_align_t) > sizeof(Header)
                                         ? alignof(std::max_align_t)
                                         : (sizeof(Header) + alignof(std::max_align_t) - 1) /
                                               alignof(std::max_align_t) *
                                               alignof(std::max_align_t);

void Count(std::size_t size) {
    const std::size_t now = live.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t high = peak.load(std::memory_order_relaxed);
    while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
}

void* Allocate(std::size_t size, std::size_t alignment) {
    if (alignment < alignof(std::max_align_t)) alignment = alignof(std::max_align_t);
    const std::size_t space = kHeaderSpace > alignment ? kHeaderSpace : alignment;
    void* base = std::malloc(size + space + alignment);
    if (base == nullptr) return nullptr;
    std::uintptr_t user = reinterpret_cast<std::uintptr_t>(base) + space;
    user = (user + alignment - 1) / alignment * alignment;
    Header* header = reinterpret_cast<Header*>(user) - 1;
    const bool counted = counting.load(std::memory_order_relaxed);
    header->size = counted ? size : 0;
    header->base = base;
    if (counted) Count(size);
    return reinterpret_cast<void*>(user);
}

void Release(void* pointer) {
    if (pointer == nullptr) return;
    Header* header = static_cast<Header*>(pointer) - 1;
    if (header->size != 0) live.fetch_sub(header->size, std::memory_order_relaxed);
    std::free(header->base);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
    void* pointer = Allocate(size, alignment);
    if (pointer == nullptr) throw std::bad_alloc();
    return pointer;
}

}  // namespace

void CountHeap(bool on) { counting.store(on); }
std::size_t LiveBytes() { return live.load(); }
std::size_t PeakBytes() { return peak.load(); }
void ResetPeak() { peak.store(live.load()); }

}  // namespace bench

void* operator new(std::size_t size) { return bench::AllocateOrThrow(size, 0); }
void* operator new[](std::size_t size) { return bench::AllocateOrThrow(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return bench::Allocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return bench::Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return bench::AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return bench::AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return bench::Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return bench::Allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* pointer) noexcept { bench::Release(pointer); }
void operator delete[](void* pointer) noexcept { bench::Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { bench::Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { bench::Release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { bench::Release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { bench::Release(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { bench::Release(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { bench::Release(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
    bench::Release(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
    bench::Release(pointer);
}
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    bench::Release(pointer);
}
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    bench::Release(pointer);
}
