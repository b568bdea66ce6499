// Settings files and standard input read into pairs (settings_text.h parses their text).
#pragma once

#include <cstddef>
#include <string>

#include "host/settings_text.h"

// The most a settings source may hold. A real settings file holds a few hundred bytes; anything
// past this (a device, a picture given by mistake) is refused as soon as that much is read.
constexpr std::size_t kMaxSettingsBytes = std::size_t{1} << 20;

// The path that names standard input as a settings source.
constexpr const char* kStandardStreamPath = "-";

// Reads and parses a settings file ("-": standard input), appending its pairs. A source larger
// than kMaxSettingsBytes is refused unparsed.
bool ReadSettingsFile(const std::string& path, SettingPairs* pairs, std::string* error);
