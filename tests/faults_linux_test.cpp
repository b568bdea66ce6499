// The signal side of the Linux trap: what is not the plug-in's goes on as if the trap were not
// there, and taking the trap away puts back what it displaced.
#include <gtest/gtest.h>
#include <signal.h>

#include <stdexcept>

#include "faults/entry_scope.h"
#include "faults/fault_trap.h"
#include "support/fault_helpers.h"
#include "support/fault_trap_scope.h"

namespace {

using fault_helpers::UnreadablePage;

struct DefaultActionCase {
    const char* name;
    void (*handler)(int);
    int signal;
};

void FaultFor(int signal, const UnreadablePage& page) {
    if (signal == SIGFPE) {
        fault_helpers::DivideInts(1, fault_helpers::OpaqueZero());
    } else {
        fault_helpers::ReadInt(page.As<int>());
    }
}

TEST(HostSignalDeathTest, AFaultOutsideAPluginCallGetsTheDefaultAction) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const DefaultActionCase cases[] = {
        {"bad read, default action", SIG_DFL, SIGSEGV},
        {"bad read, signal ignored: a fault kills all the same", SIG_IGN, SIGSEGV},
        {"division by zero, default action", SIG_DFL, SIGFPE},
    };
    for (const DefaultActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                signal(c.signal, c.handler);
                const FaultTrapScope trap;
                const UnreadablePage page;
                FaultFor(c.signal, page);
            },
            testing::KilledBySignal(c.signal), "");
    }
}

volatile sig_atomic_t hostHandlerCalls = 0;
volatile sig_atomic_t hostHandlerCode = 1;

void HostHandler(int, siginfo_t* info, void*) {
    ++hostHandlerCalls;
    hostHandlerCode = info->si_code;
}

struct sigaction InstallHostHandler(int signal) {
    struct sigaction host = {};
    host.sa_sigaction = HostHandler;
    host.sa_flags = SA_SIGINFO;
    sigemptyset(&host.sa_mask);
    struct sigaction before = {};
    sigaction(signal, &host, &before);
    return before;
}

TEST(HostSignal, ASentSignalGoesToTheHandlerInstalledBeforeWithItsInformation) {
    const struct sigaction before = InstallHostHandler(SIGBUS);
    hostHandlerCalls = 0;
    {
        const FaultTrapScope trap;
        const faults::EntryScope inside;  // a sent signal is no fault of the plug-in's code
        raise(SIGBUS);
    }
    EXPECT_EQ(hostHandlerCalls, 1);
    EXPECT_LE(hostHandlerCode, 0) << "the host sees the signal as sent, si_code "
                                  << hostHandlerCode;
    sigaction(SIGBUS, &before, nullptr);
}

bool HandlerIs(int signal, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction current = {};
    sigaction(signal, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == handler;
}

TEST(HostSignal, RemovingTheTrapPutsBackOnlyWhereItsHandlerIsStillInstalled) {
    const struct sigaction segv = InstallHostHandler(SIGSEGV);
    const struct sigaction fpe = InstallHostHandler(SIGFPE);
    {
        const FaultTrapScope trap;
        EXPECT_FALSE(HandlerIs(SIGSEGV, HostHandler)) << "the trap is in place";
        // A handler installed after the trap's stays: the trap's is no longer the installed one.
        InstallHostHandler(SIGFPE);
    }
    EXPECT_TRUE(HandlerIs(SIGSEGV, HostHandler)) << "the earlier handler is back";
    EXPECT_TRUE(HandlerIs(SIGFPE, HostHandler));
    {
        // Installed again, the trap goes on top of the handler that replaced it.
        const FaultTrapScope trap;
        EXPECT_FALSE(HandlerIs(SIGFPE, HostHandler));
        const UnreadablePage page;
        const faults::EntryScope inside;
        EXPECT_THROW(fault_helpers::DivideInts(1, fault_helpers::OpaqueZero()), std::exception);
    }
    EXPECT_TRUE(HandlerIs(SIGFPE, HostHandler));
    sigaction(SIGSEGV, &segv, nullptr);
    sigaction(SIGFPE, &fpe, nullptr);
}

}  // namespace
