// The Windows trap: a vectored exception handler sees every fault of the process before any frame
// handler. It takes a fault of our own code during a plug-in call and resumes the thread in a
// function that throws, set up so that it looks called by the faulting instruction; the unwinder
// of this build then walks from there through the faulting frame as from a call. How the thread
// is sent there is the processor's (processor_windows.h).
#include <cstdint>
#include <mutex>

#include "faults/call_out.h"
#include "faults/fault_trap.h"
#include "faults/guard_windows.h"
#include "faults/processor_windows.h"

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

constexpr ULONG_PTR kExecuteFault = 8;

// A call through a bad pointer from our code: the processor faulted on fetching the first
// instruction at the target (the inaccessible address is the instruction's own), and the return
// address that the call left (CallReturnAddress) points back into our code.
bool IsCallThatLandedOutsideCode(const EXCEPTION_RECORD& record, const CONTEXT& context) {
    if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record.NumberParameters < 2) {
        return false;
    }
    const auto instruction = reinterpret_cast<ULONG_PTR>(record.ExceptionAddress);
    if (record.ExceptionInformation[0] != kExecuteFault &&
        record.ExceptionInformation[1] != instruction) {
        return false;
    }
    MEMORY_BASIC_INFORMATION held = {};
    const std::uintptr_t* returnAddress = CallReturnAddress(context);
    if (VirtualQuery(returnAddress, &held, sizeof(held)) == 0 || held.State != MEM_COMMIT) {
        return false;
    }
    return InOwnModule(reinterpret_cast<const void*>(*returnAddress));
}

// Whether the address lies in no loaded module: code that the system runs outside its modules,
// such as a compatibility layer's native half, whose frames the system cannot hand the fault to.
bool InNoModule(const void* address) {
    HMODULE module = nullptr;
    const DWORD flags =
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    return !GetModuleHandleExW(flags, static_cast<LPCWSTR>(address), &module);
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
    EXCEPTION_RECORD* record = info->ExceptionRecord;
    // In the dispatcher's record, so that every later handler and the guard read the same fault.
    ReadOwnTrap(*record);
    if (!IsProcessorFault(*record) || !InsideExportedFunction()) return EXCEPTION_CONTINUE_SEARCH;
    if (InsideCallOut()) {
        // The guard's frame handler takes the fault once the frames above it had their say. A
        // fault in code of no module may never get that far (the layer that runs it can treat it
        // as fatal first): the guard takes it at once.
        if (InNoModule(record->ExceptionAddress)) ResumeInInnermostGuard(record);
        return EXCEPTION_CONTINUE_SEARCH;
    }
    CONTEXT* context = info->ContextRecord;
    const bool callOutOfCode = IsCallThatLandedOutsideCode(*record, *context);
    if (!callOutOfCode && !InOwnModule(record->ExceptionAddress)) {
        // Another module's fault outside a guarded call goes to the frame handlers, down to the
        // request's guard; one in code of no module goes to the request's guard at once.
        if (InsideAnyGuardFrame() && InNoModule(record->ExceptionAddress)) {
            ResumeInInnermostGuard(record);
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }
    savedRecord = *record;
    savedRecord.ExceptionRecord = nullptr;
    savedContext = *info->ContextRecord;
    savedPointers.ExceptionRecord = &savedRecord;
    savedPointers.ContextRecord = &savedContext;

    RedirectToThrower(*context, callOutOfCode);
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

void ThrowRedirectedFault() { ThrowFault(&savedPointers); }

void TakeBackThreadRegisters() noexcept { RestorePlatformRegister(); }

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
