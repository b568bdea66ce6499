#include "host/settings_input.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/printable.h"
#include "host/system.h"
#include "host/utf16.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr std::size_t kExcerptBytes = 60;

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// How the messages name a settings source.
std::string SourceName(const std::string& path) {
    return path == kStandardStreamPath ? "the settings on standard input"
                                       : "the settings file " + Printable(path);
}

// The whole of `file`, or false with `error` set: when it cannot be read, and when it holds more
// than kMaxSettingsBytes, which is found by reading one byte past the limit at most.
bool ReadBounded(std::FILE* file, const std::string& path, std::string* text, std::string* error) {
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        text->append(buffer, got);
        if (text->size() > kMaxSettingsBytes) {
            *error = SourceName(path) + " holds more than " +
                     std::to_string(kMaxSettingsBytes >> 20) +
                     " MiB: settings are key=value lines of a few hundred bytes";
            return false;
        }
    }
    if (std::ferror(file)) {
        *error = "cannot read " + SourceName(path) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A settings file names its picture as tools that read settings files do: a relative path is
// taken from the file's own folder, so the file works wherever it and its picture are moved.
void TakePicturesFromFolderOf(const std::string& settingsPath, SettingPairs* pairs) {
    const std::string folder = FolderOf(settingsPath);
    if (folder.empty()) return;
    for (SettingPair& pair : *pairs) {
        if (pair.key == "piw_filepath" && IsRelativePath(pair.value)) {
            pair.value = JoinPath(folder, pair.value);
        }
    }
}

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
            *error = "line " + std::to_string(number) + " has no '=': " + LineExcerpt(line);
            return false;
        }
        pairs->push_back(pair);
    }
    return true;
}

bool ReadSettingsFile(const std::string& path, SettingPairs* pairs, std::string* error) {
    const bool standardInput = path == kStandardStreamPath;
    std::unique_ptr<std::FILE, FileCloser> opened(standardInput ? nullptr
                                                                : OpenFileUtf8(path, "rb"));
    std::FILE* file = standardInput ? BinaryStandardInput() : opened.get();
    if (file == nullptr) {
        *error = "cannot read " + SourceName(path) + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    if (!ReadBounded(file, path, &text, error)) return false;
    std::string lineError;
    SettingPairs read;
    if (!ParseSettingsText(text, &read, &lineError)) {
        *error = SourceName(path) + ": " + lineError;
        return false;
    }
    if (!standardInput) TakePicturesFromFolderOf(path, &read);
    pairs->insert(pairs->end(), read.begin(), read.end());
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
