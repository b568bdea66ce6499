// Settings as the user writes them: `key=value` on the command line or one pair a line in a
// UTF-8 settings file. Pairs stay in the order given, duplicates included: the plug-in, not the
// host, decides that the first of two equal keys wins. Text only: reading the files is
// settings_input.h's.
#pragma once

#include <string>
#include <vector>

struct SettingPair {
    std::string key;    // UTF-8
    std::string value;  // UTF-8, possibly empty
};
using SettingPairs = std::vector<SettingPair>;

// The value of the first pair with `key`, or null: the plug-in keeps the first of two equal keys.
const std::string* FirstValue(const SettingPairs& pairs, const std::string& key);

// Splits at the first '=': the key before it, the value after it, both exactly as written.
// False when there is no '='.
bool ParsePair(const std::string& text, SettingPair* pair);

// The pairs of a settings file's text: lines end in LF or CR LF, a line whose first non-blank
// character is '#' is a comment, a blank line is skipped, a leading byte-order mark is ignored.
// On a malformed line or invalid UTF-8, false with `error` naming the line.
bool ParseSettingsText(const std::string& text, SettingPairs* pairs, std::string* error);

// At most the first few dozen characters of a line, made printable, with "..." and the line's
// length when it was cut: what an error message shows of a bad line.
std::string LineExcerpt(const std::string& line);
