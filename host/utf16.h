// UTF-8 text of the command line and of settings files turned into the plug-in's UTF-16.
#pragma once

#include <cstddef>
#include <string>

#include "watermark_preview_plugin.h"

using PluginString = std::basic_string<PVW_WCHAR>;

// The code point whose UTF-8 sequence starts at `at`, and the length of that sequence. False for
// a byte that starts no valid sequence: a stray continuation byte, a truncated or overlong
// sequence, an encoded surrogate or a code point above U+10FFFF.
bool DecodeUtf8(const std::string& text, size_t at, char32_t* code, size_t* length);

// Converts `utf8` to UTF-16. Invalid UTF-8 gives false and leaves `out` unspecified: a wrong
// character would reach the plug-in silently, so it is refused instead.
bool Utf8ToUtf16(const std::string& utf8, PluginString* out);

inline bool IsValidUtf8(const std::string& text) {
    PluginString ignored;
    return Utf8ToUtf16(text, &ignored);
}
