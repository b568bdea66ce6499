// A C++ host includes the public header before anything else: it must compile on its own, and its
// declarations must fit the pointer types a host resolves the exports into.
#include "watermark_preview_plugin.h"

static_assert(sizeof(PVW_WCHAR) == 2, "settings strings are UTF-16 code units");
static_assert(sizeof(SettingNode) == 3 * sizeof(void*), "a node is three pointers");

extern const PVW_CreateObjectFn header_alone_cxx_create = &PVW_CreateObject;
extern const PVW_PaintImageFn header_alone_cxx_paint = &PVW_PaintImage;
extern const PVW_ReleaseObjectFn header_alone_cxx_release = &PVW_ReleaseObject;

static const PVW_WCHAR kKey[] = {'p', 'i', 'w', '_', 's', 'i', 'z', 'e', 0};
static const PVW_WCHAR kValue[] = {'1', '0', '0', 0};
extern const SettingNode header_alone_cxx_settings = {kKey, kValue, nullptr};
