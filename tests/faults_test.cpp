// Processor faults inside plug-in code become C++ exceptions: typed on a thread with the
// translator, untyped elsewhere, and never when the fault is not the plug-in's.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>

#include "faults/entry_scope.h"
#include "faults/fault_trap.h"
#include "faults/structured_exception.h"
#include "support/fault_helpers.h"
#include "support/fault_trap_scope.h"

namespace {

using fault_helpers::UnreadablePage;

// Fills the caller's record and returns pointers to it, so the record must outlive the returned
// structure. Clearing it first leaves NumberParameters at 0, and the context pointer is null: a
// translator tested this way has no more than the code and the address to work with.
EXCEPTION_POINTERS MadeUpFault(EXCEPTION_RECORD* record, DWORD code, void* address) {
    *record = EXCEPTION_RECORD{};
    record->ExceptionCode = code;
    record->ExceptionAddress = address;
    return EXCEPTION_POINTERS{record, nullptr};
}

struct TranslationCase {
    DWORD code;
    const std::type_info* type;
    const char* what;
};

// Two codes share divide_by_zero, and a code without a class of its own comes out as the base,
// whose text carries the code in hexadecimal without padding: 0x00000007 gives 0x7.
TEST(TranslateFault, ThrowsTheClassOfTheCodeWithTheRecordsAddress) {
    static char somewhere;
    const TranslationCase cases[] = {
        {0xC0000005u, &typeid(faults::access_violation), "access violation"},
        {0xC0000094u, &typeid(faults::divide_by_zero), "divide by zero"},
        {0xC000008Eu, &typeid(faults::divide_by_zero), "divide by zero"},
        {0xC000001Du, &typeid(faults::structured_exception),
         "unspecified Structured Exception0xc000001d\n"},
        {0x80000001u, &typeid(faults::structured_exception),
         "unspecified Structured Exception0x80000001\n"},
        {0x00000007u, &typeid(faults::structured_exception),
         "unspecified Structured Exception0x7\n"},
    };
    for (const TranslationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << c.code);
        EXCEPTION_RECORD record;
        EXCEPTION_POINTERS info = MadeUpFault(&record, c.code, &somewhere);
        try {
            faults::TranslateFault(c.code, &info);
            ADD_FAILURE() << "the translator returned";
        } catch (const faults::structured_exception& e) {
            // Catching by reference keeps the dynamic type, which typeid reads from the object; a
            // catch by value would make each case look like the base.
            EXPECT_EQ(typeid(e), *c.type);
            EXPECT_STREQ(e.what(), c.what);
            EXPECT_EQ(e.address, static_cast<void*>(&somewhere));
            // The subclasses build the base's message in full, though their what() hides it.
            std::ostringstream expected;
            expected << "unspecified Structured Exception0x" << std::hex << c.code << '\n';
            EXPECT_EQ(e.message, expected.str());
        }
    }
}

TEST(TranslateFault, ACopyKeepsAddressAndMessage) {
    static char somewhere;
    EXCEPTION_RECORD record;
    EXCEPTION_POINTERS info = MadeUpFault(&record, 0xC0000005u, &somewhere);
    try {
        faults::TranslateFault(0xC0000005u, &info);
    } catch (const faults::access_violation& caught) {
        const faults::access_violation again(caught);
        EXPECT_EQ(again.address, static_cast<void*>(&somewhere));
        EXPECT_EQ(again.message, "unspecified Structured Exception0xc0000005\n");
        EXPECT_STREQ(again.what(), "access violation");
        // Slicing leaves a plain base object, so what() changes from the subclass's short text to
        // the base's message. That works only because the base part holds both address and message
        // itself.
        faults::structured_exception sliced(again);
        EXPECT_EQ(sliced.address, static_cast<void*>(&somewhere));
        EXPECT_STREQ(sliced.what(), "unspecified Structured Exception0xc0000005\n");
    }
}

// Works on the translator slot by hand, without a fault. The first call empties it, so that the
// second has a known value to return, and the last puts back what was found at the start.
TEST(SetSeTranslator, IsPerThreadAndReturnsThePreviousOne) {
    const faults::se_translator_function before = faults::_set_se_translator(nullptr);
    EXPECT_EQ(faults::_set_se_translator(faults::TranslateFault), nullptr);
    // Starts as the value that must not be seen, so a null afterwards can only have come from the
    // other thread.
    faults::se_translator_function seenOnOtherThread = faults::TranslateFault;
    std::thread([&] { seenOnOtherThread = faults::CurrentTranslator(); }).join();
    EXPECT_EQ(seenOnOtherThread, nullptr) << "another thread starts without a translator";
    EXPECT_EQ(faults::_set_se_translator(before), faults::TranslateFault);
}

// The faults a request can meet, raised through helpers that live in this program, inside the
// test program's own copy of the plug-in code.
enum class Fault { Read, Write, Divide, IllegalInstruction };

void Provoke(Fault fault, const UnreadablePage& page) {
    switch (fault) {
        case Fault::Read:
            fault_helpers::ReadInt(page.As<int>());
            break;
        case Fault::Write:
            fault_helpers::WriteInt(page.As<int>(), 1);
            break;
        case Fault::Divide:
            fault_helpers::DivideInts(7, fault_helpers::OpaqueZero());
            break;
        case Fault::IllegalInstruction:
            fault_helpers::ExecuteIllegalInstruction();
            break;
    }
}

struct FaultCase {
    const char* name;
    Fault fault;
    const std::type_info* type;
    const char* what;
};

// Shared by the tests on both kinds of thread: the translated one checks class and text, the other
// uses only the name and the fault, since nothing typed arrives there.
const FaultCase kFaultCases[] = {
    {"read of an unreadable page", Fault::Read, &typeid(faults::access_violation),
     "access violation"},
    {"write to an unreadable page", Fault::Write, &typeid(faults::access_violation),
     "access violation"},
    {"integer division by zero", Fault::Divide, &typeid(faults::divide_by_zero), "divide by zero"},
    {"illegal instruction", Fault::IllegalInstruction, &typeid(faults::structured_exception),
     "unspecified Structured Exception0xc000001d\n"},
};

// No translator is set by hand here, so the typed results rest on the one in force once the trap
// scope exists.
TEST(FaultOnTranslatedThread, TravelsAsItsClass) {
    const FaultTrapScope trap;
    const UnreadablePage page;
    ASSERT_NE(page.address(), nullptr);
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.name);
        const faults::EntryScope inside;
        try {
            Provoke(c.fault, page);
            ADD_FAILURE() << "no exception";
        } catch (const faults::structured_exception& e) {
            EXPECT_EQ(typeid(e), *c.type) << "thrown: " << typeid(e).name();
            EXPECT_STREQ(e.what(), c.what);
            EXPECT_TRUE(faults::InOwnModule(e.address)) << "raised at an instruction of ours";
        }
    }
}

// The same fault is caught once through std::exception and once through structured_exception, so
// both must be reachable bases of what is thrown. One entry scope covers both reads and has to
// stay in force after the first catch.
TEST(FaultOnTranslatedThread, AnAccessViolationIsAlsoAStdException) {
    const FaultTrapScope trap;
    const UnreadablePage page;
    const faults::EntryScope inside;
    try {
        fault_helpers::ReadInt(page.As<int>());
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "access violation");
    }
    try {
        fault_helpers::ReadInt(page.As<int>());
        ADD_FAILURE() << "no exception";
    } catch (const faults::structured_exception& e) {
        EXPECT_STREQ(e.what(), "access violation");
    }
}

// Where results go that nothing reads, so that no computation that faults is dropped unused.
volatile int sink = 0;

using Guard = fault_helpers::CountedOnDestruction;

// The exception starts at the load itself, not at a call, so the guard is destroyed only if the
// frame's unwind data covers that instruction. Inlining could merge this frame with the caller's,
// and the sanitizer's checks are kept out so that the processor is the one to find the bad access.
__attribute__((noinline, no_sanitize("undefined"))) int FaultWithGuard(const volatile int* at,
                                                                       volatile int* destroyed) {
    const Guard inFaultingFrame(destroyed);
    return *at;
}

// A second frame with its own guard shows whether unwinding goes on past the faulting function: a
// count of 1 instead of 2 would mean that one object was skipped.
__attribute__((noinline)) int CallerWithGuard(const volatile int* at, volatile int* destroyed) {
    const Guard inCallingFrame(destroyed);
    return FaultWithGuard(at, destroyed) + 1;
}

// The same shape for a fault in arithmetic. With the undefined-behaviour sanitizer at work here,
// its check would report the zero divisor before the division ran.
__attribute__((noinline, no_sanitize("undefined"))) int DivideWithGuard(int divisor,
                                                                        volatile int* destroyed) {
    const Guard inFaultingFrame(destroyed);
    return 100 / divisor;
}

TEST(FaultOnTranslatedThread, DestroysTheObjectsOfTheFramesItLeaves) {
    if (!fault_helpers::kEveryInstructionUnwinds) {
        // Neither function calls anything: clang takes both for functions that cannot throw and
        // leaves the handlers out. What it does keep is checked for that build on its own.
        GTEST_SKIP() << "this compiler unwinds a frame with its handlers only at its calls";
    }
    const FaultTrapScope trap;
    const UnreadablePage page;
    const faults::EntryScope inside;
    volatile int destroyed = 0;
    try {
        sink = CallerWithGuard(page.As<int>(), &destroyed);
        ADD_FAILURE() << "no exception";
    } catch (const faults::access_violation&) {
    }
    EXPECT_EQ(destroyed, 2) << "the faulting frame's and its caller's";
    destroyed = 0;
    try {
        sink = DivideWithGuard(fault_helpers::OpaqueZero(), &destroyed);
        ADD_FAILURE() << "no exception";
    } catch (const faults::divide_by_zero&) {
    }
    EXPECT_EQ(destroyed, 1);
}

// A translator that records what it is handed before translating as usual.
int translatorCalls = 0;
DWORD seenCode = 0;
ULONG_PTR seenDataAddress = 0;

// Everything is noted before TranslateFault is called, because that call leaves by throwing and
// nothing after it would run.
void RecordingTranslator(unsigned int code, EXCEPTION_POINTERS* info) {
    ++translatorCalls;
    seenCode = info->ExceptionRecord->ExceptionCode;
    // The second entry means something only if the record claims at least two parameters; a record
    // with fewer gives 0 here.
    seenDataAddress = info->ExceptionRecord->NumberParameters >= 2
                          ? info->ExceptionRecord->ExceptionInformation[1]
                          : 0;
    faults::TranslateFault(code, info);
}

__attribute__((noinline)) void ThrowInside() { throw std::runtime_error("thrown inside"); }

TEST(FaultOnTranslatedThread, OnlyFaultsPassThroughTheTranslator) {
    const FaultTrapScope trap;
    faults::_set_se_translator(RecordingTranslator);
    translatorCalls = 0;
    const UnreadablePage page;
    const faults::EntryScope inside;
    try {
        ThrowInside();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "thrown inside") << "a thrown object arrives unchanged";
    }
    EXPECT_EQ(translatorCalls, 0);
    try {
        // Three ints in, which is 12 bytes past the page's start with 4-byte ints, so a record
        // that gave only the page's base would not match.
        fault_helpers::ReadInt(page.As<int>() + 3);
    } catch (const faults::access_violation&) {
    }
    EXPECT_EQ(translatorCalls, 1);
    EXPECT_EQ(seenCode, 0xC0000005u);
    EXPECT_EQ(seenDataAddress, reinterpret_cast<ULONG_PTR>(page.As<int>() + 3))
        << "the record says which address could not be read";
}

TEST(FaultOnOtherThread, IsCaughtOnlyByCatchAllHandlersUntranslated) {
    const FaultTrapScope trap;
    faults::_set_se_translator(RecordingTranslator);
    translatorCalls = 0;
    const UnreadablePage page;
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.name);
        std::string outcome = "nothing";
        std::thread([&] {
            const faults::EntryScope inside;
            try {
                Provoke(c.fault, page);
            } catch (const std::exception& e) {
                outcome = std::string("std::exception ") + typeid(e).name();
            } catch (...) {
                outcome = "catch-all";
            }
        }).join();
        EXPECT_EQ(outcome, "catch-all");
    }
    EXPECT_EQ(translatorCalls, 0) << "the loading thread's translator is its own";
}

TEST(FaultOnTranslatedThread, TheThreadGoesOnFaultingAfterwards) {
    // A fault thrown out of the trap leaves nothing blocked or half-done: many in a row work.
    const FaultTrapScope trap;
    const UnreadablePage page;
    const faults::EntryScope inside;
    int caught = 0;
    // Even rounds read and odd ones divide, 25 of each. On Linux a signal left blocked by leaving
    // its handler would end the process at the next fault of the same kind: the read of round 0
    // would be found out in round 2.
    for (int i = 0; i < 50; ++i) {
        try {
            Provoke(i % 2 == 0 ? Fault::Read : Fault::Divide, page);
        } catch (const faults::structured_exception&) {
            ++caught;
        }
    }
    EXPECT_EQ(caught, 50);
}

// The host's faults stay the host's. Each case runs in a child process that the fault ends.
constexpr int kHostHandlerExit = 42;

// The host's handler goes in before the trap, so the trap has one to pass the fault on to. No
// entry scope is open, so the fault is not the plug-in's even though ReadInt belongs to this
// program. An exception or a kill by signal would end the child without exit code 42.
TEST(HostFaultDeathTest, OutsideAPluginCallReachesTheHostsHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fault_helpers::InstallHostLastChanceHandler(kHostHandlerExit);
            const FaultTrapScope trap;
            const UnreadablePage page;
            fault_helpers::ReadInt(page.As<int>());
        },
        testing::ExitedWithCode(kHostHandlerExit), "");
}

}  // namespace
