#include "plugin/host_memory.h"

SettingNode ReadHostNode(const SettingNode* node) { return *node; }

PVW_WCHAR ReadHostUnit(const PVW_WCHAR* unit) { return *unit; }
