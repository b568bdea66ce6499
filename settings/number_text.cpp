#include "settings/number_text.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/decimal.h"

namespace {

bool IsAsciiDigit(WCHAR c) { return c >= WCHAR('0') && c <= WCHAR('9'); }

bool IsAsciiSpace(WCHAR c) { return c == WCHAR(' ') || (c >= WCHAR('\t') && c <= WCHAR('\r')); }

// Decimal exponent of the leading non-zero digit of "digits[.digits]" times 10^exponent: its sign
// tells overflow from underflow when the value leaves the double range.
long long LeadingMagnitude(const std::string& mantissa, long long exponent) {
    const std::string::size_type point = mantissa.find('.');
    const std::string::size_type integerEnd = point == std::string::npos ? mantissa.size() : point;
    const std::string::size_type first = mantissa.find_first_not_of("0.");
    if (first == std::string::npos) return std::numeric_limits<long long>::min();
    if (first < integerEnd) return static_cast<long long>(integerEnd - first - 1) + exponent;
    return exponent - static_cast<long long>(first - point);
}

}  // namespace

double ParseLeadingDouble(const WCHAR* text) {
    const WCHAR* p = text;
    while (IsAsciiSpace(*p)) ++p;
    bool negative = false;
    if (*p == WCHAR('+') || *p == WCHAR('-')) {
        negative = *p == WCHAR('-');
        ++p;
    }
    // The leading zero keeps ".5" in the form every converter accepts; it changes no value.
    std::string number = "0";
    bool anyDigit = false;
    bool seenPoint = false;
    for (;; ++p) {
        if (IsAsciiDigit(*p)) {
            number.push_back(static_cast<char>(*p));
            anyDigit = true;
        } else if (*p == WCHAR('.') && !seenPoint) {
            number.push_back('.');
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return 0.0;
    const std::string mantissa = number;
    long long exponent = 0;
    if (*p == WCHAR('e') || *p == WCHAR('E')) {
        const WCHAR* q = p + 1;
        bool negativeExponent = false;
        if (*q == WCHAR('+') || *q == WCHAR('-')) negativeExponent = *q++ == WCHAR('-');
        if (IsAsciiDigit(*q)) {
            for (; IsAsciiDigit(*q); ++q) {
                if (exponent < 1000000000) exponent = exponent * 10 + (*q - WCHAR('0'));
            }
            if (negativeExponent) exponent = -exponent;
            number += 'e' + std::to_string(exponent);
        }
    }
    double value = 0.0;
    const auto parsed =
        platform::DecimalToDouble(number.data(), number.data() + number.size(), value);
    if (parsed.ec == std::errc::result_out_of_range) {
        value = LeadingMagnitude(mantissa, exponent) > 0 ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

std::int32_t TruncateClamped(double x, std::int32_t low, std::int32_t high) {
    if (std::isnan(x)) return 0;
    if (x <= static_cast<double>(low)) return low;
    if (x >= static_cast<double>(high)) return high;
    return static_cast<std::int32_t>(x);
}

int ScaledNumber(const WString& text, WCHAR separator, std::uint32_t decimals) {
    WString copy(text);
    const WString::size_type at = copy.find(separator);
    if (at != WString::npos) copy[at] = WCHAR('.');
    double x = ParseLeadingDouble(copy.c_str());
    // Once x is 0 or infinite further multiplications change nothing; stopping keeps a huge
    // count of decimal places from taking seconds.
    for (std::uint32_t i = 0; i < decimals && x != 0.0 && std::isfinite(x); ++i) x = x * 10.0;
    if (x > 0) {
        x = x + 0.5;
    } else {
        x = x - 0.5;
    }
    // Values beyond the 32-bit range saturate; not-a-number cannot arise from the text.
    return TruncateClamped(x, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max());
}
