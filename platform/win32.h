// The one place that picks the platform: the real Windows headers when building the DLL,
// the project's own Windows layer elsewhere. Everything in plugin/, settings/, render/ and
// faults/ includes this header and nothing platform-specific.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#define WIDE(text) L##text
#else
#include "winlayer/win32_api.h"
#define WIDE(text) u##text
#endif

#include <string>
#include <type_traits>

// One 16-bit wide character type on both targets: wchar_t on Windows, char16_t elsewhere.
static_assert(sizeof(WCHAR) == 2 && std::is_unsigned<WCHAR>::value,
              "settings are UTF-16 code units compared as unsigned numbers");
using WString = std::basic_string<WCHAR>;
