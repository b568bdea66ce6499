#include "host/settings_input.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/printable.h"
#include "host/system.h"
#include "host/utf16.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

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
            *error = "line " + std::to_string(number) + " has no '=': \"" + Printable(line) + "\"";
            return false;
        }
        pairs->push_back(pair);
    }
    return true;
}

bool ReadSettingsFile(const std::string& path, SettingPairs* pairs, std::string* error) {
    std::unique_ptr<std::FILE, FileCloser> file(OpenFileUtf8(path, "rb"));
    if (!file) {
        *error = "cannot read the settings file " + Printable(path) + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) text.append(buffer, got);
    if (std::ferror(file.get())) {
        *error = "cannot read the settings file " + Printable(path) + ": " + std::strerror(errno);
        return false;
    }
    std::string lineError;
    if (!ParseSettingsText(text, pairs, &lineError)) {
        *error = "settings file " + Printable(path) + ": " + lineError;
        return false;
    }
    return true;
}
