# Installing and packaging. On Windows each bitness has a folder of its own, x86/ or x64/,
# holding the DLL with its debug file, .def and import library, and the two hosts with the sample
# picture beside them in sample/ (where they look for it); the header lies in include/ and the
# integration notes at the top, the same for both. Both builds installed into one prefix make the
# one Windows release, and `cpack` in a Windows build makes that ZIP, with the other bitness's
# tree too where WMP_WINDOWS_OTHER_BUILD names its build. On Linux the layout is Debian's
# (cmake/install_layout.cmake), and `cpack` makes one .deb for each install component:
#   layer   libwinlayer1           the layer, libwinlayer.so.1 (.so.1.x.y)
#   plugin  watermark-preview      the plug-in in its private folder, lib/<arch>/watermark-preview/
#   dev     watermark-preview-dev  the headers, libwinlayer.so, pkg-config and CMake package files
#   tools   wmpreview              the program, its manual page and the sample picture
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/include/watermark_preview_plugin.h DESTINATION include)
  install(TARGETS watermark_preview RUNTIME DESTINATION ${WMP_WINDOWS_TREE}
                                    ARCHIVE DESTINATION ${WMP_WINDOWS_TREE})
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    install(FILES $<TARGET_FILE:watermark_preview>.debug DESTINATION ${WMP_WINDOWS_TREE})
  endif()
  # The module-definition file the DLL is linked with: the exports' undecorated names and fixed
  # ordinals, for integrators' import-library tools.
  install(FILES ${PROJECT_SOURCE_DIR}/plugin/watermark_preview.def DESTINATION ${WMP_WINDOWS_TREE})
  install(FILES ${PROJECT_SOURCE_DIR}/host/sample/watermark.bmp
          DESTINATION ${WMP_WINDOWS_TREE}/sample)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/INTEGRATION.md DESTINATION .)
  foreach(host wmpreview wmdialog)
    if(NOT TARGET ${host})
      continue()
    endif()
    install(TARGETS ${host} RUNTIME DESTINATION ${WMP_WINDOWS_TREE})
    if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
      # The installed hosts are stripped as well; their debug information stays in the build tree.
      install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-all
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${WMP_WINDOWS_TREE}/${host}.exe\"
        COMMAND_ERROR_IS_FATAL ANY)")
    endif()
  endforeach()
else()
  include(${CMAKE_CURRENT_LIST_DIR}/linux_install.cmake)
endif()

set(CPACK_PACKAGE_VENDOR "Watermark Preview Project")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "Image watermark preview plug-in for printer settings dialogs, with the wmpreview host")
  set(CPACK_PACKAGE_FILE_NAME watermark_preview-${PROJECT_VERSION}-windows)
  # This build's tree, and the other bitness's from its build (it installs the same header and
  # notes, and its own tree).
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")
  if(WMP_WINDOWS_OTHER_BUILD)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${WMP_WINDOWS_OTHER_BUILD};${PROJECT_NAME};ALL;/")
  endif()
else()
  include(${CMAKE_CURRENT_LIST_DIR}/debian_packages.cmake)
endif()
include(CPack)
