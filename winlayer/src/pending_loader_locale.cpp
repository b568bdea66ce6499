// Temporary: the locale queries come with their own branches; this file
// only lets the layer link until they are merged, and goes then.
#include "winlayer/testing.h"

WINLAYER_API LCID WINAPI GetUserDefaultLCID(void) { return 0; }

WINLAYER_API int WINAPI GetLocaleInfoW(LCID, LCTYPE, LPWSTR, int) { return 0; }

WINLAYER_API void WlThrowOnNextLocaleQuery(void) {}
