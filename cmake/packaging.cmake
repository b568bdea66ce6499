# Installing and packaging. On Linux `cmake --install` puts the program in bin/, the libraries in
# lib/, the public header in include/ and the sample picture in share/watermark_preview/sample/,
# where the installed wmpreview looks for it: plain bin/ and lib/ rather than a multiarch libdir,
# since the installed program finds its plug-in in ../lib. On Windows each bitness has a folder of
# its own, x86/ or x64/, holding the DLL with its debug file, .def and import library, and the two
# hosts with the sample picture beside them in sample/ (where they look for it); the header lies in
# include/ and the integration notes at the top, the same for both. Both builds installed into one
# prefix make the one Windows release. `cpack` in a Windows build makes that ZIP, with the other
# bitness's tree too where WMP_WINDOWS_OTHER_BUILD names its build; in the native build a .deb.
install(FILES ${CMAKE_SOURCE_DIR}/include/watermark_preview_plugin.h DESTINATION include)
if(WIN32)
  install(TARGETS watermark_preview RUNTIME DESTINATION ${WMP_WINDOWS_TREE}
                                    ARCHIVE DESTINATION ${WMP_WINDOWS_TREE})
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    install(FILES $<TARGET_FILE:watermark_preview>.debug DESTINATION ${WMP_WINDOWS_TREE})
  endif()
  # The module-definition file the DLL is linked with: the exports' undecorated names and fixed
  # ordinals, for integrators' import-library tools.
  install(FILES ${CMAKE_SOURCE_DIR}/plugin/watermark_preview.def DESTINATION ${WMP_WINDOWS_TREE})
  install(FILES ${CMAKE_SOURCE_DIR}/host/sample/watermark.bmp
          DESTINATION ${WMP_WINDOWS_TREE}/sample)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/INTEGRATION.md DESTINATION .)
else()
  install(FILES ${CMAKE_SOURCE_DIR}/host/sample/watermark.bmp
          DESTINATION share/watermark_preview/sample)
  # The plug-in finds the layer beside itself; the program finds both in ../lib.
  set_target_properties(watermark_preview PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS watermark_preview winlayer LIBRARY DESTINATION lib)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/INTEGRATION.md DESTINATION share/doc/watermark_preview)
endif()
foreach(host wmpreview wmdialog)
  if(NOT TARGET ${host})
    continue()
  endif()
  if(WIN32)
    install(TARGETS ${host} RUNTIME DESTINATION ${WMP_WINDOWS_TREE})
    if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
      # The installed hosts are stripped as well; their debug information stays in the build tree.
      install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-all
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${WMP_WINDOWS_TREE}/${host}.exe\"
        COMMAND_ERROR_IS_FATAL ANY)")
    endif()
  else()
    set_target_properties(${host} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
    install(TARGETS ${host} RUNTIME DESTINATION bin)
  endif()
endforeach()

set(CPACK_PACKAGE_VENDOR "Watermark Preview Project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Image watermark preview plug-in for printer settings dialogs, with the wmpreview host")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME watermark_preview-${PROJECT_VERSION}-windows)
  # This build's tree, and the other bitness's from its build (it installs the same header and
  # notes, and its own tree).
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
  if(WMP_WINDOWS_OTHER_BUILD)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${WMP_WINDOWS_OTHER_BUILD};${PROJECT_NAME};ALL;/")
  endif()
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
