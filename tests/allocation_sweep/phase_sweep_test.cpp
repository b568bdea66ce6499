// Every allocation of one request made to fail in turn, with the object's operations telling
// where the failure fell, so that each outcome can be held against its rule: a failure while the
// host's list is gathered hands over the pairs gathered before it (or, with none, refuses the
// request and leaves the earlier settings); one in SetSettings gives 0 and leaves no settings;
// one while a setting is read ends the paint with 0; any other inside Paint is contained where it
// falls. Whatever the outcome, a failed request leaves the canvas untouched and the next request
// paints what a fresh object paints.
#include <gtest/gtest.h>

#include <utility>

#include "allocation_sweep/failing_allocator.h"
#include "allocation_sweep/process_tally.h"
#include "allocation_sweep/sweep_fixture.h"
#include "plugin/watermark_preview.h"
#include "watermark_preview_plugin.h"

namespace {

using allocation_seam::Failing;
using sweep::HoldsOnlyMarker;
using sweep::PixelsOf;

enum class Phase { Outside, Gathering, SetSettings, Paint, ReadingASetting };

Phase phase = Phase::Outside;
Phase phaseAtInjection = Phase::Outside;
// Runs inside operator new at the moment of failure, so it only copies one enum value and
// allocates nothing.
void NotePhase() { phaseAtInjection = phase; }

// Marks a phase for the length of a scope and then puts back the one before, also when an
// exception unwinds. Scopes nest: a setting read during Paint shows as ReadingASetting, and the
// phase is Paint again afterwards.
class InPhase {
  public:
    explicit InPhase(Phase now) : saved_(phase) { phase = now; }
    ~InPhase() { phase = saved_; }
    InPhase(const InPhase&) = delete;
    InPhase& operator=(const InPhase&) = delete;

  private:
    Phase saved_;
};

// Wraps the virtual steps of the real preview so that each sets its phase before the base class
// does the work. The calls are counted on entry, so a step that fails still counts as reached.
class PhasedPreview : public WatermarkPreview {
  public:
    void SetSettings(SettingsMap map) override {
        ++setSettingsCalls;
        const InPhase inPhase(Phase::SetSettings);
        WatermarkPreview::SetSettings(std::move(map));
    }
    void Paint(HDC hostDC) override {
        ++paintCalls;
        const InPhase inPhase(Phase::Paint);
        WatermarkPreview::Paint(hostDC);
    }
    WString GetSetting(const WString& key) override {
        // Still in force while the returned string is built, so a failed copy of the value counts
        // as reading a setting.
        const InPhase inPhase(Phase::ReadingASetting);
        return WatermarkPreview::GetSetting(key);
    }
    const SettingsMap& Settings() const { return settings; }
    int setSettingsCalls = 0;
    int paintCalls = 0;
};

const char* NameOf(Phase at) {
    switch (at) {
        case Phase::Gathering:
            return "gathering the host's list";
        case Phase::SetSettings:
            return "SetSettings";
        case Phase::Paint:
            return "Paint";
        case Phase::ReadingASetting:
            return "reading a setting";
        default:
            return "outside the request";
    }
}

class PhaseSweep : public sweep::SweepTest {
  protected:
    void SetUp() override {
        sweep::SweepTest::SetUp();
        // Installed after the base SetUp, whose own trial injection in SeamTakesEffect thus goes
        // unnoted.
        allocation_seam::ObserveInjections(&NotePhase);
    }
    void TearDown() override {
        allocation_seam::ObserveInjections(nullptr);
        sweep::SweepTest::TearDown();
    }

    // The settings that `settings` holds when it is the first `count` pairs of the request.
    static std::size_t GatheredCount(const sweep::Request& request, const SettingsMap& settings) {
        for (std::size_t count = 0; count <= request.pairs.size(); ++count) {
            if (request.FirstPairs(count) == settings) return count;
        }
        // No prefix matches: a count beyond the list, which the caller's range check rejects.
        return request.pairs.size() + 1;
    }

    // Repeats the request with allocation 1, 2, 3 and so on failing, until a run ends before its
    // n-th allocation. If a request makes 40 allocations, runs 1 to 40 each lose one, and run 41
    // meets no failure, is held against the reference and ends the sweep. The first broken
    // expectation also ends it.
    void Sweep(const sweep::Request& request, Canvas& canvas, const sweep::Pixels& reference) {
        const SettingsMap earlier = {{WIDE("earlier"), WIDE("request")}};
        const SettingsList earlierList = {{WIDE("earlier"), WIDE("request")}};
        long n = 1;
        for (; n <= sweep::kMostAllocations && !HasFailure(); ++n) {
            // Read outside the inner block, so the preview, its settings and the trace message are
            // gone before the second reading.
            const long allocationsBefore = process_tally::SettledAllocations();
            bool injected = false;
            Phase at = Phase::Outside;
            {
                PhasedPreview preview;
                // Gives the object earlier settings, so that a refused request can be seen to keep
                // them. This paint raises the counters, hence the reset below.
                ASSERT_EQ(PVW_PaintImage(&preview, earlierList.head(), canvas.dc()), 1);
                preview.setSettingsCalls = preview.paintCalls = 0;
                canvas.Fill(sweep::kMarker);

                allocation_seam::FailAllocation(n, Failing::OnlyThatOne);
                // The base phase for the whole call: whatever the export allocates outside the
                // three overridden methods counts as gathering.
                phase = Phase::Gathering;
                const int result = PVW_PaintImage(&preview, request.list.head(), canvas.dc());
                phase = Phase::Outside;
                // Must come before the checks: when the request did not reach n, the countdown is
                // still running and would fail one of the test's own allocations.
                allocation_seam::StopFailing();
                injected = allocation_seam::Injected();
                // Without an injection this still holds an older run's phase, so injected is
                // tested first below.
                at = phaseAtInjection;

                SCOPED_TRACE(testing::Message() << request.name << ": allocation " << n
                                                << " failed while " << NameOf(at));
                const bool untouched = HoldsOnlyMarker(canvas);
                if (!injected) {
                    EXPECT_EQ(result, 1);
                    EXPECT_EQ(PixelsOf(canvas), reference);
                } else if (at == Phase::Gathering && preview.setSettingsCalls == 0) {
                    EXPECT_EQ(result, 0) << "nothing gathered: the request is refused";
                    EXPECT_EQ(preview.Settings(), earlier) << "and the earlier settings stay";
                    EXPECT_TRUE(untouched);
                } else if (at == Phase::Gathering) {
                    EXPECT_EQ(result, 1) << "the request goes on with the pairs gathered";
                    const std::size_t count = GatheredCount(request, preview.Settings());
                    // Zero pairs would have meant a refusal, and the full list would mean that the
                    // failure lost nothing.
                    EXPECT_TRUE(count >= 1 && count < request.pairs.size())
                        << "the object holds the pairs before the failure, no others";
                    EXPECT_EQ(preview.paintCalls, 1);
                } else if (at == Phase::SetSettings) {
                    EXPECT_EQ(result, 0);
                    EXPECT_TRUE(preview.Settings().empty()) << "a failed SetSettings leaves none";
                    EXPECT_EQ(preview.paintCalls, 0);
                    EXPECT_TRUE(untouched);
                } else if (at == Phase::ReadingASetting || at == Phase::Paint) {
                    if (at == Phase::ReadingASetting) {
                        EXPECT_EQ(result, 0) << "a setting that cannot be copied ends the paint";
                    }
                    // Paint may contain a failure and still give 1. What the canvas then shows is
                    // not fixed, so pixels are checked only for 0.
                    EXPECT_TRUE(result == 0 || result == 1) << "result " << result;
                    if (result == 0) {
                        EXPECT_TRUE(untouched) << "a failed request leaves the canvas";
                    }
                    EXPECT_EQ(preview.Settings(), request.FirstPairs(request.pairs.size()))
                        << "a failed paint keeps the new settings";
                } else {
                    ADD_FAILURE() << "an allocation outside the request's steps";
                }

                // Uses the same object again, to show that the failure left nothing behind that
                // spoils a later paint.
                canvas.Fill(sweep::kMarker);
                EXPECT_EQ(PVW_PaintImage(&preview, request.list.head(), canvas.dc()), 1);
                EXPECT_EQ(PixelsOf(canvas), reference) << "the next request paints in full";
            }
            EXPECT_EQ(process_tally::SettledAllocations(), allocationsBefore)
                << request.name << ": allocations left over after allocation " << n << " failed";
            // Comes after the leak check, so the run without a failure is checked too.
            if (!injected) break;
        }
        // A sweep that used up its runs leaves n at kMostAllocations + 1.
        EXPECT_LE(n, sweep::kMostAllocations) << "no request went without a failure";
    }
};

TEST_F(PhaseSweep, SinglePictureRequestFollowsTheRuleOfWhereTheFailureFalls) {
    Sweep(single_, *singleCanvas_, singleReference_);
}

// The tiled request lists one more pair than the single one and has its own canvas and reference.
TEST_F(PhaseSweep, TiledRequestFollowsTheRuleOfWhereTheFailureFalls) {
    Sweep(tiled_, *tiledCanvas_, tiledReference_);
}

}  // namespace
