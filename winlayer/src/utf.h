// The layer's one converter between the plug-in's UTF-16 and the system's UTF-8 (file names,
// the C library's locale data). Both directions refuse what is not well-formed rather than
// guess: nothing on the other side could name it either.
#pragma once

#include <optional>
#include <string>

#include "winlayer/win32_api.h"

namespace winlayer {

// A null-terminated UTF-16 string as UTF-8; nothing when it holds an unpaired surrogate (which
// names no file that Windows could open either).
std::optional<std::string> Utf16ToUtf8(const WCHAR* text);

// UTF-8 to UTF-16. False for a malformed sequence, an overlong form, a surrogate or a value past
// U+10FFFF.
bool Utf8ToUtf16(const std::string& bytes, std::u16string* out);

}  // namespace winlayer
