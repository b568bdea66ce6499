# The platform built for, its compiler flags and the one rule that chooses its sources.
#
#   WMP_PLATFORM  windows (MinGW-w64: the real GDI32, USER32, KERNEL32), linux (the project's own
#                 layer, a shared library) or wasm (Emscripten: the layer linked into one module)
#
# A source whose name ends in _windows, _linux or _wasm (before .cpp, or before _test.cpp) holds
# one platform's half of something; every other source is built everywhere. WebAssembly runs the
# Linux halves, which are portable C++ and POSIX, except where a _wasm file of the same name
# stands in for one. processor_<processor>_windows.cpp is built for that processor only, and a
# source whose name ends in _x86 or _aarch64 (before .cpp, _test.cpp, _windows.cpp or
# _windows_test.cpp) for that processor family only: code written in its instructions. A test
# named *_layer_test.cpp drives the project's own layer through its test hooks, which the real GDI
# has not: it is built wherever that layer is, on Linux and in WebAssembly.

# The processor family built for, for the code written in its instructions: x86 for both Intel
# processors.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i686|x86_64)$")
  set(WMP_PROCESSOR_FAMILY x86)
else()
  set(WMP_PROCESSOR_FAMILY ${CMAKE_SYSTEM_PROCESSOR})
endif()
if(EMSCRIPTEN)
  set(WMP_PLATFORM wasm)
elseif(WIN32)
  set(WMP_PLATFORM windows)
else()
  set(WMP_PLATFORM linux)
endif()

# Every target computes in IEEE double precision with the written grouping: no x87 extended
# precision on i686 and no fused multiply-add anywhere, so the pixels agree.
add_compile_options(-Wall -Wextra -Werror -ffp-contract=off)
if(WMP_PLATFORM STREQUAL "windows")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_compile_options(-msse2 -mfpmath=sse)
  endif()
  # Nothing but system DLLs at run time: the runtimes are linked in.
  add_link_options(-static -static-libgcc -static-libstdc++)
elseif(WMP_PLATFORM STREQUAL "linux")
  include(${CMAKE_CURRENT_LIST_DIR}/hardening.cmake)
elseif(WMP_PLATFORM STREQUAL "wasm")
  # WebAssembly's SIMD instructions (every current browser and Node run them), for the compiler's
  # loops over pixels, and its own exceptions. Not bulk memory: with it Emscripten 3.1.6 keeps
  # thread_local variables as thread-local storage, which its linker refuses without atomics,
  # threads the page does not have. Pictures and canvases grow the module's memory as they need.
  add_compile_options(-msimd128 -fwasm-exceptions)
  add_link_options(-msimd128 -fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)
  # One module, linked statically: nothing is loaded at run time, so nothing is position-independent.
  set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
endif()

# Sets <variable> to the sources of the glob patterns (relative to the current source folder)
# that are this platform's.
function(wmp_platform_sources variable)
  set(patterns)
  foreach(pattern IN LISTS ARGN)
    if(NOT IS_ABSOLUTE ${pattern})
      set(pattern ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    endif()
    list(APPEND patterns ${pattern})
  endforeach()
  file(GLOB candidates CONFIGURE_DEPENDS ${patterns})
  set(chosen)
  foreach(source IN LISTS candidates)
    if(source MATCHES "_(x86|aarch64)(_windows)?(_test)?\\.cpp$"
       AND NOT CMAKE_MATCH_1 STREQUAL WMP_PROCESSOR_FAMILY)
      continue()
    endif()
    if(source MATCHES "_layer_test\\.cpp$" AND WMP_PLATFORM STREQUAL "windows")
      continue()
    elseif(source MATCHES "_(windows|linux|wasm)(_test)?\\.cpp$")
      set(platform ${CMAKE_MATCH_1})
      if(source MATCHES "/processor_([a-z0-9_]+)_windows\\.cpp$"
         AND NOT CMAKE_MATCH_1 STREQUAL CMAKE_SYSTEM_PROCESSOR)
        continue()
      endif()
      if(WMP_PLATFORM STREQUAL "wasm" AND platform STREQUAL "linux")
        string(REGEX REPLACE "_linux((_test)?\\.cpp)$" "_wasm\\1" stand_in ${source})
        if(EXISTS ${stand_in})
          continue()
        endif()
      elseif(NOT platform STREQUAL WMP_PLATFORM)
        continue()
      endif()
    endif()
    list(APPEND chosen ${source})
  endforeach()
  set(${variable} ${chosen} PARENT_SCOPE)
endfunction()
