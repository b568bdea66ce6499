// The user's separator on Linux: LC_ALL names a locale whose numeric data has it.
#include <locale.h>
#include <stdlib.h>

#include "support/locale_control.h"

namespace {

bool saved = false;
bool hadValue = false;
std::string savedValue;

const char* LocaleWith(WCHAR separator) {
    if (separator == WCHAR('.')) return "C";
    if (separator == WCHAR(',')) return "de_DE.UTF-8";
    return nullptr;
}

}  // namespace

bool SetUserSeparator(WCHAR separator, std::string* reason) {
    const char* name = LocaleWith(separator);
    if (name == nullptr) {
        *reason = "no locale is known here for that separator";
        return false;
    }
    // Tried out before the environment is touched, so a locale that is not installed leaves LC_ALL
    // as it was.
    const locale_t probe = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
    if (probe == static_cast<locale_t>(0)) {
        *reason = std::string("the locale ") + name + " is not installed";
        return false;
    }
    freelocale(probe);
    // Only the first change records the old value: after '.' and then ',' the restore still goes
    // back to the start. The text is copied because setenv may invalidate getenv's pointer.
    if (!saved) {
        const char* current = getenv("LC_ALL");
        hadValue = current != nullptr;
        savedValue = hadValue ? current : "";
        saved = true;
    }
    setenv("LC_ALL", name, 1);
    return true;
}

void RestoreUserSeparator() {
    if (!saved) return;
    // An unset variable is removed again, since an empty LC_ALL is not the same as none.
    if (hadValue) {
        setenv("LC_ALL", savedValue.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    saved = false;
}
