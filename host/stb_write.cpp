// The one translation unit that holds the encoder's code. It is third-party code, built with its
// warnings off (see CMakeLists.txt) so that -Werror keeps guarding ours.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "host/stb_write.h"
