#include "host/settings_input.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/printable.h"
#include "host/system.h"

namespace {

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
