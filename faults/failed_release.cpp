// The mark a faulting release call leaves for the calling thread's request (faults/call_out.h).
#include "faults/call_out.h"

namespace faults {

namespace {
thread_local bool releaseFailed = false;
}  // namespace

void NoteFailedRelease() noexcept { releaseFailed = true; }

bool TakeFailedRelease() noexcept {
    const bool failed = releaseFailed;
    releaseFailed = false;
    return failed;
}

}  // namespace faults
