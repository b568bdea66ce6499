// The Windows trap: a vectored exception handler sees every fault of the process before any frame
// handler. It takes a fault of our own code during a plug-in call and resumes the thread in a
// function that throws, set up so that it looks called by the faulting instruction; the DWARF
// unwinder of this build then walks from there through the faulting frame as from a call.
#include <cstdint>
#include <mutex>

#include "faults/fault_trap.h"

// The context fields below are those of the 32-bit processor; a 64-bit build unwinds by tables of
// the system's own and would need another redirect.
static_assert(sizeof(void*) == 4, "the redirect is written for the 32-bit processor context");

namespace faults {

namespace {

std::mutex installLock;
int installCount = 0;
PVOID handlerHandle = nullptr;
std::uintptr_t moduleBegin = 0;
std::uintptr_t moduleEnd = 0;

// The dispatcher's copy of the record lies on the stack below the faulting frame, where the
// redirected call's own frame will be: the thrower works from this copy.
thread_local EXCEPTION_RECORD savedRecord;
thread_local CONTEXT savedContext;
thread_local EXCEPTION_POINTERS savedPointers;

constexpr DWORD kStackOverflow = 0xC00000FDu;
constexpr DWORD kGuardPage = 0x80000001u;

// Faults that the processor raises at an instruction. A stack overflow is left alone: there is no
// stack left to unwind on. Codes of the customer range are software exceptions of other run-times.
bool IsProcessorFault(const EXCEPTION_RECORD& record) {
    if ((record.ExceptionFlags & EXCEPTION_NONCONTINUABLE) != 0) return false;
    const DWORD code = record.ExceptionCode;
    if (code == kStackOverflow) return false;
    return (code & 0xE0000000u) == 0xC0000000u || code == kGuardPage;
}

[[noreturn]] __attribute__((noinline)) void RedirectedFault() { DeliverFault(&savedPointers); }

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (!IsProcessorFault(*record) || !InOwnModule(record->ExceptionAddress) ||
        !InsidePluginEntry()) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    savedRecord = *record;
    savedRecord.ExceptionRecord = nullptr;
    savedContext = *info->ContextRecord;
    savedPointers.ExceptionRecord = &savedRecord;
    savedPointers.ContextRecord = &savedContext;

    // A call from the faulting instruction: the return address pushed is one past the instruction's
    // first byte, because the unwinder looks up the byte before a return address; so it finds the
    // faulting instruction itself, its frame layout and its exception region.
    CONTEXT* context = info->ContextRecord;
    context->Esp -= sizeof(DWORD);
    *reinterpret_cast<DWORD*>(context->Esp) = context->Eip + 1;
    context->Eip = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(&RedirectedFault));
    return EXCEPTION_CONTINUE_EXECUTION;
}

void FindOwnModule() {
    HMODULE module = nullptr;
    const DWORD flags =
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(&OnException), &module)) return;
    // The handle is the image's base; its headers give the size of the whole mapped image.
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    moduleBegin = reinterpret_cast<std::uintptr_t>(base);
    moduleEnd = moduleBegin + nt->OptionalHeader.SizeOfImage;
}

}  // namespace

bool InOwnModule(const void* address) noexcept {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    return at >= moduleBegin && at < moduleEnd;
}

void InstallFaultTrap() {
    const std::lock_guard<std::mutex> hold(installLock);
    if (installCount++ > 0) return;
    FindOwnModule();
    // First in the chain: a fault of ours must become our exception before a host's vectored
    // handler can judge it.
    handlerHandle = AddVectoredExceptionHandler(1, OnException);
}

void RemoveFaultTrap() {
    const std::lock_guard<std::mutex> hold(installLock);
    if (installCount == 0 || --installCount > 0) return;
    if (handlerHandle != nullptr) RemoveVectoredExceptionHandler(handlerHandle);
    handlerHandle = nullptr;
}

}  // namespace faults
