#include "faults/structured_exception.h"

#include <cstdint>
#include <string>

namespace faults {

namespace {

// The slot lives in this module's own thread storage and is read only by this module's fault
// trap, so nothing outside the library ever calls through it.
thread_local se_translator_function threadTranslator = nullptr;

// The code in lower-case hexadecimal without leading zeros, written by hand: a string stream
// would link the C++ library's whole locale and stream machinery into the DLL for this one line.
std::string LowerCaseHex(std::uint32_t value) {
    const char digits[] = "0123456789abcdef";
    char reversed[8];
    int count = 0;
    do {
        reversed[count++] = digits[value % 16];
        value /= 16;
    } while (value != 0);
    std::string text;
    while (count > 0) text.push_back(reversed[--count]);
    return text;
}

}  // namespace

structured_exception::structured_exception(const EXCEPTION_POINTERS* info)
    : std::exception(),
      address(info->ExceptionRecord->ExceptionAddress),
      message("unspecified Structured Exception0x" +
              LowerCaseHex(static_cast<std::uint32_t>(info->ExceptionRecord->ExceptionCode)) +
              "\n") {}

const char* structured_exception::what() const noexcept { return message.c_str(); }

const char* access_violation::what() const noexcept { return "access violation"; }

const char* divide_by_zero::what() const noexcept { return "divide by zero"; }

se_translator_function _set_se_translator(se_translator_function translator) noexcept {
    const se_translator_function previous = threadTranslator;
    threadTranslator = translator;
    return previous;
}

se_translator_function CurrentTranslator() noexcept { return threadTranslator; }

void TranslateFault(unsigned int code, EXCEPTION_POINTERS* info) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
            throw access_violation(info);
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
            throw divide_by_zero(info);
        default:
            throw structured_exception(info);
    }
}

void InstallFaultTranslator() { _set_se_translator(TranslateFault); }

}  // namespace faults
