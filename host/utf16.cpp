#include "host/utf16.h"

namespace {

// The length of the sequence a lead byte starts, or 0 for a byte that cannot start one.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

bool Utf8ToUtf16(const std::string& utf8, PluginString* out) {
    out->clear();
    out->reserve(utf8.size());
    const size_t size = utf8.size();
    for (size_t i = 0; i < size;) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const int length = SequenceLength(lead);
        if (length == 0 || i + static_cast<size_t>(length) > size) return false;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The shortest form only, no surrogates, nothing beyond the last plane.
        static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out->push_back(static_cast<PVW_WCHAR>(0xD800 + (code >> 10)));
            out->push_back(static_cast<PVW_WCHAR>(0xDC00 + (code & 0x3FF)));
        } else {
            out->push_back(static_cast<PVW_WCHAR>(code));
        }
        i += static_cast<size_t>(length);
    }
    return true;
}
