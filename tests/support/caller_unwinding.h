// The check the processors' own fault tests share: a fault raised under a calling frame that holds
// one counted object is caught as `Caught`, with that object destroyed, twice in a row (the second
// round after the trap has already run once on the thread).
#pragma once

#include <gtest/gtest.h>

#include "faults/entry_scope.h"
#include "support/fault_trap_scope.h"

// `call(destroyed)` calls the faulting function from a frame that holds one object counted in
// `destroyed`.
template <typename Caught, typename Call>
void ExpectCaughtWithTheCallersObjectDestroyed(Call call) {
    const FaultTrapScope trap;
    const faults::EntryScope inside;
    for (int round = 0; round < 2; ++round) {
        volatile int destroyed = 0;
        bool caught = false;
        try {
            call(&destroyed);
            ADD_FAILURE() << "no exception, round " << round;
        } catch (const Caught&) {
            caught = true;
        }
        EXPECT_TRUE(caught) << "round " << round;
        EXPECT_EQ(destroyed, 1) << "the calling frame's object, round " << round;
    }
}
