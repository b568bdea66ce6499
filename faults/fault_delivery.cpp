#include <cstdint>

#include "faults/fault_trap.h"
#include "faults/structured_exception.h"

namespace faults {

namespace {

// What a fault becomes where no translator is in force. Deliberately no std::exception: a handler
// for the standard exceptions must not see an untranslated fault.
struct UntranslatedFault {
    std::uint32_t code;
    void* address;
};

constexpr DWORD kStackOverflow = 0xC00000FDu;
constexpr DWORD kGuardPage = 0x80000001u;

}  // namespace

bool IsProcessorFault(const EXCEPTION_RECORD& record) {
    if ((record.ExceptionFlags & EXCEPTION_NONCONTINUABLE) != 0) return false;
    const DWORD code = record.ExceptionCode;
    if (code == kStackOverflow) return false;
    return (code & 0xE0000000u) == 0xC0000000u || code == kGuardPage;
}

void ThrowFault(EXCEPTION_POINTERS* info) {
    const se_translator_function translator = CurrentTranslator();
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (translator != nullptr) {
        translator(static_cast<unsigned int>(record->ExceptionCode), info);
    }
    // Also the way on when a translator returns instead of throwing.
    throw UntranslatedFault{static_cast<std::uint32_t>(record->ExceptionCode),
                            record->ExceptionAddress};
}

}  // namespace faults
