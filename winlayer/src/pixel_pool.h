// Where large pixel blocks come from: a few blocks of freed bitmaps are kept and handed to the
// next bitmap of about their size. A big picture is decoded on every paint, and a fresh block of
// tens of megabytes costs the kernel a page fault for every 4 KiB of it the first time it is
// written, more than the decoding itself. Smaller blocks go straight to the heap, which reuses
// them by itself.
//
// Header-only because the reader's sources are also built on their own (the fuzzer, the reader's
// benchmark): each program or library that builds them has its own pool, which only ever sees
// the blocks that its own code makes and frees.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

#if defined(__has_include)
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define WINLAYER_MEMCHECK_HINTS 1
#endif
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace winlayer {
namespace pixel_pool {

// Blocks from this size on are kept; the heap keeps smaller ones warm itself.
constexpr std::size_t kKeptFromBytes = std::size_t{1} << 20;
// At most this much is kept (a 4000 x 3000 picture is 46 MiB), in at most kSlots blocks (room for
// the pictures of several threads that paint at once), and a kept block unused for kIdle goes
// back to the system at the layer's next making or destroying of any object (ReleaseIdle): within
// a repaint or two, whatever the repaints allocate. The layer starts no thread or timer of its
// own to do it sooner.
constexpr std::size_t kMaxKeptBytes = std::size_t{128} << 20;
constexpr int kSlots = 16;
constexpr std::chrono::seconds kIdle{2};
// A block is reused for a request from half its size less on: a slightly smaller picture reuses
// the previous one's block, a much smaller one does not pin a large block.
inline bool Fits(std::size_t capacity, std::size_t bytes) {
    return capacity >= bytes && capacity - bytes <= bytes / 2;
}

// A kept block's header: its usable size, so that a block handed to a smaller request is still
// known whole when it is freed. The pixels start one cache line after the header's start.
struct Header {
    std::size_t capacity;
};
constexpr std::size_t kHeaderBytes = 64;
static_assert(sizeof(Header) <= kHeaderBytes, "the header fits before the pixels");

// What the memory checkers should believe of a block: a handed-out block holds nothing written
// (so a pixel read before it is written is still reported), a kept one may not be touched.
inline void MarkHandedOut(void* data, std::size_t bytes) {
    ASAN_UNPOISON_MEMORY_REGION(data, bytes);
#ifdef WINLAYER_MEMCHECK_HINTS
    VALGRIND_MAKE_MEM_UNDEFINED(data, bytes);
#endif
    (void)data;
    (void)bytes;
}
inline void MarkKept(void* data, std::size_t bytes) {
#ifdef WINLAYER_MEMCHECK_HINTS
    VALGRIND_MAKE_MEM_NOACCESS(data, bytes);
#endif
    ASAN_POISON_MEMORY_REGION(data, bytes);
    (void)data;
    (void)bytes;
}

inline void* DataOf(void* block) { return static_cast<unsigned char*>(block) + kHeaderBytes; }
inline void* BlockOf(void* data) { return static_cast<unsigned char*>(data) - kHeaderBytes; }

inline void ReleaseBlock(void* block, std::size_t capacity) {
    MarkHandedOut(DataOf(block), capacity);
    ::operator delete(block);
}

class Pool {
  public:
    // A block of at least `bytes` (from kKeptFromBytes on), its contents unspecified.
    void* Take(std::size_t bytes) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            Slot* best = BestFit(bytes, std::this_thread::get_id());
            void* reused = nullptr;
            if (best != nullptr) {
                // However long it was kept: the memory was held anyway, and reusing it is free.
                reused = best->block;
                kept_ -= best->capacity;
                *best = Slot();
                ++reused_;
            }
            ReleaseIdle(Now());
            if (reused != nullptr) {
                MarkHandedOut(DataOf(reused), bytes);
                return DataOf(reused);
            }
        }
        if (bytes > SIZE_MAX - kHeaderBytes) throw std::bad_alloc();
        void* block = ::operator new(kHeaderBytes + bytes);
        static_cast<Header*>(block)->capacity = bytes;
        return DataOf(block);
    }

    // Takes back a block from Take: kept while there is room, else returned to the system.
    void Give(void* data) noexcept {
        void* block = BlockOf(data);
        const std::size_t capacity = static_cast<Header*>(block)->capacity;
        if (capacity > kMaxKeptBytes) {
            ::operator delete(block);
            return;
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        const Clock::time_point now = Now();
        ReleaseIdle(now);
        // Room is made by releasing the blocks kept longest.
        while (kept_ + capacity > kMaxKeptBytes || FreeSlot() == nullptr) ReleaseOldest();
        MarkKept(data, capacity);
        *FreeSlot() = Slot{block, capacity, now, std::this_thread::get_id()};
        kept_ += capacity;
    }

    // Returns to the system the blocks kept unused for kIdle.
    void ReleaseIdleBlocks() {
        const std::lock_guard<std::mutex> lock(mutex_);
        ReleaseIdle(Now());
    }

    long Reused() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return reused_;
    }
    std::size_t KeptBytes() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return kept_;
    }
    // For tests: the pool's clock runs `seconds` further ahead from now on.
    void PassTime(int seconds) {
        const std::lock_guard<std::mutex> lock(mutex_);
        offset_ += std::chrono::seconds(seconds);
    }

  private:
    using Clock = std::chrono::steady_clock;
    struct Slot {
        void* block = nullptr;
        std::size_t capacity = 0;
        Clock::time_point keptSince;
        std::thread::id giver;  // the thread that gave it back
    };

    Clock::time_point Now() const { return Clock::now() + offset_; }

    // The kept block for a request of `bytes` from thread `taker`: one that this thread gave
    // back, if any fits, else any; the smallest that fits among those. Threads that paint side by
    // side each find their own last picture's block, whose pages are still in their core's caches
    // and mapped: handed to another thread instead, the same block is slower to write than a
    // fresh one.
    Slot* BestFit(std::size_t bytes, std::thread::id taker) {
        Slot* best = nullptr;
        for (Slot& slot : slots_) {
            if (slot.block == nullptr || !Fits(slot.capacity, bytes)) continue;
            if (best == nullptr) {
                best = &slot;
                continue;
            }
            const bool own = slot.giver == taker;
            const bool bestOwn = best->giver == taker;
            if (own != bestOwn ? own : slot.capacity < best->capacity) best = &slot;
        }
        return best;
    }

    Slot* FreeSlot() {
        for (Slot& slot : slots_) {
            if (slot.block == nullptr) return &slot;
        }
        return nullptr;
    }
    void Release(Slot& slot) {
        ReleaseBlock(slot.block, slot.capacity);
        kept_ -= slot.capacity;
        slot = Slot();
    }
    void ReleaseOldest() {
        Slot* oldest = nullptr;
        for (Slot& slot : slots_) {
            if (slot.block != nullptr &&
                (oldest == nullptr || slot.keptSince < oldest->keptSince)) {
                oldest = &slot;
            }
        }
        if (oldest != nullptr) Release(*oldest);
    }
    void ReleaseIdle(Clock::time_point now) {
        for (Slot& slot : slots_) {
            if (slot.block != nullptr && now - slot.keptSince >= kIdle) Release(slot);
        }
    }

    std::mutex mutex_;
    Slot slots_[kSlots];
    std::size_t kept_ = 0;
    long reused_ = 0;
    Clock::duration offset_{0};
};

// The pool of this program or library. Never destroyed: a bitmap freed during the process's exit
// (a static cache's pixels, say) still finds it.
inline Pool& ThePool() {
    static Pool* const pool = new Pool;
    return *pool;
}

// Pixel memory for `bytes` bytes and its release; the same size is passed to both.
inline void* Allocate(std::size_t bytes) {
    if (bytes < kKeptFromBytes) return ::operator new(bytes);
    return ThePool().Take(bytes);
}
inline void ReleaseIdle() { ThePool().ReleaseIdleBlocks(); }
inline void Free(void* data, std::size_t bytes) noexcept {
    if (bytes < kKeptFromBytes) {
        ::operator delete(data);
        return;
    }
    ThePool().Give(data);
}

}  // namespace pixel_pool
}  // namespace winlayer
