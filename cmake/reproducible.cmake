# The same commit built in any folder, at any time, gives the same bytes: DLLs, import libraries,
# debug files, the ZIP and the .debs. Paths of the source and build folders are written as
# relative ones wherever the compiler records a path (debug information, __FILE__), and every
# time stamp is the release's, WMP_SOURCE_DATE_EPOCH: SOURCE_DATE_EPOCH where the caller sets one,
# else the date of the latest entry of the Debian changelog, which a release sets.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
# The build tree's run paths are relative too: a binary's build ID is made when it is linked, with
# the build tree's run path in it, and stays when installing rewrites that path.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(WMP_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog release_line REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*@  " "" release_date "${release_line}")
  execute_process(COMMAND date -u -d "${release_date}" +%s OUTPUT_VARIABLE WMP_SOURCE_DATE_EPOCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                             ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
if(NOT WMP_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no release date: SOURCE_DATE_EPOCH \"${WMP_SOURCE_DATE_EPOCH}\"")
endif()

if(WIN32)
  # A PE header's link time is the only time stamp a DLL or program carries.
  add_link_options(-Wl,--no-insert-timestamp)
endif()
