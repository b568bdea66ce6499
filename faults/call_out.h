// Calls from the plug-in into other modules (the system's drawing, loader and locale functions).
// A processor fault raised inside such a call, however deep in the other module, ends the call and
// is thrown from the plug-in's own frame at the call, exactly as a fault of the plug-in's own code
// is: the plug-in's frames unwind and their destructors release what the request made.
#pragma once

#include <type_traits>

namespace faults {

using GuardedThunk = void (*)(void* context);

// Runs `thunk(context)`. True when it returned; false when a processor fault ended it, after the
// other module's frames were unwound by the system's own rules. The fault is then the calling
// thread's pending fault, for ThrowPendingFault. Only for calls that throw no C++ exception.
bool RunGuarded(GuardedThunk thunk, void* context);

// Throws the pending fault as the trap throws a fault of the plug-in's own code: whatever the
// thread's translator makes of it, or an object outside the std::exception tree.
[[noreturn]] void ThrowPendingFault();

// Whether the calling thread is inside RunGuarded: the guard, not the trap, takes its faults.
bool InsideGuardedCall() noexcept;

template <typename Call>
auto CallOut(Call call) -> decltype(call()) {
    using Result = decltype(call());
    if constexpr (std::is_void_v<Result>) {
        const GuardedThunk thunk = [](void* context) { (*static_cast<Call*>(context))(); };
        if (!RunGuarded(thunk, &call)) ThrowPendingFault();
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
        if (!RunGuarded(thunk, &frame)) ThrowPendingFault();
        return frame.result;
    }
}

}  // namespace faults
