// The module is linked whole into the page's instance and never unloaded: a constructor stands in
// for the process attach that Windows delivers. The instance has no module handle of its own.
#include "platform/win32.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace {

__attribute__((constructor)) void AttachToProcess() {
    DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
}

}  // namespace
