#include "host/settings_text.h"

#include <cstddef>

#include "host/printable.h"
#include "host/utf16.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr std::size_t kExcerptBytes = 60;

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

const std::string* FirstValue(const SettingPairs& pairs, const std::string& key) {
    for (const SettingPair& pair : pairs) {
        if (pair.key == key) return &pair.value;
    }
    return nullptr;
}

bool ParsePair(const std::string& text, SettingPair* pair) {
    const std::string::size_type equals = text.find('=');
    if (equals == std::string::npos) return false;
    pair->key = text.substr(0, equals);
    pair->value = text.substr(equals + 1);
    return true;
}

bool ParseSettingsText(const std::string& text, SettingPairs* pairs, std::string* error) {
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (int number = 1; start <= text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = 0;
        while (first < line.size() && IsBlank(line[first])) ++first;
        if (first == line.size() || line[first] == '#') continue;
        if (!IsValidUtf8(line)) {
            *error = "line " + std::to_string(number) + " is not valid UTF-8";
            return false;
        }
        // Keys and values are taken exactly, blanks included: the plug-in compares whole
        // strings, so trimming here would hide what a value really holds.
        SettingPair pair;
        if (!ParsePair(line, &pair)) {
            *error = "line " + std::to_string(number) + " has no '=': " + LineExcerpt(line);
            return false;
        }
        pairs->push_back(pair);
    }
    return true;
}

std::string LineExcerpt(const std::string& line) {
    if (line.size() <= kExcerptBytes) return "\"" + Printable(line) + "\"";
    // Cut before a character, not inside one, so the excerpt ends in what the line says.
    size_t cut = kExcerptBytes;
    while (cut > 0 && IsUtf8Continuation(line[cut])) --cut;
    return "\"" + Printable(line.substr(0, cut)) + "\"... (" + std::to_string(line.size()) +
           " bytes)";
}
