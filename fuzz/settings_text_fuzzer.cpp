// Feeds arbitrary bytes to ParseSettingsText, the hosts' reader of settings files, which a user
// may point at any file. Beyond the sanitizers' checks it keeps its promises: a refusal names the
// line it stopped at; the pairs taken are each a line of the text split at its first '=', in the
// text's order, valid UTF-8 without a line break; and the text written back from those pairs reads
// as the same pairs.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/settings_text.h"
#include "host/utf16.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool HoldsLineBreak(const std::string& text) { return text.find('\n') != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    SettingPairs pairs;
    std::string error;
    if (!ParseSettingsText(text, &pairs, &error)) {
        Require(error.rfind("line ", 0) == 0);
        return 0;
    }
    Require(error.empty());
    std::string written;
    std::size_t searchedTo = 0;
    for (const SettingPair& pair : pairs) {
        Require(pair.key.find('=') == std::string::npos);
        Require(!HoldsLineBreak(pair.key) && !HoldsLineBreak(pair.value));
        Require(IsValidUtf8(pair.key) && IsValidUtf8(pair.value));
        // Each pair is found in the text after the one before it.
        const std::size_t at = text.find(pair.key + "=" + pair.value, searchedTo);
        Require(at != std::string::npos);
        searchedTo = at + pair.key.size() + 1 + pair.value.size();
        written += pair.key + "=" + pair.value + "\n";
    }
    // Written back, a value ending in CR loses it (a CR before the line's end is the CR LF's), and
    // a first key that starts with a byte-order mark loses the mark: the text written back is
    // read again only where neither arises.
    for (const SettingPair& pair : pairs) {
        if (!pair.value.empty() && pair.value.back() == '\r') return 0;
    }
    if (!pairs.empty() && pairs.front().key.rfind("\xEF\xBB\xBF", 0) == 0) return 0;
    SettingPairs again;
    std::string againError;
    Require(ParseSettingsText(written, &again, &againError));
    Require(again.size() == pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        Require(again[i].key == pairs[i].key && again[i].value == pairs[i].value);
    }
    return 0;
}
