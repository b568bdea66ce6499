# A release DLL ships stripped: its debug information and symbol table move to NAME.debug beside
# it, which the DLL names in a .gnu_debuglink section so that a debugger finds it. The version
# resource, the export and import tables and the relocations stay untouched. The build tree's DLL
# is the stripped one, so every test that loads the plug-in tests what ships.
#
# Windows' own tools (Visual Studio, WinDbg, Windows Error Reporting) read PDB files, which GCC
# cannot write: its debug information is DWARF, and no tool of the build machine turns DWARF into
# a PDB. What they report is a module and an offset (watermark_preview.dll+0x1a2b). A linker map,
# NAME.map beside the DLL, turns that offset into a function with nothing but a text editor, and
# the .debug file into a function and a line with addr2line or llvm-symbolizer
# (docs/INTEGRATION.md, "Symbols for crash reports").
#
# objcopy writes a PE file's header anew, stamped with the time it runs unless SOURCE_DATE_EPOCH
# names the release's (cmake/reproducible.cmake).
set(WMP_OBJCOPY ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${WMP_SOURCE_DATE_EPOCH} ${CMAKE_OBJCOPY})
function(wmp_split_debug_info target)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "objcopy not found: apt-get install binutils-mingw-w64-i686 (or -x86-64)")
  endif()
  set(binary $<TARGET_FILE:${target}>)
  target_link_options(${target} PRIVATE -Wl,-Map=$<TARGET_FILE:${target}>.map)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${WMP_OBJCOPY} --only-keep-debug ${binary} ${binary}.debug
    COMMAND ${WMP_OBJCOPY} --strip-all --add-gnu-debuglink=${binary}.debug ${binary}
    COMMENT "Moving the debug information of ${target} into its .debug file"
    VERBATIM)
endfunction()
