# Where `cmake --install` and the packages put each file, relative to the prefix. Linux follows
# Debian's layout: the layer, a shared library with a versioned name, in the multiarch library
# folder (lib/x86_64-linux-gnu on Debian, plain lib where the system names no architecture); the
# plug-in, which hosts load by path, in a private folder under it; the program in bin/ and its
# sample picture among the data files. A Windows build has a folder of its own bitness (x86/ or
# x64/) holding the DLL, the hosts and the sample picture in sample/ beside them.
if(WIN32)
  set(WMP_INSTALL_BINDIR ${WMP_WINDOWS_TREE})
  set(WMP_INSTALL_SAMPLEDIR ${WMP_WINDOWS_TREE}/sample)
else()
  set(WMP_INSTALL_BINDIR bin)
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(WMP_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
  else()
    set(WMP_INSTALL_LIBDIR lib)
  endif()
  set(WMP_INSTALL_PLUGINDIR ${WMP_INSTALL_LIBDIR}/watermark-preview)
  set(WMP_INSTALL_INCLUDEDIR include)
  set(WMP_INSTALL_CMAKEDIR ${WMP_INSTALL_LIBDIR}/cmake/WatermarkPreview)
  set(WMP_INSTALL_PKGCONFIGDIR ${WMP_INSTALL_LIBDIR}/pkgconfig)
  set(WMP_INSTALL_SAMPLEDIR share/wmpreview/sample)
  set(WMP_INSTALL_MANDIR share/man)
  set(WMP_INSTALL_DOCDIR share/doc)
endif()

# The installed program finds its plug-in and the sample picture relative to its own folder, so
# that an installed tree works wherever its prefix lies. WMP_PATH_FROM_BINDIR(VAR DIR) sets VAR to
# DIR as seen from the program's folder.
function(wmp_path_from_bindir variable directory)
  file(RELATIVE_PATH relative /prefix/${WMP_INSTALL_BINDIR} /prefix/${directory})
  string(REGEX REPLACE "/$" "" relative "${relative}")
  if(relative STREQUAL "")
    set(relative .)
  endif()
  set(${variable} ${relative} PARENT_SCOPE)
endfunction()
wmp_path_from_bindir(WMP_SAMPLEDIR_FROM_BINDIR ${WMP_INSTALL_SAMPLEDIR})
if(NOT WIN32)
  wmp_path_from_bindir(WMP_PLUGINDIR_FROM_BINDIR ${WMP_INSTALL_PLUGINDIR})
  wmp_path_from_bindir(WMP_LIBDIR_FROM_BINDIR ${WMP_INSTALL_LIBDIR})
endif()
