# A release DLL ships stripped: its debug information and symbol table move to NAME.debug beside
# it, which the DLL names in a .gnu_debuglink section so that a debugger finds it. The version
# resource, the export and import tables and the relocations stay untouched. The build tree's DLL
# is the stripped one, so every test that loads the plug-in tests what ships.
function(wmp_split_debug_info target)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "objcopy not found: apt-get install binutils-mingw-w64-i686 (or -x86-64)")
  endif()
  set(binary $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${binary} ${binary}.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${binary}.debug ${binary}
    COMMENT "Moving the debug information of ${target} into its .debug file"
    VERBATIM)
endfunction()
