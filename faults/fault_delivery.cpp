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

}  // namespace

void DeliverFault(EXCEPTION_POINTERS* info) {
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
