/*
 * Walks the text one UTF-8 character at a time, copying printable ones whole and escaping the
 * rest.
 */
#include "host/printable.h"

#include "host/utf16.h"

namespace {

// Takes a decoded character, not a byte: 0x85 inside a longer character is no control, while
// U+0085 is.
bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

void AppendEscapedBytes(const std::string& text, size_t at, size_t count, std::string* out) {
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t k = at; k < at + count; ++k) {
        // Unsigned, so the shift cannot give a negative index: 0xC2 picks 'C' and '2'.
        const unsigned char byte = static_cast<unsigned char>(text[k]);
        *out += "\\x";
        *out += kHex[byte >> 4];
        *out += kHex[byte & 0xF];
    }
}

}  // namespace

std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t code = 0;
        size_t length = 0;
        if (!DecodeUtf8(text, i, &code, &length)) {
            AppendEscapedBytes(text, i, 1, &out);
            // Skips just the one bad byte, so a valid character right after it is still kept.
            ++i;
            continue;
        }
        if (code == '\t') {
            out += "\\t";
        } else if (code == '\n') {
            out += "\\n";
        } else if (code == '\r') {
            out += "\\r";
        } else if (IsControl(code)) {
            // U+0085 is stored as two bytes and comes out as \xC2\x85.
            AppendEscapedBytes(text, i, length, &out);
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out;
}
