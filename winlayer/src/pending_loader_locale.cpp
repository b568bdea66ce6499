// Temporary: the picture loader comes with its own branch; this file
// only lets the layer link until it is merged, and goes then.
#include "winlayer/testing.h"

WINLAYER_API HANDLE WINAPI LoadImageW(HINSTANCE, LPCWSTR, UINT, int, int, UINT) { return nullptr; }
