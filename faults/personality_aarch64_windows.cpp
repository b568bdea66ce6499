// The C++ run-time's frame handler, as the ARM64 build's compiler leaves it to a processor fault.
// GCC (the x86 and x64 builds) describes every instruction that may fault in a function's table
// of exception regions; clang has no such mode: a function's table lists its calls alone, and the
// C++ run-time ends the process (std::terminate) when the exception it unwinds for comes from a
// frame at an address its table does not list. Only a fault gets there: a throw always comes from
// a call that the table lists, or from one to a function that cannot throw, and then from no
// C++ code at all. So every frame's handler goes through this one (the link wraps the run-time's
// `__gxx_personality_seh0`), which lets the run-time handle a frame whose table lists the address
// and passes over one whose table does not, as over a frame with no handler: the unwinding goes on
// to the callers, whose objects are destroyed as usual, and that frame's own objects are not.
#include <cstdint>
#include <cstring>

#include "platform/win32.h"

extern "C" {
EXCEPTION_DISPOSITION __real___gxx_personality_seh0(EXCEPTION_RECORD* record, void* frame,
                                                    CONTEXT* context, DISPATCHER_CONTEXT* dispatch);
EXCEPTION_DISPOSITION __wrap___gxx_personality_seh0(EXCEPTION_RECORD* record, void* frame,
                                                    CONTEXT* context, DISPATCHER_CONTEXT* dispatch);
}

namespace {

// Encodings of the table's values that the compiler writes (DWARF's exception header encodings).
constexpr std::uint8_t kOmitted = 0xff;
constexpr std::uint8_t kUleb128 = 0x01;
constexpr std::uint8_t kUdata4 = 0x03;

std::uintptr_t ReadUleb128(const std::uint8_t*& at) {
    std::uintptr_t value = 0;
    unsigned shift = 0;
    std::uint8_t byte = 0;
    do {
        byte = *at++;
        if (shift < 64) value |= static_cast<std::uintptr_t>(byte & 0x7f) << shift;
        shift += 7;
    } while ((byte & 0x80) != 0);
    return value;
}

std::uintptr_t ReadUdata4(const std::uint8_t*& at) {
    std::uint32_t value = 0;  // little-endian, as the processor reads it
    std::memcpy(&value, at, sizeof(value));
    at += sizeof(value);
    return value;
}

enum class Listed { Yes, No, Unknown };

// Whether the frame's table of exception regions lists the address the run-time looks up: the
// one before the frame's program counter (a return address, or the trap's address inside the
// faulting instruction), as an offset from the function's start. Unknown for a table in a form
// the compiler does not write, which the run-time then reads itself.
Listed TableListsFrameAddress(const DISPATCHER_CONTEXT& dispatch) {
    const auto* at = static_cast<const std::uint8_t*>(dispatch.HandlerData);
    if (at == nullptr || dispatch.FunctionEntry == nullptr) return Listed::Unknown;
    const std::uintptr_t start = dispatch.ImageBase + dispatch.FunctionEntry->BeginAddress;
    const std::uintptr_t looked = dispatch.ControlPc - 1;
    if (looked < start) return Listed::Unknown;
    const std::uintptr_t offset = looked - start;
    if (*at++ != kOmitted) return Listed::Unknown;  // landing pads relative to another start
    if (*at++ != kOmitted) ReadUleb128(at);         // the type table's place
    const std::uint8_t encoding = *at++;
    if (encoding != kUleb128 && encoding != kUdata4) return Listed::Unknown;
    const std::uintptr_t length = ReadUleb128(at);
    const std::uint8_t* const end = at + length;
    auto read = [&](const std::uint8_t*& p) {
        return encoding == kUleb128 ? ReadUleb128(p) : ReadUdata4(p);
    };
    while (at < end) {
        const std::uintptr_t regionStart = read(at);
        const std::uintptr_t regionLength = read(at);
        read(at);                                     // landing pad
        ReadUleb128(at);                              // action
        if (offset < regionStart) return Listed::No;  // the regions are in address order
        if (offset < regionStart + regionLength) return Listed::Yes;
    }
    return Listed::No;
}

}  // namespace

extern "C" EXCEPTION_DISPOSITION __wrap___gxx_personality_seh0(EXCEPTION_RECORD* record,
                                                               void* frame, CONTEXT* context,
                                                               DISPATCHER_CONTEXT* dispatch) {
    if (TableListsFrameAddress(*dispatch) == Listed::No) return ExceptionContinueSearch;
    return __real___gxx_personality_seh0(record, frame, context, dispatch);
}
