# Installing and packaging. `cmake --install` puts the program in bin/, the libraries in lib/ (on
# Windows the DLL beside the program in bin/, as Windows finds DLLs), the public header in include/
# and the sample picture in share/watermark_preview/sample/, where the installed wmpreview looks
# for it. Plain bin/ and lib/ rather than a multiarch libdir: the installed program finds its
# plug-in in ../lib. `cpack` in the cross build makes a ZIP for Windows integrators, in the native
# build a .deb.
set(WMP_SAMPLE_DESTINATION share/watermark_preview/sample)

install(FILES ${CMAKE_SOURCE_DIR}/include/watermark_preview_plugin.h DESTINATION include)
install(FILES ${CMAKE_SOURCE_DIR}/host/sample/watermark.bmp DESTINATION ${WMP_SAMPLE_DESTINATION})
if(WIN32)
  install(TARGETS watermark_preview RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    install(FILES $<TARGET_FILE:watermark_preview>.debug DESTINATION bin)
  endif()
  # The module-definition file the DLL is linked with: the exports' undecorated names and fixed
  # ordinals, for integrators' import-library tools.
  install(FILES ${CMAKE_SOURCE_DIR}/plugin/watermark_preview.def DESTINATION lib)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/INTEGRATION.md DESTINATION .)
else()
  # The plug-in finds the layer beside itself; the program finds both in ../lib.
  set_target_properties(watermark_preview PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS watermark_preview winlayer LIBRARY DESTINATION lib)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/INTEGRATION.md DESTINATION share/doc/watermark_preview)
endif()
if(TARGET wmpreview)
  if(NOT WIN32)
    set_target_properties(wmpreview PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
  endif()
  install(TARGETS wmpreview RUNTIME DESTINATION bin)
  if(WIN32 AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    # The installed host is stripped as well; its debug information stays in the build tree.
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-all
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/wmpreview.exe\" COMMAND_ERROR_IS_FATAL ANY)")
  endif()
endif()

set(CPACK_PACKAGE_VENDOR "Watermark Preview Project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Image watermark preview plug-in for printer settings dialogs, with the wmpreview host")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME watermark_preview-${PROJECT_VERSION}-win32)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME watermark-preview)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Watermark Preview Project")
  # The dependencies and their least versions come from what the binaries link against
  # (dpkg-shlibdeps, from dpkg-dev); the layer is the package's own library, found in the build
  # tree.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
  set(CPACK_STRIP_FILES ON)
endif()
include(CPack)
