// Reading a decimal number into the nearest double. Where the C++ library has the floating-point
// std::from_chars (it says so with __cpp_lib_to_chars) it is used as it is; the WebAssembly
// target's library has none, nor has LLVM 19's libc++ of the ARM64 Windows build, and strtod,
// which rounds to nearest as well, stands in. strtod reads the decimal point of the C run-time's
// current locale, which a host may have set: it is given the number without one, its digits as
// one integer and the point moved into the exponent, which no locale reads otherwise.
#pragma once

#include <charconv>
#include <system_error>

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#endif

namespace platform {

#if !defined(__cpp_lib_to_chars)
namespace decimal_detail {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the digits from `at`, appending them to `digits`.
inline const char* TakeDigits(const char* at, const char* last, std::string& digits) {
    for (; at != last && IsDigit(*at); ++at) digits.push_back(*at);
    return at;
}

}  // namespace decimal_detail
#endif

// As std::from_chars(first, last, value) for "digits[.digits][e[-]digits]": the double nearest
// to the text, or result_out_of_range (value unchanged) when it overflows or underflows to zero.
inline std::from_chars_result DecimalToDouble(const char* first, const char* last, double& value) {
#if !defined(__cpp_lib_to_chars)
    using decimal_detail::IsDigit;
    using decimal_detail::TakeDigits;
    std::string digits;
    const char* at = TakeDigits(first, last, digits);
    long long exponent = 0;
    if (at != last && *at == '.') {
        const std::string::size_type integerDigits = digits.size();
        at = TakeDigits(at + 1, last, digits);
        exponent = -static_cast<long long>(digits.size() - integerDigits);
    }
    if (digits.empty()) return {first, std::errc::invalid_argument};
    if (at != last && (*at == 'e' || *at == 'E')) {
        const char* q = at + 1;
        const bool negative = q != last && *q == '-';
        if (q != last && (*q == '-' || *q == '+')) ++q;
        if (q != last && IsDigit(*q)) {
            long long written = 0;
            for (; q != last && IsDigit(*q); ++q) {
                // Past a billion the value is infinite or zero whatever the digits; the bound
                // keeps the sum below from overflowing.
                if (written < 1000000000) written = written * 10 + (*q - '0');
            }
            exponent += negative ? -written : written;
            at = q;
        }
    }
    const std::string text = digits + 'e' + std::to_string(exponent);
    errno = 0;
    const double parsed = std::strtod(text.c_str(), nullptr);
    // strtod reports a subnormal result as a range error too; from_chars keeps it.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0.0)) {
        return {at, std::errc::result_out_of_range};
    }
    value = parsed;
    return {at, std::errc()};
#else
    return std::from_chars(first, last, value);
#endif
}

}  // namespace platform
