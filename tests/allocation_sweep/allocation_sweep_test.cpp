// Every allocation of a host's whole session made to fail in turn: the object's creation, a
// paint of a single picture, a tiled paint and the release, swept from the first allocation on
// until a run needs no failure at all. For every failure point: no crash, no allocation and no
// GDI object left over once the object is released, a result the failure allows, a canvas that a
// failed request did not touch, and an object whose next requests paint exactly what a fresh
// object paints.
#include <gtest/gtest.h>

#include <iostream>
#include <new>
#include <string>

#include "allocation_sweep/failing_allocator.h"
#include "allocation_sweep/process_tally.h"
#include "allocation_sweep/sweep_fixture.h"
#include "watermark_preview_plugin.h"

namespace {

using allocation_seam::Failing;
using sweep::HoldsOnlyMarker;
using sweep::PixelsOf;

void* volatile keptBlock = nullptr;  // keeps the compiler from dropping the seam's test blocks

TEST(AllocationSeam, FailsTheChosenAllocationOnlyOrFromItOnAndCountsLiveBlocks) {
    if (!sweep::SeamTakesEffect()) GTEST_SKIP() << "this program's operator new is not in use";
    const long before = allocation_seam::Alive();
    allocation_seam::FailAllocation(2, Failing::OnlyThatOne);
    void* const first = ::operator new(8, std::nothrow);
    void* const second = ::operator new[](8, std::nothrow);
    void* const third = ::operator new (8, std::align_val_t{64}, std::nothrow);
    allocation_seam::StopFailing();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr) << "the second allocation fails";
    ASSERT_NE(third, nullptr) << "and only that one";
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(third) % 64, 0u);
    EXPECT_TRUE(allocation_seam::Injected());
    EXPECT_EQ(allocation_seam::Alive(), before + 2);
    ::operator delete(first);
    ::operator delete (third, std::align_val_t{64});
    EXPECT_EQ(allocation_seam::Alive(), before);

    allocation_seam::FailAllocation(1, Failing::ThatOneAndAllAfter);
    int thrown = 0;
    for (int i = 0; i < 3; ++i) {
        try {
            keptBlock = ::operator new(8);
        } catch (const std::bad_alloc&) {
            ++thrown;
        }
    }
    allocation_seam::StopFailing();
    EXPECT_EQ(thrown, 3) << "memory stays exhausted";
    keptBlock = ::operator new(8);
    ::operator delete(keptBlock);
    EXPECT_EQ(allocation_seam::Alive(), before);

    allocation_seam::FailAllocation(5, Failing::OnlyThatOne);
    keptBlock = ::operator new(8);
    allocation_seam::StopFailing();
    ::operator delete(keptBlock);
    EXPECT_FALSE(allocation_seam::Injected()) << "stopped before the fifth";
}

// What one run of the session showed, gathered before any check: a failing check allocates.
struct SessionRun {
    bool injected = false;
    bool created = false;
    int single = -1;
    int tiled = -1;
    bool singleUntouched = false;
    bool tiledUntouched = false;
    bool singleAsReference = false;
    bool tiledAsReference = false;
    int laterSingle = -1;
    int laterTiled = -1;
    bool laterSingleAsReference = false;
    bool laterTiledAsReference = false;
    long allocationsBefore = 0;
    long allocationsAfter = 0;
    process_tally::GdiObjects gdiBefore;
    process_tally::GdiObjects gdiAfter;
};

// How the failures ended, for the summary line.
struct Tally {
    long runs = 0;
    long createFailed = 0;
    long failedRequests = 0;   // result 0
    long degradedPaints = 0;   // result 1, pixels not those of a fresh object
    long untouchedPaints = 0;  // result 1, nothing reached the canvas
};

class AllocationSweep : public sweep::SweepTest {
  protected:
    SessionRun RunSession(long n, Failing failing) {
        SessionRun run;
        run.allocationsBefore = process_tally::SettledAllocations();
        run.gdiBefore = process_tally::CountGdiObjects();
        singleCanvas_->Fill(sweep::kMarker);
        tiledCanvas_->Fill(sweep::kMarker);

        allocation_seam::FailAllocation(n, failing);
        void* const object = PVW_CreateObject();
        if (object != nullptr) {
            run.single = PVW_PaintImage(object, single_.list.head(), singleCanvas_->dc());
            run.tiled = PVW_PaintImage(object, tiled_.list.head(), tiledCanvas_->dc());
        }
        allocation_seam::StopFailing();
        run.injected = allocation_seam::Injected();
        run.created = object != nullptr;
        run.singleUntouched = HoldsOnlyMarker(*singleCanvas_);
        run.tiledUntouched = HoldsOnlyMarker(*tiledCanvas_);
        run.singleAsReference = PixelsOf(*singleCanvas_) == singleReference_;
        run.tiledAsReference = PixelsOf(*tiledCanvas_) == tiledReference_;

        if (object != nullptr) {
            singleCanvas_->Fill(sweep::kMarker);
            tiledCanvas_->Fill(sweep::kMarker);
            run.laterSingle = PVW_PaintImage(object, single_.list.head(), singleCanvas_->dc());
            run.laterTiled = PVW_PaintImage(object, tiled_.list.head(), tiledCanvas_->dc());
            run.laterSingleAsReference = PixelsOf(*singleCanvas_) == singleReference_;
            run.laterTiledAsReference = PixelsOf(*tiledCanvas_) == tiledReference_;
            // Releasing must need no memory: it runs with every allocation failing.
            allocation_seam::FailAllocation(1, Failing::ThatOneAndAllAfter);
            PVW_ReleaseObject(object);
            allocation_seam::StopFailing();
        }
        run.allocationsAfter = process_tally::SettledAllocations();
        run.gdiAfter = process_tally::CountGdiObjects();
        return run;
    }

    void CheckRequest(const char* name, int result, bool untouched, bool asReference,
                      Tally& tally) {
        EXPECT_TRUE(result == 0 || result == 1) << name << ": result " << result;
        if (result == 0) {
            ++tally.failedRequests;
            EXPECT_TRUE(untouched) << name << ": a failed request must not reach the canvas";
        } else if (untouched) {
            ++tally.untouchedPaints;
        } else if (!asReference) {
            ++tally.degradedPaints;
        }
    }

    void Check(const SessionRun& run, bool gdiCountable, Tally& tally) {
        ++tally.runs;
        if (!run.created) {
            ++tally.createFailed;
            EXPECT_TRUE(run.injected) << "PVW_CreateObject gives null only for want of memory";
        } else {
            CheckRequest("single picture", run.single, run.singleUntouched, run.singleAsReference,
                         tally);
            CheckRequest("tiled", run.tiled, run.tiledUntouched, run.tiledAsReference, tally);
            EXPECT_EQ(run.laterSingle, 1) << "the next single-picture request";
            EXPECT_TRUE(run.laterSingleAsReference)
                << "the next single-picture request paints what a fresh object paints";
            EXPECT_EQ(run.laterTiled, 1) << "the next tiled request";
            EXPECT_TRUE(run.laterTiledAsReference)
                << "the next tiled request paints what a fresh object paints";
        }
        EXPECT_EQ(run.allocationsAfter, run.allocationsBefore)
            << "allocations alive before the session and after its release";
        if (gdiCountable) {
            EXPECT_EQ(run.gdiAfter, run.gdiBefore)
                << "GDI objects before: " << process_tally::Describe(run.gdiBefore)
                << "; after: " << process_tally::Describe(run.gdiAfter);
        }
    }

    void Sweep(Failing failing) {
        std::string why;
        const bool gdiCountable = process_tally::GdiObjectsCountable(&why);
        if (!gdiCountable) std::cout << "GDI objects not checked: " << why << '\n';
        Tally tally;
        long n = 1;
        for (; n <= sweep::kMostAllocations; ++n) {
            const SessionRun run = RunSession(n, failing);
            {
                SCOPED_TRACE(testing::Message() << "allocation " << n << " failed");
                Check(run, gdiCountable, tally);
            }
            if (HasFailure()) return;  // the first failure point that goes wrong says enough
            if (!run.injected) {
                EXPECT_TRUE(run.created && run.single == 1 && run.tiled == 1 &&
                            run.singleAsReference && run.tiledAsReference)
                    << "without a failure the session paints what a fresh object paints";
                break;
            }
        }
        ASSERT_LE(n, sweep::kMostAllocations) << "no run went without a failure";
        std::cout << "session of " << n - 1 << " allocations: " << tally.createFailed
                  << " creations failed, " << tally.failedRequests << " requests gave 0, "
                  << tally.untouchedPaints << " gave 1 with nothing painted, "
                  << tally.degradedPaints << " gave 1 with another preview\n";
    }
};

TEST_F(AllocationSweep, EveryFailurePointEndsCleanly) { Sweep(Failing::OnlyThatOne); }

TEST_F(AllocationSweep, MemoryExhaustedFromEveryPointOnEndsCleanly) {
    Sweep(Failing::ThatOneAndAllAfter);
}

}  // namespace
