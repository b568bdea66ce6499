// Changing the user's decimal separator from inside a test process. On Linux the user's locale
// is the environment's, so the variable LC_ALL is changed; under Wine the user's decimal symbol
// is changed, which persists in the prefix's registry and so is done only where allowed.
#pragma once

#include <string>

#include "platform/win32.h"

// Makes `separator` ('.' or ',') the user's decimal separator for the queries that follow.
// False, with the reason, when this process cannot or may not change it.
bool SetUserSeparator(WCHAR separator, std::string* reason);

// Puts back what was in force before the first SetUserSeparator; nothing when none was made.
void RestoreUserSeparator();

// Restores on every way out of a test.
class UserSeparatorRestorer {
  public:
    UserSeparatorRestorer() = default;
    UserSeparatorRestorer(const UserSeparatorRestorer&) = delete;
    UserSeparatorRestorer& operator=(const UserSeparatorRestorer&) = delete;
    ~UserSeparatorRestorer() { RestoreUserSeparator(); }
};
