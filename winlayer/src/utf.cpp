/*
 * Converts strings between UTF-16 and UTF-8 one code point at a time. Each direction decodes a
 * whole code point, then encodes it by its size, and the first malformed unit or sequence ends the
 * conversion with a failure. Neither function keeps state between calls.
 */
#include "utf.h"

#include <cstdint>

namespace winlayer {

std::optional<std::string> Utf16ToUtf8(const WCHAR* path) {
    std::string out;
    for (const WCHAR* p = path; *p != 0; ++p) {
        std::uint32_t code = *p;
        if (code >= 0xdc00 && code <= 0xdfff) return std::nullopt;
        if (code >= 0xd800 && code <= 0xdbff) {
            // Reading p[1] stays in bounds: after a trailing high surrogate it is the terminator,
            // which fails the range test.
            const std::uint32_t low = p[1];
            if (low < 0xdc00 || low > 0xdfff) return std::nullopt;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
            ++p;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            // The shift binds tighter than the |, so U+00E9 becomes C3 A9.
            out += static_cast<char>(0xc0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3f));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }
    return out;
}

bool Utf8ToUtf16(const std::string& bytes, std::u16string* out) {
    // On failure, out keeps the units converted before the bad sequence.
    out->clear();
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        // i is below size() here, so the unsigned subtraction cannot wrap; bytes[i + k] then stays
        // inside the string.
        if (bytes.size() - i - 1 < extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        // extra picks the minimum for the sequence length: E0 80 AF decodes to 0x2F, below 0x800,
        // and is refused.
        if (code < smallest[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        if (code >= 0x10000) {
            // At most 20 bits remain, ten for each surrogate: 0x1F600 leaves 0xF600, giving D83D
            // DE00.
            code -= 0x10000;
            out->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out->push_back(static_cast<char16_t>(code));
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace winlayer
