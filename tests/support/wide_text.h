// Setting texts in test messages: ASCII as it is, every other code unit as \uXXXX.
#pragma once

#include <cstdio>
#include <string>

#include "platform/win32.h"

inline std::string Printable(const WString& text) {
    std::string out;
    for (const WCHAR unit : text) {
        if (unit >= 0x20 && unit < 0x7F) {
            out.push_back(static_cast<char>(unit));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
            out += escaped;
        }
    }
    return out;
}
