# Installing and packaging. On Windows each bitness has a folder of its own, x86/ or x64/,
# holding the DLL with its debug file, import libraries and .def, and the two hosts with the sample
# picture beside them in sample/ (where they look for it); the header lies in include/ and the
# integration notes, the licence and the release notes at the top, the same for both. Both builds
# installed into one prefix make the one Windows release, and `cpack` in a Windows build makes that ZIP, with the other bitness's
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
    install(FILES $<TARGET_FILE:watermark_preview>.debug $<TARGET_FILE:watermark_preview>.map
            DESTINATION ${WMP_WINDOWS_TREE})
  endif()
  # Beside MinGW's import library, MSVC's, and the module-definition file both are made from (the
  # names a host imports, decorated on x86, at the DLL's ordinals), for integrators' own tools.
  install(FILES ${WMP_MSVC_IMPORT_LIBRARY} ${WMP_IMPORT_DEF} DESTINATION ${WMP_WINDOWS_TREE})
  install(FILES ${PROJECT_SOURCE_DIR}/host/sample/watermark.bmp
                ${PROJECT_SOURCE_DIR}/host/sample/my-settings.txt
          DESTINATION ${WMP_WINDOWS_TREE}/sample)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/INTEGRATION.md ${PROJECT_SOURCE_DIR}/LICENSE
                ${PROJECT_SOURCE_DIR}/docs/RELEASE-NOTES.md DESTINATION .)
  foreach(host wmpreview wmdialog)
    if(NOT TARGET ${host})
      continue()
    endif()
    install(TARGETS ${host} RUNTIME DESTINATION ${WMP_WINDOWS_TREE})
    if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
      # The installed hosts are stripped as well; their debug information stays in the build tree.
      install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" -E env
        SOURCE_DATE_EPOCH=${WMP_SOURCE_DATE_EPOCH} \"${CMAKE_OBJCOPY}\" --strip-all
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${WMP_WINDOWS_TREE}/${host}.exe\"
        COMMAND_ERROR_IS_FATAL ANY)")
    endif()
  endforeach()
else()
  include(${CMAKE_CURRENT_LIST_DIR}/linux_install.cmake)
endif()

# What ships, and nothing else: cpack builds this target (in parallel) before it installs, instead
# of every test and benchmark, which installing would otherwise build first, one job at a time.
add_custom_target(release)
foreach(shipped watermark_preview winlayer wmpreview wmdialog)
  if(TARGET ${shipped})
    add_dependencies(release ${shipped})
  endif()
endforeach()
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
cmake_host_system_information(RESULT build_jobs QUERY NUMBER_OF_LOGICAL_CORES)
set(CPACK_INSTALL_COMMANDS
    "${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target release -j ${build_jobs}")

set(CPACK_PACKAGE_VENDOR "Watermark Preview Project")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "Image watermark preview plug-in for printer settings dialogs, with the wmpreview host")
  set(CPACK_PACKAGE_FILE_NAME watermark_preview-${PROJECT_VERSION}-windows)
  # This build's tree, and each other processor's from its build (each installs the same header
  # and notes, and its own tree).
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")
  foreach(other IN LISTS WMP_WINDOWS_OTHER_BUILD)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${other};${PROJECT_NAME};ALL;/")
    list(APPEND CPACK_INSTALL_COMMANDS
         "${CMAKE_COMMAND} --build ${other} --target release -j ${build_jobs}")
  endforeach()
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/sorted_zip.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/debian_packages.cmake)
endif()
# cpack stamps the archives' members (the ZIP's files, the .debs' ar members and tar entries) with
# SOURCE_DATE_EPOCH where it is set: the release's time, whenever and wherever cpack runs.
file(WRITE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake
     "set(ENV{SOURCE_DATE_EPOCH} ${WMP_SOURCE_DATE_EPOCH})\n")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)
