// The store of the host's key/value pairs.
#pragma once

#include <map>

#include "platform/win32.h"

// Ordered by UTF-16 code units compared as unsigned numbers (WCHAR is unsigned on both targets),
// the shorter key first when one is a prefix of the other; unique keys, exact comparison.
using SettingsMap = std::map<WString, WString>;
