// The user's separator under Wine or Windows: the user's decimal symbol, which outlives the
// process in the registry, so only a prefix made for the purpose may be changed.
#include <cstdlib>
#include <cstring>

#include "support/locale_control.h"

namespace {

bool saved = false;
WString savedSymbol;

bool ReadUserSymbol(WString* symbol) {
    // With a size of 0 the call returns the length needed, terminating null included: 2 for a
    // symbol of one character. The resize below drops that null.
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 0);
    if (length <= 0) return false;
    WString buffer(static_cast<std::size_t>(length), WCHAR(0));
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, &buffer[0], length) == 0) return false;
    buffer.resize(static_cast<std::size_t>(length - 1));
    *symbol = buffer;
    return true;
}

}  // namespace

bool SetUserSeparator(WCHAR separator, std::string* reason) {
    // Only the exact value "1" permits the change; this is tested before anything is read or
    // written.
    const char* allowed = std::getenv("WMP_PRIVATE_WINE_PREFIX");
    if (allowed == nullptr || std::strcmp(allowed, "1") != 0) {
        *reason =
            "changing the decimal symbol persists in the registry; set "
            "WMP_PRIVATE_WINE_PREFIX=1 in a prefix of the test's own to allow it";
        return false;
    }
    // The old symbol is read once, before the first change. If it cannot be read, nothing is
    // changed, as it could not be put back; later calls keep the first reading.
    if (!saved) {
        if (!ReadUserSymbol(&savedSymbol)) {
            *reason = "the user's decimal symbol cannot be read";
            return false;
        }
        saved = true;
    }
    const WCHAR symbol[] = {separator, WCHAR(0)};
    if (!SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, symbol)) {
        *reason = "SetLocaleInfoW refused the decimal symbol";
        return false;
    }
    return true;
}

void RestoreUserSeparator() {
    if (!saved) return;
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, savedSymbol.c_str());
    saved = false;
}
