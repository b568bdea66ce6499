// Calls from the plug-in into other modules (the system's drawing, loader and locale functions).
// A processor fault raised inside such a call, however deep in the other module, ends the call and
// is thrown from the plug-in's own frame at the call, exactly as a fault of the plug-in's own code
// is: the plug-in's frames unwind and their destructors release what the request made.
#pragma once

#include <type_traits>

namespace faults {

using GuardedThunk = void (*)(void* context);

// What a guard stands around: one call into another module, or a whole request as a last resort.
enum class Guarded { Call, Request };

// Runs `thunk(context)`. True when it returned; false when a processor fault ended it, after the
// other module's frames were unwound by the system's own rules. After a guarded call the fault is
// the calling thread's pending fault, for ThrowPendingFault. Only for code that lets no C++
// exception out.
bool RunGuarded(Guarded what, GuardedThunk thunk, void* context);

// Throws the pending fault as the trap throws a fault of the plug-in's own code: whatever the
// thread's translator makes of it, or an object outside the std::exception tree.
[[noreturn]] void ThrowPendingFault();

// Whether the calling thread's innermost guard stands around a call into another module: that
// guard, not the trap, takes the faults raised inside it.
bool InsideCallOut() noexcept;

template <typename Call>
auto CallOut(Call call) -> decltype(call()) {
    using Result = decltype(call());
    if constexpr (std::is_void_v<Result>) {
        const GuardedThunk thunk = [](void* context) { (*static_cast<Call*>(context))(); };
        if (!RunGuarded(Guarded::Call, thunk, &call)) ThrowPendingFault();
    } else {
        struct Frame {
            Call* call;
            Result result;
        };
        Frame frame = {&call, Result()};
        const GuardedThunk thunk = [](void* context) {
            auto* running = static_cast<Frame*>(context);
            running->result = (*running->call)();
        };
        if (!RunGuarded(Guarded::Call, thunk, &frame)) ThrowPendingFault();
        return frame.result;
    }
}

// A call that releases or restores what a request made, as destructors make them: a fault in it
// (or any exception) does not leave the call, since a destructor must let nothing out, even while
// another fault unwinds the request. The call then gives `failed`, and the calling thread's
// request is marked failed: it ends with its failure result (TakeFailedRelease).
void NoteFailedRelease() noexcept;
template <typename Call, typename Result>
Result ReleaseCall(Call call, Result failed) noexcept {
    try {
        return CallOut(call);
    } catch (...) {
        NoteFailedRelease();
        return failed;
    }
}

// Whether a release call of the calling thread faulted since the last TakeFailedRelease, which
// forgets it: each request takes it once as it starts and once as it ends.
bool TakeFailedRelease() noexcept;

// Runs a whole request, an exported function's body that lets no exception out. A fault that no
// nearer handler took (one raised in another module's code that the plug-in did not call through
// sys::, such as the C run-time under the C++ run-time's own code) ends only the request: false.
// The frames between are then left without their destructors, so objects of that request may
// stay; the host lives on. Faults of our own code and of guarded calls never get this far.
template <typename Request>
bool ContainRequest(Request request) {
    const GuardedThunk thunk = [](void* context) { (*static_cast<Request*>(context))(); };
    return RunGuarded(Guarded::Request, thunk, &request);
}

}  // namespace faults
