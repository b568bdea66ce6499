// Reads of the host's memory: the settings list's nodes and the code units of its strings. Each is
// a function of its own, defined in a file of its own, so that to its callers it is a call that
// may throw: a fault on a bad pointer of the host's then comes out of a call, which every
// compiler's exception tables describe. (GCC can describe a faulting load anywhere; clang, which
// builds the ARM64 DLL, describes calls alone and takes a function without them for one that
// cannot throw, dropping the handlers around its calls.)
#pragma once

#include "watermark_preview_plugin.h"

SettingNode ReadHostNode(const SettingNode* node);
PVW_WCHAR ReadHostUnit(const PVW_WCHAR* unit);
