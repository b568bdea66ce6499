// Numbers read from setting texts, by the text alone: no locale, no system call, so that what
// reads untrusted text can be exercised on its own.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// The number at the start of a zero-terminated text: white space, a sign, digits with at most one
// '.', an exponent. '.' is the decimal point whatever the process's C locale says; any code unit
// that cannot continue the number, a non-ASCII one included, ends it. 0 when there is no number;
// +-infinity beyond the double range.
double ParseLeadingDouble(const WCHAR* text);

// x truncated toward zero and held within [low, high]; 0 for not-a-number. Every conversion of a
// computed double to an integer goes through here, so an extreme setting gives a defined result.
std::int32_t TruncateClamped(double x, std::int32_t low, std::int32_t high);

// `text` as a whole number: its first `separator` becomes '.', the leading number is scaled by
// 10^decimals and rounded half away from zero, and held within the 32-bit range. 0 for text that
// is no number.
int ScaledNumber(const WString& text, WCHAR separator, std::uint32_t decimals);
