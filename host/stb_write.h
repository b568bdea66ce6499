// The PNG encoder, from the system's header-only stb package; compiled once, in stb_write.cpp.
#pragma once

#if __has_include(<stb/stb_image_write.h>)
#include <stb/stb_image_write.h>
#else
#include <stb_image_write.h>
#endif
