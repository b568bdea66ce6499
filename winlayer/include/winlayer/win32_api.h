// The Windows interfaces that the plug-in and its hosts use, for Linux.
//
// Same names, types and constants as on Windows, so the plug-in's code is one source. Only what the
// plug-in, its hosts and its tests call is here; behaviour follows what the real GDI does.
// Handles are checked entries of one table inside libwinlayer: a stale, unknown or wrongly typed
// handle makes a call fail (null, 0 or FALSE), never crash.
//
// A host may be written in C (C99 or later) as well as in C++: the header is both, and the
// functions have C linkage either way.
#pragma once

#include <stddef.h>
#include <stdint.h>
#if defined(__cplusplus)
// The layer's own code and C++ hosts have the std:: names too.
#include <cstddef>
#include <cstdint>
#define WINLAYER_LINKAGE extern "C"
#else
#include <uchar.h>  // char16_t, a keyword only in C++
#define WINLAYER_LINKAGE extern
#endif

#if defined(WINLAYER_BUILD)
#define WINLAYER_API WINLAYER_LINKAGE __attribute__((visibility("default")))
#else
#define WINLAYER_API WINLAYER_LINKAGE
#endif

// x86-64 and other Linux targets have a single calling convention.
#define WINAPI
#define APIENTRY
#define CALLBACK

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef uint32_t ULONG;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD COLORREF;
typedef DWORD LCID;
typedef DWORD LCTYPE;
typedef char16_t WCHAR;  // UTF-16 code unit, as wchar_t is on Windows
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* HANDLE;
typedef int64_t LONGLONG;
typedef DWORD* LPDWORD;

typedef void* HGDIOBJ;
typedef struct HDC__* HDC;
typedef struct HBITMAP__* HBITMAP;
typedef struct HPEN__* HPEN;
typedef struct HBRUSH__* HBRUSH;
typedef struct HRGN__* HRGN;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

typedef struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;
typedef struct SIZE {
    LONG cx;
    LONG cy;
} SIZE;
typedef struct POINT {
    LONG x;
    LONG y;
} POINT;

typedef struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP;

typedef struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO;

#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
// What the colour calls return when they fail.
#define CLR_INVALID 0xFFFFFFFFu

// Raster operation, object types, device capabilities, pens, regions.
#define SRCCOPY 0x00CC0020u
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_REGION 8
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define PS_SOLID 0
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define BLACKONWHITE 1

// Device-independent bitmaps.
#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0

// Image loading.
#define IMAGE_BITMAP 0
#define LR_LOADFROMFILE 0x00000010u

// Locale.
#define LOCALE_SDECIMAL 0x0000000Eu
#define LOCALE_USER_DEFAULT 0x0400u

// Loader notifications.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// Structured exceptions.
#define EXCEPTION_MAXIMUM_PARAMETERS 15
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_NONCONTINUABLE 0x1u

typedef struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    struct EXCEPTION_RECORD* ExceptionRecord;
    LPVOID ExceptionAddress;
    DWORD NumberParameters;
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
} EXCEPTION_RECORD;

typedef struct CONTEXT CONTEXT;  // the processor state; never looked into here

typedef struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord;
    CONTEXT* ContextRecord;
} EXCEPTION_POINTERS;

// Device contexts and objects.
WINLAYER_API HDC WINAPI CreateCompatibleDC(HDC dc);
WINLAYER_API BOOL WINAPI DeleteDC(HDC dc);
WINLAYER_API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
WINLAYER_API BOOL WINAPI DeleteObject(HGDIOBJ object);
WINLAYER_API HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);
WINLAYER_API int WINAPI GetObjectW(HANDLE object, int size, LPVOID buffer);
WINLAYER_API DWORD WINAPI GetObjectType(HGDIOBJ object);
WINLAYER_API int WINAPI GetDeviceCaps(HDC dc, int index);
WINLAYER_API COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
WINLAYER_API COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);

// Bitmaps.
WINLAYER_API HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
WINLAYER_API HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage,
                                             void** bits, HANDLE section, DWORD offset);

// Drawing.
WINLAYER_API BOOL WINAPI BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc,
                                int ySrc, DWORD rop);
WINLAYER_API BOOL WINAPI StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc,
                                    int ySrc, int widthSrc, int heightSrc, DWORD rop);
WINLAYER_API HPEN WINAPI CreatePen(int style, int width, COLORREF color);
WINLAYER_API HBRUSH WINAPI CreateSolidBrush(COLORREF color);
WINLAYER_API BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
WINLAYER_API COLORREF WINAPI GetPixel(HDC dc, int x, int y);

// Regions and clipping.
WINLAYER_API HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
WINLAYER_API int WINAPI SelectClipRgn(HDC dc, HRGN region);
WINLAYER_API int WINAPI GetClipRgn(HDC dc, HRGN region);
WINLAYER_API int WINAPI GetRgnBox(HRGN region, RECT* box);

// Image loading (USER32 on Windows).
WINLAYER_API HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width,
                                      int height, UINT flags);

// Locale and loader (KERNEL32 on Windows).
// Files, for reading only: an existing regular file opened with GENERIC_READ and OPEN_EXISTING
// (anything else, a folder, a pipe or a device included, fails with INVALID_HANDLE_VALUE), read
// from its start on, its size as it was when opened. A handle that is not an open file's makes
// every call fail.
typedef struct SECURITY_ATTRIBUTES SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef struct OVERLAPPED OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;
typedef union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
} LARGE_INTEGER;
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define GENERIC_READ 0x80000000u
#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define FILE_SHARE_DELETE 0x4u
#define OPEN_EXISTING 3u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define FILE_TYPE_UNKNOWN 0x0u
#define FILE_TYPE_DISK 0x1u
WINLAYER_API HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share,
                                       LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                       DWORD flags, HANDLE templateFile);
WINLAYER_API BOOL WINAPI GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
// FILE_TYPE_DISK for an open file (every one is a regular file), FILE_TYPE_UNKNOWN otherwise.
WINLAYER_API DWORD WINAPI GetFileType(HANDLE file);
WINLAYER_API BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read,
                                  LPOVERLAPPED overlapped);
WINLAYER_API BOOL WINAPI CloseHandle(HANDLE object);

WINLAYER_API LCID WINAPI GetUserDefaultLCID(void);
WINLAYER_API int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
WINLAYER_API BOOL WINAPI DisableThreadLibraryCalls(HMODULE module);
