// Numeric setting values: whole numbers from setting texts, and document length units.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "settings/number_text.h"

// The first code unit of the user's decimal separator, or '.' when it cannot be had. Asked of the
// system afresh on every call.
WCHAR GetDecimalSeparator();

// A setting's text as a whole number (ScaledNumber) with the user's decimal separator. 0 for text
// that is no number or on any failure.
int ParseScaledNumber(const WString& text, std::uint32_t decimals);

// Hundredths of a millimetre to thousandths of an inch, rounded half away from zero.
int ToThousandthInch(int value);
