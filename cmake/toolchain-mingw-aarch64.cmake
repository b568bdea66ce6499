# Cross-build the ARM64 Windows DLL and its tests with clang 19 for aarch64-w64-mingw32; ctest runs
# them in Debian's arm64 Wine under qemu-user (tools/wine-arm64). Debian has no ARM64 MinGW: the
# target's side of the tool chain (sysroot, compiler-rt, libc++) is what tools/arm64-toolchain.sh
# builds, found in WMP_ARM64_TOOLCHAIN (by default the `current` build in its cache folder).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(WMP_MINGW_TRIPLET aarch64-w64-mingw32)

if(NOT DEFINED WMP_ARM64_TOOLCHAIN)
  if(DEFINED ENV{WMP_ARM64_TOOLCHAIN})
    set(WMP_ARM64_TOOLCHAIN $ENV{WMP_ARM64_TOOLCHAIN})
  elseif(DEFINED ENV{WMP_ARM64_CACHE})
    set(WMP_ARM64_TOOLCHAIN $ENV{WMP_ARM64_CACHE}/current)
  else()
    set(WMP_ARM64_TOOLCHAIN /var/cache/watermark-preview/arm64/current)
  endif()
endif()
# Kept for try_compile's projects, which read the toolchain file anew.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WMP_ARM64_TOOLCHAIN)
set(ENV{WMP_ARM64_TOOLCHAIN} ${WMP_ARM64_TOOLCHAIN})
if(NOT EXISTS ${WMP_ARM64_TOOLCHAIN}/sysroot/lib/libc++.a)
  message(FATAL_ERROR "no ARM64 tool chain in ${WMP_ARM64_TOOLCHAIN}: run tools/arm64-toolchain.sh "
                      "(as root), or set WMP_ARM64_TOOLCHAIN")
endif()

set(WMP_LLVM_BIN /usr/lib/llvm-19/bin)
set(CMAKE_C_COMPILER ${WMP_LLVM_BIN}/clang)
set(CMAKE_CXX_COMPILER ${WMP_LLVM_BIN}/clang++)
set(CMAKE_C_COMPILER_TARGET ${WMP_MINGW_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${WMP_MINGW_TRIPLET})
set(CMAKE_SYSROOT ${WMP_ARM64_TOOLCHAIN}/sysroot)
# The builtins live in a resource folder of our own; the compiler's headers are copied there.
set(wmp_arm64_common "-resource-dir=${WMP_ARM64_TOOLCHAIN}/clang-resource")
set(CMAKE_C_FLAGS_INIT "${wmp_arm64_common}")
set(CMAKE_CXX_FLAGS_INIT "${wmp_arm64_common} -stdlib=libc++")
# Only when linking: given to a compile, clang warns that they are unused, and warnings are errors.
set(wmp_arm64_link "-rtlib=compiler-rt -unwindlib=libunwind -stdlib=libc++ -fuse-ld=lld")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${wmp_arm64_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${wmp_arm64_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${wmp_arm64_link}")

# llvm-windres and llvm-dlltool take the target from their name (the tool chain's links); the
# resource script is preprocessed by clang, which needs the sysroot's headers.
set(CMAKE_RC_COMPILER ${WMP_ARM64_TOOLCHAIN}/bin/${WMP_MINGW_TRIPLET}-windres)
set(CMAKE_RC_FLAGS_INIT "-I${WMP_ARM64_TOOLCHAIN}/sysroot/include")
set(CMAKE_AR ${WMP_LLVM_BIN}/llvm-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${WMP_LLVM_BIN}/llvm-ranlib CACHE FILEPATH "")
set(CMAKE_OBJCOPY ${WMP_LLVM_BIN}/llvm-objcopy CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${WMP_LLVM_BIN}/llvm-objdump CACHE FILEPATH "")
set(CMAKE_STRIP ${WMP_LLVM_BIN}/llvm-strip CACHE FILEPATH "")
set(WMP_LLVM_DLLTOOL ${WMP_LLVM_BIN}/llvm-dlltool CACHE FILEPATH "")

# The tool chain's <triple>-objdump and the like, which the tests look for by the triple.
list(APPEND CMAKE_PROGRAM_PATH ${WMP_ARM64_TOOLCHAIN}/bin)
set(CMAKE_FIND_ROOT_PATH ${CMAKE_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-arm64)
