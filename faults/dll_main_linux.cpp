// The dynamic loader sends no notifications of its own: the library's constructor and destructor
// stand in for the process attach and detach that Windows delivers, on the thread that loads or
// unloads the library.
#include <dlfcn.h>

#include "platform/win32.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace {

// As on Windows, the instance handle is the address at which the library is mapped.
HINSTANCE ThisModule() {
    Dl_info info = {};
    if (dladdr(reinterpret_cast<void*>(&DllMain), &info) == 0) return nullptr;
    return static_cast<HINSTANCE>(info.dli_fbase);
}

__attribute__((constructor)) void AttachToProcess() {
    DllMain(ThisModule(), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void DetachFromProcess() {
    DllMain(ThisModule(), DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
