#include "settings/numbers.h"

#include <cmath>
#include <limits>

#include "platform/system_calls.h"
WCHAR GetDecimalSeparator() {
    WCHAR result = WCHAR('.');
    try {
        const LCID locale = sys::GetUserDefaultLCID();
        const int length = sys::GetLocaleInfoW(locale, LOCALE_SDECIMAL, nullptr, 0);
        // A length of 0 is the query's failure; asking again with size 0 would only ask the
        // length once more, and the first code unit of an empty buffer is no separator.
        if (length > 0) {
            WString buffer(static_cast<std::size_t>(length), WCHAR(0));
            if (sys::GetLocaleInfoW(locale, LOCALE_SDECIMAL, &buffer[0], length) != 0) {
                result = buffer[0];
            }
        }
    } catch (...) {
    }
    return result;
}

int ParseScaledNumber(const WString& text, std::uint32_t decimals) {
    try {
        return ScaledNumber(text, GetDecimalSeparator(), decimals);
    } catch (...) {
        return 0;
    }
}

int ToThousandthInch(int value) {
    double y = static_cast<double>(value) * 100.0 / 254.0;
    if (y >= 0) {
        y = y + 0.5;
    } else {
        y = y - 0.5;
    }
    return TruncateClamped(y, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max());
}
