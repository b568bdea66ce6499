// Numeric setting values: whole numbers from setting texts, and document length units.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// The first code unit of the user's decimal separator, or '.' when it cannot be had. Asked of the
// system afresh on every call.
WCHAR GetDecimalSeparator();

// A setting's text as a whole number: the user's separator becomes '.', the value is scaled by
// 10^decimals and rounded half away from zero. 0 for text that is no number or on any failure.
int ParseScaledNumber(const WString& text, std::uint32_t decimals);

// Hundredths of a millimetre to thousandths of an inch, rounded half away from zero.
int ToThousandthInch(int value);

// The number at the start of a zero-terminated text: white space, a sign, digits with at most one
// '.', an exponent. '.' is the decimal point whatever the process's C locale says; any code unit
// that cannot continue the number, a non-ASCII one included, ends it. 0 when there is no number;
// +-infinity beyond the double range.
double ParseLeadingDouble(const WCHAR* text);

// x truncated toward zero and held within [low, high]; 0 for not-a-number. Every conversion of a
// computed double to an integer goes through here, so an extreme setting gives a defined result.
std::int32_t TruncateClamped(double x, std::int32_t low, std::int32_t high);
