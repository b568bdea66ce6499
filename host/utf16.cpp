#include "host/utf16.h"

namespace {

// The length of the sequence a lead byte starts, or 0 for a byte that cannot start one.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

bool DecodeUtf8(const std::string& text, size_t at, char32_t* code, size_t* length) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const size_t size = SequenceLength(lead);
    if (size == 0 || at + size > text.size()) return false;
    char32_t value = size == 1 ? lead : lead & (0x7F >> size);
    for (size_t k = 1; k < size; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return false;
        value = (value << 6) | (next & 0x3F);
    }
    // The shortest form only, no surrogates, nothing beyond the last plane.
    static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[size] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    *code = value;
    *length = size;
    return true;
}

bool Utf8ToUtf16(const std::string& utf8, PluginString* out) {
    out->clear();
    out->reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t code = 0;
        size_t length = 0;
        if (!DecodeUtf8(utf8, i, &code, &length)) return false;
        if (code >= 0x10000) {
            code -= 0x10000;
            out->push_back(static_cast<PVW_WCHAR>(0xD800 + (code >> 10)));
            out->push_back(static_cast<PVW_WCHAR>(0xDC00 + (code & 0x3FF)));
        } else {
            out->push_back(static_cast<PVW_WCHAR>(code));
        }
        i += length;
    }
    return true;
}
