# The Linux install rules, one install component for each Debian package (cmake/packaging.cmake
# lists them). Every file belongs to a component, so that no package of unlisted files appears.
include(CMakePackageConfigHelpers)

set(WMP_PACKAGE_MAINTAINER
    "Seed 4dd9801d maintainers <maintainers@users.noreply.c-seed-4dd9801d.example>"
    CACHE STRING "The packages' maintainer, \"Name <email>\"")

# The layer: libwinlayer.so.1.x.y and its SONAME link in the runtime package, the link a host
# links with in the development package.
install(TARGETS winlayer EXPORT WatermarkPreviewTargets
        LIBRARY DESTINATION ${WMP_INSTALL_LIBDIR} COMPONENT layer NAMELINK_COMPONENT dev)
# What lintian takes wrongly for a binary built without hardening (the file says why).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/libwinlayer1.lintian-overrides
        DESTINATION share/lintian/overrides RENAME libwinlayer1 COMPONENT layer)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/winlayer/include/winlayer
        DESTINATION ${WMP_INSTALL_INCLUDEDIR} COMPONENT dev FILES_MATCHING PATTERN "*.h"
        # The reader's limits are shared with this project's own hosts, not a host's interface.
        PATTERN picture_limits.h EXCLUDE)

# The plug-in keeps its unversioned name: hosts load it with dlopen by path, never link it. It
# finds the layer in the library folder above its own.
file(RELATIVE_PATH plugin_to_lib /prefix/${WMP_INSTALL_PLUGINDIR} /prefix/${WMP_INSTALL_LIBDIR})
string(REGEX REPLACE "/$" "" plugin_to_lib "${plugin_to_lib}")
set_target_properties(watermark_preview PROPERTIES INSTALL_RPATH "$ORIGIN/${plugin_to_lib}")
install(TARGETS watermark_preview LIBRARY DESTINATION ${WMP_INSTALL_PLUGINDIR} COMPONENT plugin)
install(FILES ${PROJECT_SOURCE_DIR}/include/watermark_preview_plugin.h
        DESTINATION ${WMP_INSTALL_INCLUDEDIR} COMPONENT dev)

# The program finds the layer through its run path and its plug-in and sample picture relative to
# its own folder, wherever the prefix lies.
if(TARGET wmpreview)
  set_target_properties(wmpreview PROPERTIES INSTALL_RPATH "$ORIGIN/${WMP_LIBDIR_FROM_BINDIR}")
  install(TARGETS wmpreview RUNTIME DESTINATION ${WMP_INSTALL_BINDIR} COMPONENT tools)
  install(FILES ${PROJECT_SOURCE_DIR}/host/sample/watermark.bmp
                ${PROJECT_SOURCE_DIR}/host/sample/my-settings.txt
          DESTINATION ${WMP_INSTALL_SAMPLEDIR} COMPONENT tools)
endif()

# Compressed as Debian wants them: gzip -9, with no name or time stamp in the header, so that the
# same source gives the same bytes. WMP_GZIP(SOURCE OUTPUT).
find_program(WMP_GZIP NAMES gzip REQUIRED)
function(wmp_gzip source output)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  execute_process(COMMAND ${WMP_GZIP} -9 -n -c ${source} OUTPUT_FILE ${output}
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()
set(debian_out ${PROJECT_BINARY_DIR}/debian)
file(MAKE_DIRECTORY ${debian_out})
if(TARGET wmpreview)
  wmp_gzip(${PROJECT_SOURCE_DIR}/host/wmpreview.1 ${debian_out}/wmpreview.1.gz)
  install(FILES ${debian_out}/wmpreview.1.gz DESTINATION ${WMP_INSTALL_MANDIR}/man1
          COMPONENT tools)
endif()

# Every package's /usr/share/doc/<package>/: the machine-readable copyright file (with the
# licence), the changelog (changelog.gz, as the version has no Debian revision) and the release
# notes.
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${debian_out}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${debian_out}/changelog @ONLY)
wmp_gzip(${debian_out}/changelog ${debian_out}/changelog.gz)
set(WMP_DEBIAN_PACKAGES layer=libwinlayer1 plugin=watermark-preview dev=watermark-preview-dev)
if(TARGET wmpreview)
  list(APPEND WMP_DEBIAN_PACKAGES tools=wmpreview)
endif()
foreach(entry IN LISTS WMP_DEBIAN_PACKAGES)
  string(REPLACE "=" ";" entry ${entry})
  list(GET entry 0 component)
  list(GET entry 1 package)
  install(FILES ${debian_out}/copyright ${debian_out}/changelog.gz
                ${PROJECT_SOURCE_DIR}/docs/RELEASE-NOTES.md
          DESTINATION ${WMP_INSTALL_DOCDIR}/${package} COMPONENT ${component})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/docs/INTEGRATION.md
        DESTINATION ${WMP_INSTALL_DOCDIR}/watermark-preview-dev COMPONENT dev)

# How a host finds the layer and the plug-in: a CMake package (find_package(WatermarkPreview)),
# relocatable, and pkg-config files (winlayer, watermark-preview). The pkg-config files name the
# prefix they are installed under, so they are written when installing.
install(EXPORT WatermarkPreviewTargets NAMESPACE WatermarkPreview::
        DESTINATION ${WMP_INSTALL_CMAKEDIR} COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/WatermarkPreviewConfig.cmake.in
  ${debian_out}/WatermarkPreviewConfig.cmake INSTALL_DESTINATION ${WMP_INSTALL_CMAKEDIR}
  PATH_VARS WMP_INSTALL_INCLUDEDIR WMP_INSTALL_PLUGINDIR)
write_basic_package_version_file(${debian_out}/WatermarkPreviewConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${debian_out}/WatermarkPreviewConfig.cmake
              ${debian_out}/WatermarkPreviewConfigVersion.cmake
        DESTINATION ${WMP_INSTALL_CMAKEDIR} COMPONENT dev)
set(CMAKE_DL_LIBS_FLAG "")
foreach(library IN LISTS CMAKE_DL_LIBS)
  string(APPEND CMAKE_DL_LIBS_FLAG " -l${library}")
endforeach()
string(STRIP "${CMAKE_DL_LIBS_FLAG}" CMAKE_DL_LIBS_FLAG)
foreach(pc winlayer watermark-preview)
  # Everything but the prefix is known now; the prefix when installing.
  set(WMP_PC_PREFIX "@WMP_PC_PREFIX@")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${debian_out}/${pc}.pc.in @ONLY)
  install(CODE "set(WMP_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${debian_out}/${pc}.pc.in\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${WMP_INSTALL_PKGCONFIGDIR}/${pc}.pc\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${WMP_INSTALL_PKGCONFIGDIR}/${pc}.pc\")"
    COMPONENT dev)
endforeach()
