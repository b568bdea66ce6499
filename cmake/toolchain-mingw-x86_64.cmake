# Cross-build the 64-bit Windows DLL and its tests with MinGW-w64; ctest runs them under Wine's
# 64-bit half (a prefix made with wine64 installed runs both bitnesses).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(WMP_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
