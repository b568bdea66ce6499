// Test and host controls of the Linux Windows layer; nothing like them exists on Windows.
#pragma once

#include "winlayer/win32_api.h"

// Object kinds as the counters and the failure seam know them (the OBJ_* values of GetObjectType).
// Counters count every object of that kind made or destroyed in this process; stock objects are
// neither made nor destroyed.
WINLAYER_API long WlObjectsCreated(DWORD objectType);
WINLAYER_API long WlObjectsDestroyed(DWORD objectType);
WINLAYER_API long WlObjectsAlive(DWORD objectType);

// The next `count` creations of objects of this kind fail as GDI fails when it runs out of
// resources (null), one after another; 0 cancels.
WINLAYER_API void WlFailNextCreations(DWORD objectType, int count);

// Selections of objects of this kind into a device context, counted from this call, fail from
// the `first` (1 for the next) for `count` of them, leaving the device context as it was:
// SelectObject gives null, and for OBJ_REGION SelectClipRgn gives ERROR (a clip's removal
// included); a count of 0 cancels.
WINLAYER_API void WlFailSelections(DWORD objectType, int first, int count);

// The next locale query (GetUserDefaultLCID or GetLocaleInfoW) throws a C++ exception, to drive
// the catch-all paths of its callers.
WINLAYER_API void WlThrowOnNextLocaleQuery(void);

// The next LoadImageW raises a real processor fault (an access violation) inside the layer, after
// it has opened the file: a fault in a system function while the plug-in calls it.
WINLAYER_API void WlFaultInNextImageLoad(void);

// The `nth` call from now (1 for the next) of the layer's function named `function` (DeleteObject,
// DeleteDC, SelectObject or SelectClipRgn) raises a real processor fault (an access violation)
// on entry, before it does anything; a few functions can be armed at once. A null function or an
// `nth` of 0 cancels them all. The name must outlive the armed call.
WINLAYER_API void WlFaultInCall(const char* function, int nth);

// The next `count` allocations of an object's or a picture's memory inside the layer fail as a
// full memory does (std::bad_alloc, which the layer turns into the call's failure value); 0
// cancels. Allocations of the C++ run-time's own are not counted.
WINLAYER_API void WlFailNextAllocations(int count);

// The next `count` reads of a file, by ReadFile or LoadImageW, fail as a failing disk does; 0
// cancels.
WINLAYER_API void WlFailNextFileReads(int count);

// The resolution memory device contexts report for LOGPIXELSX and LOGPIXELSY, any value, also
// those no display has (0, negative) that a test needs; hosts use WlSetDisplayResolution
// (winlayer/display.h).
WINLAYER_API void WlForceResolutionForTests(int dotsPerInch);

// How many times a large pixel block of a freed bitmap has been handed to a new one in this
// process (see winlayer/src/pixel_pool.h).
WINLAYER_API long WlPixelBlocksReused(void);
// The bytes of freed bitmaps' large blocks kept for reuse now, and a clock for the pool that runs
// `seconds` further ahead from now on: a kept block unused for 2 s goes back to the system at the
// next object the layer makes or destroys.
WINLAYER_API long long WlPixelBytesKept(void);
WINLAYER_API void WlPassPixelPoolTime(int seconds);

// The stock 1x1 monochrome bitmap that every new memory DC holds.
WINLAYER_API HBITMAP WlStockBitmap(void);

// Which row kernel 24 bpp pictures loaded from now on use: 0 the portable loop, 1 at most the
// SSSE3 shuffles, 2 the fastest this CPU has (AVX2 where present; the default). FALSE, and
// nothing changes, for any other value; FALSE also when the CPU lacks the kernel named, in which
// case the next slower one it has is used.
WINLAYER_API BOOL WlAllowBmpRowKernels(int fastest);
