// Reading a decimal number into the nearest double. Where the C++ library has the floating-point
// std::from_chars (it says so with __cpp_lib_to_chars) it is used as it is; the WebAssembly
// target's library has none, nor has LLVM 19's libc++ of the ARM64 Windows build, and strtod,
// which rounds to nearest as well, stands in. It knows only the "C" locale in WebAssembly; on
// Windows it reads the C run-time's current locale, which a host may have set.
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

// As std::from_chars(first, last, value) for "digits[.digits][e[-]digits]": the double nearest
// to the text, or result_out_of_range (value unchanged) when it overflows or underflows to zero.
inline std::from_chars_result DecimalToDouble(const char* first, const char* last, double& value) {
#if !defined(__cpp_lib_to_chars)
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    const char* stop = first + (end - text.c_str());
    // strtod reports a subnormal result as a range error too; from_chars keeps it.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0.0)) {
        return {stop, std::errc::result_out_of_range};
    }
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    value = parsed;
    return {stop, std::errc()};
#else
    return std::from_chars(first, last, value);
#endif
}

}  // namespace platform
