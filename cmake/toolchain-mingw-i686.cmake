# Cross-build the 32-bit Windows DLL and its tests with MinGW-w64; ctest runs them under Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(WMP_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
