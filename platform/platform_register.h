// The ARM64 platform register (x18), which holds the thread's TEB: thread-local storage, and so
// the C++ run-time's per-thread exception state, is reached through it. Windows never changes it;
// an arm64 Wine built as ELF modules (Debian's) leaves it changed after some of its functions
// (setlocale, GetLocaleInfoW, StretchBlt seen), whose Linux libraries use it as a scratch
// register. Every ARM64 module of ours links platform/platform_register_aarch64_windows.cpp,
// which puts it back before the C++ run-time reads its per-thread state.
#pragma once

namespace platform {

// Sets x18 to the calling thread's TEB as the system's NtCurrentTeb gives it, which does not read
// x18; nothing where the system does not export it.
void RestorePlatformRegister() noexcept;

}  // namespace platform
