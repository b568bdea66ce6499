/* A driver vendor's DLL that links the released import library and has no DllMain of its own. Its
 * run-time library's start-up code calls the DLL's DllMain, or a default one where the DLL has
 * none: MinGW's start-up code and default are in its libraries, linked after the import library;
 * with MSVC's tools, where there is no run-time library here, the file plays that part itself.
 * The DLL must import the plug-in's functions and not its DllMain. */
#include "watermark_preview_plugin.h"

__declspec(dllexport) void* PVW_CALL VendorPreviewObject(void) { return PVW_CreateObject(); }

#if defined(_MSC_VER)
int __stdcall DllMain(void* instance, unsigned long reason, void* reserved);

int __stdcall DefaultDllMain(void* instance, unsigned long reason, void* reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return 1;
}

/* The default takes DllMain's place only where no object or library defines DllMain. */
#if defined(_M_IX86)
#pragma comment(linker, "/alternatename:_DllMain@12=_DefaultDllMain@12")
#else
#pragma comment(linker, "/alternatename:DllMain=DefaultDllMain")
#endif

int __stdcall VendorStart(void* instance, unsigned long reason, void* reserved) {
    return DllMain(instance, reason, reserved);
}
#endif
