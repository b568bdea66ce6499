# How the plug-in's own code is compiled. Its faults are contained by unwinding a faulting
# instruction like a throw: that needs -fnon-call-exceptions and unwind tables for every
# instruction, and without them a fault on a bad host list ends the whole process in terminate.
# Its loops over host memory must stay its own (no memset/memcpy calls the compiler makes up),
# so that a fault in them is the plug-in's. Every target that compiles plug-in sources goes
# through wmp_plugin_code(); wmp_check_plugin_code(), run once the whole project is configured,
# refuses one that does not.

# The flags are PUBLIC: code linked with the plug-in's (the tests' own faulting frames) is
# unwound the same way.
# In WebAssembly no instruction faults: a trap of the virtual machine ends the call into the module
# with no frame unwound, so there is nothing for the flags to do.
# GCC makes up those calls in loop distribution, clang in its loop idiom pass (clang has no GCC
# flag for it, and warns of an unknown optimisation flag). Clang takes -fnon-call-exceptions and
# does nothing with it: in the ARM64 build a fault unwinds only the frames whose tables list the
# address (faults/personality_aarch64_windows.cpp), and the host's memory is read by calls
# (plugin/host_memory.h).
function(wmp_plugin_code target)
  if(NOT WMP_PLATFORM STREQUAL "wasm")
    target_compile_options(${target} PUBLIC -fnon-call-exceptions -fasynchronous-unwind-tables)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${target} PUBLIC "SHELL:-mllvm -disable-loop-idiom-all")
    else()
      target_compile_options(${target} PUBLIC -fno-tree-loop-distribute-patterns)
    endif()
  endif()
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON
                                             WMP_PLUGIN_CODE ON)
endfunction()

# Fails the configuration when a target under `directory` compiles a source of plugin/, render/,
# settings/, faults/ or bmpfile/ (linked into the plug-in) without wmp_plugin_code().
function(wmp_check_plugin_code directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(base ${target} SOURCE_DIR)
    get_target_property(marked ${target} WMP_PLUGIN_CODE)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${base})
      if(path MATCHES "^${PROJECT_SOURCE_DIR}/(plugin|render|settings|faults|bmpfile)/[^/]+\\.cpp$"
         AND NOT marked)
        message(FATAL_ERROR "${target} compiles the plug-in's ${source} without "
                            "wmp_plugin_code(${target}) (cmake/plugin_code.cmake)")
      endif()
    endforeach()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    wmp_check_plugin_code(${subdirectory})
  endforeach()
endfunction()

# After the top-level CMakeLists.txt, so that a target added anywhere, at its very end too, is seen.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL wmp_check_plugin_code ${PROJECT_SOURCE_DIR})
