/* Public interface of the watermark preview plug-in, for hosts.
 *
 * A host loads the library (LoadLibraryW on Windows, dlopen elsewhere), resolves the three request
 * functions by name or by ordinal, and calls them in this order:
 *   PVW_CreateObject once; PVW_PaintImage for every repaint, each time with the complete current
 *   settings; PVW_ReleaseObject once, after which the object pointer is dead.
 * The host owns the settings list and the device context; the plug-in copies what it keeps and
 * holds no pointer into the list after a call returns. One object must not be used from two threads
 * at once. No exception or processor fault leaves the plug-in: failures are reported by results.
 */
#ifndef WATERMARK_PREVIEW_PLUGIN_H
#define WATERMARK_PREVIEW_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#if !defined(__cplusplus)
#include <stddef.h> /* wchar_t is a keyword only in C++ */
#endif
typedef wchar_t PVW_WCHAR;
/* The 32-bit DLL's calling convention; a 64-bit compiler ignores it (x64 has only one). */
#define PVW_CALL __stdcall
#define PVW_EXPORT
#else
#if defined(__cplusplus)
typedef char16_t PVW_WCHAR;
#else
#include <uchar.h>
typedef char16_t PVW_WCHAR;
#endif
#define PVW_CALL
#define PVW_EXPORT __attribute__((visibility("default")))
#endif

/* The device context of the canvas: the bitmap selected into it is the preview area. */
typedef struct HDC__* PVW_HDC;

/* One key/value pair of the host's singly linked settings list. Strings are zero-terminated UTF-16;
 * a node whose key or value is null is skipped. The first node with a given key wins. A node is
 * three pointers: 12 bytes for the 32-bit (x86) DLL, 24 bytes for the 64-bit (x64) DLL. */
typedef struct SettingNode {
    const PVW_WCHAR* key;
    const PVW_WCHAR* value;
    const struct SettingNode* next;
} SettingNode;

/* Ordinals of the exports in the Windows DLL. */
#define PVW_ORDINAL_CREATE_OBJECT 1
#define PVW_ORDINAL_PAINT_IMAGE 2
#define PVW_ORDINAL_RELEASE_OBJECT 3
#define PVW_ORDINAL_DLLMAIN 4

/* A new preview object, or null. */
PVW_EXPORT void* PVW_CALL PVW_CreateObject(void);
/* Paints the preview of `settings` into the bitmap selected into `canvas`: 1 when painted, else 0.
 */
PVW_EXPORT int PVW_CALL PVW_PaintImage(void* object, const SettingNode* settings, PVW_HDC canvas);
/* Destroys the object; null is ignored. */
PVW_EXPORT void PVW_CALL PVW_ReleaseObject(void* object);

typedef void*(PVW_CALL* PVW_CreateObjectFn)(void);
typedef int(PVW_CALL* PVW_PaintImageFn)(void* object, const SettingNode* settings, PVW_HDC canvas);
typedef void(PVW_CALL* PVW_ReleaseObjectFn)(void* object);

#ifdef __cplusplus
}
#endif

#endif
