// The Linux trap: handlers for the signals of processor faults. A fault during a plug-in call is
// thrown straight from the handler, whether it was raised by our own code or by a library that our
// code called: the one unwinder of the process knows the signal frame and every loaded object's
// frames, and goes on from the faulting instruction through the library's frames (running their
// destructors) into ours. A call through a bad pointer is thrown from the call that made it.
// Every other signal goes to the handler installed before ours.
#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <ucontext.h>
#include <unwind.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "faults/fault_trap.h"

namespace faults {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

std::mutex installLock;
int installCount = 0;
std::atomic<bool> trapActive{false};
// Per signal: whether our handler went in through our own sigaction call, with what was there
// before. It stays set while another handler that may pass signals on to ours sits on top.
bool registered[kSignalCount] = {};
struct sigaction previous[kSignalCount];

std::uintptr_t codeBegin = 0;
std::uintptr_t codeEnd = 0;

thread_local EXCEPTION_RECORD savedRecord;
// Set while a signal is passed on from this thread: a handler installed over ours that passes
// signals on to ours, while ours, installed again, passes on to it, must not go round forever.
thread_local bool passingOn = false;
thread_local EXCEPTION_POINTERS savedPointers;

int IndexOf(int signal) {
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] == signal) return i;
    }
    return -1;
}

// The faulting instruction; si_addr is the data address of a bad access, not the instruction.
const void* FaultingInstruction(const ucontext_t* context) {
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return reinterpret_cast<const void*>(context->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(context->uc_mcontext.pc);
#else
#error "the faulting instruction's address is not known for this processor"
#endif
}

// Whether a bad access wrote; readers of the record tell reads from writes as on Windows.
bool WasWrite(const ucontext_t* context) {
#if defined(__x86_64__) || defined(__i386__)
    return (context->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
    (void)context;
    return false;
#endif
}

DWORD CodeFor(int signal, int reason) {
    switch (signal) {
        case SIGSEGV:
        case SIGBUS:
            return EXCEPTION_ACCESS_VIOLATION;
        case SIGILL:
            return EXCEPTION_ILLEGAL_INSTRUCTION;
        default:
            break;
    }
    switch (reason) {
        case FPE_INTDIV:
            return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF:
            return 0xC0000095u;
        case FPE_FLTDIV:
            return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF:
            return 0xC0000091u;
        case FPE_FLTUND:
            return 0xC0000093u;
        case FPE_FLTRES:
            return 0xC000008Fu;
        case FPE_FLTSUB:
            return 0xC000008Cu;
        default:
            return 0xC0000090u;  // an invalid floating-point operation
    }
}

[[noreturn]] __attribute__((noinline)) void ThrowRedirectedFault() { ThrowFault(&savedPointers); }

// Where a call that landed outside any code came from: on these processors the call pushed its
// return address, which is on the top of the stack when the first fetch at the target faults.
// The thrower is then entered as if that call had called it. Null where this is not known.
std::uintptr_t* ReturnAddressSlot(ucontext_t* context) {
#if defined(__x86_64__)
    return reinterpret_cast<std::uintptr_t*>(context->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
    return reinterpret_cast<std::uintptr_t*>(context->uc_mcontext.gregs[REG_ESP]);
#else
    (void)context;
    return nullptr;
#endif
}

void EnterThrowerFromCall(ucontext_t* context) {
#if defined(__x86_64__)
    context->uc_mcontext.gregs[REG_RIP] = reinterpret_cast<greg_t>(&ThrowRedirectedFault);
#elif defined(__i386__)
    context->uc_mcontext.gregs[REG_EIP] = reinterpret_cast<greg_t>(&ThrowRedirectedFault);
#else
    (void)context;
#endif
}

// A fetch fault at the instruction pointer itself, from a call in our code.
bool IsCallThatLandedOutsideCode(int signal, const siginfo_t* info, ucontext_t* context) {
    if (signal != SIGSEGV && signal != SIGBUS) return false;
    if (info->si_addr != FaultingInstruction(context)) return false;
    const std::uintptr_t* slot = ReturnAddressSlot(context);
    return slot != nullptr && InOwnModule(reinterpret_cast<const void*>(*slot));
}

struct FrameSearch {
    std::uintptr_t faultingInstruction;
    bool passedFault;
    bool reachesOurs;
    int framesLeft;
};

_Unwind_Reason_Code VisitFrame(_Unwind_Context* frame, void* data) {
    auto* search = static_cast<FrameSearch*>(data);
    int beforeInstruction = 0;
    const std::uintptr_t at = _Unwind_GetIPInfo(frame, &beforeInstruction);
    if (--search->framesLeft < 0) return _URC_END_OF_STACK;
    // The handler's own frames come first; the search starts at the frame that faulted.
    if (!search->passedFault) {
        search->passedFault = at == search->faultingInstruction;
        if (!search->passedFault) return _URC_NO_REASON;
    }
    if (!InOwnModule(reinterpret_cast<const void*>(at))) return _URC_NO_REASON;
    search->reachesOurs = true;
    return _URC_END_OF_STACK;
}

// Whether unwinding from a fault in another object's code reaches a frame of ours: only then can a
// throw from the handler end anywhere but in std::terminate.
bool UnwindReachesOurCode(const void* instruction) {
    FrameSearch search = {reinterpret_cast<std::uintptr_t>(instruction), false, false, 512};
    _Unwind_Backtrace(VisitFrame, &search);
    return search.reachesOurs;
}

void SaveFault(int signal, const siginfo_t* info, const ucontext_t* context) {
    const void* instruction = FaultingInstruction(context);
    savedRecord = EXCEPTION_RECORD{};
    savedRecord.ExceptionCode = CodeFor(signal, info->si_code);
    savedRecord.ExceptionAddress = const_cast<void*>(instruction);
    if (signal == SIGSEGV || signal == SIGBUS) {
        savedRecord.NumberParameters = 2;
        savedRecord.ExceptionInformation[0] = WasWrite(context) ? 1 : 0;
        savedRecord.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info->si_addr);
    }
    // The processor state is no Windows context; the translator does not look into it.
    savedPointers.ExceptionRecord = &savedRecord;
    savedPointers.ContextRecord = nullptr;
}

class PassingOn {
  public:
    PassingOn() { passingOn = true; }
    ~PassingOn() { passingOn = false; }
    PassingOn(const PassingOn&) = delete;
    PassingOn& operator=(const PassingOn&) = delete;
};

// As if our handler had never been there.
void PassOn(int signal, siginfo_t* info, void* context) {
    const int index = IndexOf(signal);
    static const struct sigaction kDefaultAction = {};
    const struct sigaction& before = passingOn ? kDefaultAction : previous[index];
    const bool sent = info->si_code <= 0;
    if ((before.sa_flags & SA_SIGINFO) != 0) {
        const PassingOn guard;
        before.sa_sigaction(signal, info, context);
        return;
    }
    if (before.sa_handler == SIG_IGN && sent) return;
    if (before.sa_handler == SIG_DFL || before.sa_handler == SIG_IGN) {
        // The default action: a fault recurs when the instruction runs again, now with no handler
        // (an ignored fault kills just as the kernel's own rule has it); a sent signal is resent.
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
        if (sent) raise(signal);
        return;
    }
    const PassingOn guard;
    before.sa_handler(signal);
}

void OnSignal(int signal, siginfo_t* info, void* rawContext) {
    auto* context = static_cast<ucontext_t*>(rawContext);
    const void* instruction = FaultingInstruction(context);
    // Only what the processor raised: a signal sent by a process is no fault of our code.
    if (trapActive.load(std::memory_order_relaxed) && info->si_code > 0 &&
        InsideExportedFunction()) {
        if (IsCallThatLandedOutsideCode(signal, info, context)) {
            // No code to unwind from at the target: the thread resumes in the thrower instead,
            // through sigreturn, which also unblocks the signal.
            SaveFault(signal, info, context);
            EnterThrowerFromCall(context);
            return;
        }
        if (InOwnModule(instruction) || UnwindReachesOurCode(instruction)) {
            SaveFault(signal, info, context);
            // The handler is installed with SA_NODEFER and an empty mask, so the throw, which
            // never returns through sigreturn, leaves no signal blocked behind it.
            ThrowFault(&savedPointers);
        }
    }
    PassOn(signal, info, rawContext);
}

struct CodeSearch {
    std::uintptr_t probe;
    std::uintptr_t begin;
    std::uintptr_t end;
};

int FindCodeOf(dl_phdr_info* object, size_t, void* data) {
    auto* search = static_cast<CodeSearch*>(data);
    bool holdsProbe = false;
    std::uintptr_t begin = UINTPTR_MAX;
    std::uintptr_t end = 0;
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
        const std::uintptr_t from = object->dlpi_addr + segment.p_vaddr;
        const std::uintptr_t to = from + segment.p_memsz;
        if (search->probe >= from && search->probe < to) holdsProbe = true;
        if (from < begin) begin = from;
        if (to > end) end = to;
    }
    if (!holdsProbe) return 0;
    search->begin = begin;
    search->end = end;
    return 1;
}

// The executable segments of the object (library or program) that holds this code.
void FindOwnCode() {
    CodeSearch search = {reinterpret_cast<std::uintptr_t>(&OnSignal), 0, 0};
    dl_iterate_phdr(FindCodeOf, &search);
    codeBegin = search.begin;
    codeEnd = search.end;
}

bool OursIsInstalled(int signal) {
    struct sigaction current = {};
    if (sigaction(signal, nullptr, &current) != 0) return false;
    return (current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == OnSignal;
}

}  // namespace

// Linux keeps no register of the thread's for the system that a host's code could change.
void TakeBackThreadRegisters() noexcept {}

bool InOwnModule(const void* address) noexcept {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    return at >= codeBegin && at < codeEnd;
}

void InstallFaultTrap() {
    const std::lock_guard<std::mutex> hold(installLock);
    if (installCount++ > 0) return;
    FindOwnCode();
    for (int i = 0; i < kSignalCount; ++i) {
        // Ours on top, whatever came since an earlier removal: a handler that replaced ours
        // without passing signals on would otherwise leave the plug-in's faults to the host.
        if (OursIsInstalled(kSignals[i])) continue;
        struct sigaction ours = {};
        ours.sa_sigaction = OnSignal;
        ours.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&ours.sa_mask);
        registered[i] = sigaction(kSignals[i], &ours, &previous[i]) == 0;
    }
    trapActive.store(true);
}

void RemoveFaultTrap() {
    const std::lock_guard<std::mutex> hold(installLock);
    if (installCount == 0 || --installCount > 0) return;
    trapActive.store(false);
    for (int i = 0; i < kSignalCount; ++i) {
        // A handler installed after ours may pass signals on to ours: then ours stays in place,
        // passing everything on, rather than leave that handler calling into nothing.
        if (!registered[i] || !OursIsInstalled(kSignals[i])) continue;
        sigaction(kSignals[i], &previous[i], nullptr);
        registered[i] = false;
    }
}

}  // namespace faults
