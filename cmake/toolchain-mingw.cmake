# What both MinGW-w64 cross tool chains share; toolchain-mingw-i686.cmake and
# toolchain-mingw-x86_64.cmake set CMAKE_SYSTEM_PROCESSOR and WMP_MINGW_TRIPLET and include this.
# ctest runs the Windows tests under Wine.
set(CMAKE_SYSTEM_NAME Windows)
# The -posix compilers: the win32 thread model has no std::mutex, which GoogleTest needs.
set(CMAKE_C_COMPILER ${WMP_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WMP_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${WMP_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${WMP_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
