// Processor faults as C++ exceptions. A per-thread translator, set with _set_se_translator, is
// called with the fault's code and record and throws in its place; TranslateFault is the one the
// library installs on the thread that loads it.
#pragma once

#include <exception>
#include <string>

#include "platform/win32.h"

namespace faults {

// A fault that has no more specific class. `message` names the code; what() returns it.
class structured_exception : public std::exception {
  public:
    explicit structured_exception(const EXCEPTION_POINTERS* info);
    structured_exception(const structured_exception&) = default;
    structured_exception& operator=(const structured_exception&) = default;
    ~structured_exception() override = default;
    const char* what() const noexcept override;

    // Where the fault was raised: the faulting instruction.
    void* address;
    // "unspecified Structured Exception0x<code in lower-case hex>\n".
    std::string message;
};

class access_violation : public structured_exception {
  public:
    explicit access_violation(const EXCEPTION_POINTERS* info) : structured_exception(info) {}
    const char* what() const noexcept override;
};

class divide_by_zero : public structured_exception {
  public:
    explicit divide_by_zero(const EXCEPTION_POINTERS* info) : structured_exception(info) {}
    const char* what() const noexcept override;
};

// A translator never returns: it throws what the fault becomes.
using se_translator_function = void (*)(unsigned int code, EXCEPTION_POINTERS* info);

// Makes `translator` the calling thread's translator (null for none) and returns the one before.
se_translator_function _set_se_translator(se_translator_function translator) noexcept;
// The calling thread's translator, or null.
se_translator_function CurrentTranslator() noexcept;

// Throws access_violation, divide_by_zero or structured_exception for the fault's code.
[[noreturn]] void TranslateFault(unsigned int code, EXCEPTION_POINTERS* info);

// Makes TranslateFault the calling thread's translator; what was there before is dropped.
void InstallFaultTranslator();

}  // namespace faults
