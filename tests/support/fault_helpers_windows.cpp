/*
 * Supplies the Windows side of the fault helpers: pages from VirtualAlloc, module lookup by
 * address and a last-chance exception filter.
 */
#include <windows.h>

#include <cstring>

#include "host/plugin_loader.h"
#include "support/fault_helpers.h"

namespace fault_helpers {

UnreadablePage::UnreadablePage()
    : address_(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS)) {}

UnreadablePage::~UnreadablePage() {
    // MEM_RELEASE requires a size of zero and gives back the whole reservation.
    if (address_ != nullptr) VirtualFree(address_, 0, MEM_RELEASE);
}

DataPage::DataPage(unsigned char fill)
    : address_(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)) {
    if (address_ != nullptr) std::memset(address_, fill, 4096);
}

DataPage::~DataPage() {
    if (address_ != nullptr) VirtualFree(address_, 0, MEM_RELEASE);
}

void* ModuleOf(const void* address) {
    HMODULE module = nullptr;
    // The first flag makes the call read the pointer as an address, not a name; the second takes
    // no reference, so callers have nothing to free.
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        static_cast<LPCWSTR>(address), &module);
    return module;
}

namespace {

int lastChanceExitCode = 0;

LONG WINAPI EndProcess(EXCEPTION_POINTERS*) {
    // Ends the process without running static destructors or DLL detach code; the return below
    // only satisfies the filter's signature.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(lastChanceExitCode));
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void InstallHostLastChanceHandler(int exitCode) {
    lastChanceExitCode = exitCode;
    SetUnhandledExceptionFilter(EndProcess);
}

}  // namespace fault_helpers

namespace fault_helpers {

std::string PluginPath() { return PluginLibrary::DefaultPath(); }

const bool kExceptionsCrossModules = false;

}  // namespace fault_helpers
