# The import libraries of the Windows DLL, for the hosts that link it instead of loading it:
# libwatermark_preview.dll.a for MinGW and watermark_preview.lib for MSVC's link and LLVM's
# lld-link, the same library under the two names, and beside them the .def they are made from,
# which integrators' own import-library tools read.
#
# The DLL is linked with plugin/watermark_preview.def, which maps each export's undecorated name to
# the function and exports DllMain too. The import libraries are made from that file with two
# changes. DllMain is left out: a DLL without a DllMain of its own that links an import library
# holding one would import the plug-in's as its entry point (its run-time library's start-up code
# asks for a DllMain, and the import library comes first on the command line). And on x86 they
# list the names that a host compiled against the header calls, the __stdcall ones
# (PVW_PaintImage@12), each importing the undecorated export; on x64 the names carry no decoration.
#
# llvm-dlltool writes the short import format that link.exe itself writes: members without code,
# so a 32-bit host links with the default /SAFESEH (binutils' dlltool writes objects that carry no
# SEH information, refused there), and members named after the DLL alone, with no time stamp, so
# the same .def always gives the same bytes. MinGW's ld reads the format too.
function(wmp_import_libraries target)
  find_program(WMP_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-19 llvm-dlltool-18 llvm-dlltool-17
                                      llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14 REQUIRED)
  # Read when configuring: a change to it configures again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                         ${PROJECT_SOURCE_DIR}/plugin/watermark_preview.def)
  file(READ ${PROJECT_SOURCE_DIR}/plugin/watermark_preview.def exports_def)
  string(REGEX REPLACE "[ \t]*DllMain[^\n]*\n" "" imports_def "${exports_def}")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    string(REGEX REPLACE "([A-Za-z_]+)=([A-Za-z_]+@[0-9]+)" "\\2" imports_def "${imports_def}")
    # -k: each decorated name imports the export without its decoration.
    set(dlltool_flags -m i386 -k)
  else()
    string(REGEX REPLACE "([A-Za-z_]+)=([A-Za-z_]+@[0-9]+)" "\\1" imports_def "${imports_def}")
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
      set(dlltool_flags -m arm64)
    else()
      set(dlltool_flags -m i386:x86-64)
    endif()
  endif()
  if(imports_def MATCHES "DllMain|=")
    message(FATAL_ERROR "plugin/watermark_preview.def has a line the import .def cannot be made "
                        "from:\n${imports_def}")
  endif()
  set(def ${PROJECT_BINARY_DIR}/import/watermark_preview.def)
  # Written only when it changes, so that an unchanged .def keeps its time.
  if(EXISTS ${def})
    file(READ ${def} written_def)
  endif()
  if(NOT written_def STREQUAL imports_def)
    file(WRITE ${def} "${imports_def}")
  endif()
  set(msvc_library $<TARGET_LINKER_FILE_DIR:${target}>/watermark_preview.lib)
  # After the link, since the linker writes its own import library (with DllMain) to the same path.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${WMP_LLVM_DLLTOOL} ${dlltool_flags} -d ${def} -D $<TARGET_FILE_NAME:${target}>
            -l $<TARGET_LINKER_FILE:${target}>
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_LINKER_FILE:${target}> ${msvc_library}
    COMMENT "Making the import libraries"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY ADDITIONAL_CLEAN_FILES ${msvc_library})
  set(WMP_IMPORT_DEF ${def} PARENT_SCOPE)
  set(WMP_MSVC_IMPORT_LIBRARY ${msvc_library} PARENT_SCOPE)
endfunction()
