/* A C host includes the public header before anything else: it must compile on its own, and its
 * declarations must fit the pointer types a host resolves the exports into. */
#include "watermark_preview_plugin.h"

_Static_assert(sizeof(PVW_WCHAR) == 2, "settings strings are UTF-16 code units");
_Static_assert(sizeof(SettingNode) == 3 * sizeof(void*), "a node is three pointers");

PVW_CreateObjectFn header_alone_c_create = &PVW_CreateObject;
PVW_PaintImageFn header_alone_c_paint = &PVW_PaintImage;
PVW_ReleaseObjectFn header_alone_c_release = &PVW_ReleaseObject;

static const PVW_WCHAR header_alone_c_key[] = {'p', 'i', 'w', '_', 's', 'i', 'z', 'e', 0};
static const PVW_WCHAR header_alone_c_value[] = {'1', '0', '0', 0};
const SettingNode header_alone_c_settings = {header_alone_c_key, header_alone_c_value, 0};

const int header_alone_c_ordinals[] = {PVW_ORDINAL_CREATE_OBJECT, PVW_ORDINAL_PAINT_IMAGE,
                                       PVW_ORDINAL_RELEASE_OBJECT, PVW_ORDINAL_DLLMAIN};
