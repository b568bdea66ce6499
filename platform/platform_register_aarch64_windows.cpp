#include "platform/platform_register.h"

#include "platform/win32.h"

extern "C" {
void* __real___cxa_get_globals();
void* __real___cxa_get_globals_fast();
void* __wrap___cxa_get_globals();
void* __wrap___cxa_get_globals_fast();
}

namespace {

using CurrentTebFunction = void* (*)();

CurrentTebFunction FindCurrentTeb() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return nullptr;
    return reinterpret_cast<CurrentTebFunction>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCurrentTeb")));
}

// Looked up when the module is loaded, before any of its code runs on another thread.
const CurrentTebFunction currentTeb = FindCurrentTeb();

}  // namespace

namespace platform {

void RestorePlatformRegister() noexcept {
    if (currentTeb == nullptr) return;
    void* const teb = currentTeb();
    asm volatile("mov x18, %0" : : "r"(teb));
}

}  // namespace platform

// The C++ run-time's per-thread exception state, read by every throw and catch: the link sends
// its callers here (--wrap), so that a throw after such a system function finds the thread's own.
extern "C" void* __wrap___cxa_get_globals() {
    platform::RestorePlatformRegister();
    return __real___cxa_get_globals();
}

extern "C" void* __wrap___cxa_get_globals_fast() {
    platform::RestorePlatformRegister();
    return __real___cxa_get_globals_fast();
}
