// Readings of the Linux layer's object counters since a starting point, per kind of object.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "winlayer/testing.h"

namespace object_counts {

// The order here fixes each kind's slot in the arrays of Counts, and a kind needs an entry to have
// a starting value.
inline constexpr DWORD kKinds[] = {OBJ_BITMAP, OBJ_PEN, OBJ_BRUSH, OBJ_REGION, OBJ_MEMDC};

// Counter readings since construction, per kind.
class Counts {
  public:
    // Takes the starting values, so construct it before the code under test; objects made earlier
    // are then left out of Created.
    Counts() {
        for (std::size_t i = 0; i < kinds_; ++i) {
            created_[i] = WlObjectsCreated(kKinds[i]);
            destroyed_[i] = WlObjectsDestroyed(kKinds[i]);
        }
    }
    long Created(DWORD kind) const { return WlObjectsCreated(kind) - created_[Index(kind)]; }
    long Destroyed(DWORD kind) const { return WlObjectsDestroyed(kind) - destroyed_[Index(kind)]; }
    // Three created and one destroyed since the start gives 2. The result is negative when objects
    // older than the start are destroyed, which ExpectNothingAlive also reports as a failure.
    long Alive(DWORD kind) const { return Created(kind) - Destroyed(kind); }
    void ExpectNothingAlive() const {
        for (const DWORD kind : kKinds) EXPECT_EQ(Alive(kind), 0) << "object kind " << kind;
    }

  private:
    static constexpr std::size_t kinds_ = sizeof(kKinds) / sizeof(kKinds[0]);
    static std::size_t Index(DWORD kind) {
        for (std::size_t i = 0; i < kinds_; ++i) {
            if (kKinds[i] == kind) return i;
        }
        return 0;
    }
    std::array<long, kinds_> created_{};
    std::array<long, kinds_> destroyed_{};
};

}  // namespace object_counts
