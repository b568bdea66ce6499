// Feeds arbitrary setting texts to the plug-in's number reading (ParseLeadingDouble, ScaledNumber),
// which every numeric setting a host hands over goes through. The first byte chooses the decimal
// separator and the scale, the rest are the text's code units (each byte one unit, or with the
// choice's top bit pairs of bytes, little-endian, so that any UTF-16 unit arises). Beyond the
// sanitizers' checks: the leading number is never not-a-number, and wherever the text is made of
// what the C library's strtod reads the same way (ASCII digits, point, exponent, sign, blanks and
// any other ASCII that ends a number), it equals strtod's value in the C locale: exactly, and 0
// or that value where strtod's lies below the normal range.
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/number_text.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// Code units that strtod would take into a number where ours ends it: hexadecimal, infinity and
// not-a-number spellings start with these.
bool EndsOurNumberOnly(WCHAR c) { return std::strchr("xXiInNpP", static_cast<int>(c)) != nullptr; }

// The text as strtod's input, or empty when strtod would read it otherwise than ours does.
std::string AsStrtodInput(const WString& text) {
    std::string narrow;
    for (const WCHAR c : text) {
        if (c == 0 || c >= 0x80 || EndsOurNumberOnly(c)) return "";
        narrow.push_back(static_cast<char>(c));
    }
    return narrow;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::setlocale(LC_NUMERIC, "C");
    const std::uint8_t choice = data[0];
    const WCHAR separator = (choice & 1) != 0 ? WCHAR(',') : WCHAR('.');
    const std::uint32_t decimals = (choice >> 1) & 7;
    WString text;
    if ((choice & 0x80) != 0) {
        for (std::size_t i = 1; i + 1 < size; i += 2) {
            text.push_back(static_cast<WCHAR>(data[i] | data[i + 1] << 8));
        }
    } else {
        for (std::size_t i = 1; i < size; ++i) text.push_back(static_cast<WCHAR>(data[i]));
    }
    const std::size_t end = text.find(WCHAR(0));
    if (end != WString::npos) text.resize(end);

    const double ours = ParseLeadingDouble(text.c_str());
    Require(!std::isnan(ours));
    const std::string narrow = AsStrtodInput(text);
    if (!narrow.empty()) {
        const double theirs = std::strtod(narrow.c_str(), nullptr);
        if (std::fabs(theirs) >= DBL_MIN || theirs == 0.0) {
            Require(ours == theirs || (std::isinf(ours) && ours == theirs));
        } else {
            Require(ours == 0.0 || ours == theirs);
        }
    }

    // The separator is the only difference between a text and the same text written with '.'.
    WString pointed = text;
    const WString::size_type at = pointed.find(separator);
    if (at != WString::npos) pointed[at] = WCHAR('.');
    Require(ScaledNumber(text, separator, decimals) == ScaledNumber(pointed, WCHAR('.'), decimals));
    return 0;
}
