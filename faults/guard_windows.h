// Between the Windows trap and the Windows call guard.
#pragma once

#include "platform/win32.h"

namespace faults {

// Ends the calling thread's innermost guarded call with `record` as its fault: the system unwinds
// every frame above the guard, and the guard's caller resumes. Only inside a guarded call.
[[noreturn]] void ResumeInInnermostGuard(EXCEPTION_RECORD* record);

}  // namespace faults
