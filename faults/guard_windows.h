// Between the Windows trap and the Windows call guard.
#pragma once

#include "platform/win32.h"

namespace faults {

// Whether the calling thread is inside any guard, around a call or around a whole request.
bool InsideAnyGuardFrame() noexcept;

// Ends the calling thread's innermost guard with `record` as its fault: the system unwinds
// every frame above the guard, and the guard's caller resumes. Only inside a guard.
[[noreturn]] void ResumeInInnermostGuard(EXCEPTION_RECORD* record);

}  // namespace faults
