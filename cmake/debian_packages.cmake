# The Debian packages, one for each install component of cmake/linux_install.cmake. The names
# follow Debian's: the layer's runtime package is named by its SONAME (libwinlayer.so.1), the
# headers and the link to link with are in a -dev package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME watermark-preview)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The pkg-config files are written when installing and name the prefix: /usr in the packages.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL layer plugin dev)
if(TARGET wmpreview)
  list(APPEND CPACK_COMPONENTS_ALL tools)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WMP_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The packages of one build depend on each other at exactly this version.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# The dependencies on the system's libraries and their least versions come from what the binaries
# link against (dpkg-shlibdeps, from dpkg-dev); the layer is found in the build tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
# The binaries ship stripped, their debug information in a <package>-dbgsym package of its own
# (a .ddeb) as Debian's are: /usr/lib/debug/.build-id/xx/yyyy.debug, named by the binary's
# build-id, where a debugger looks for it. CPack strips each binary itself after copying its debug
# information out, so it must get them unstripped (no CPACK_STRIP_FILES); the script makes its
# debug packages what Debian's are.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/debug_packages.cmake)

set(CPACK_DEBIAN_LAYER_PACKAGE_NAME libwinlayer1)
set(CPACK_DEBIAN_LAYER_PACKAGE_SECTION libs)
# The shlibs file tells dpkg-shlibdeps which package a program linked with libwinlayer.so.1 needs;
# the trigger runs ldconfig once after dpkg has installed or removed the library. (CPack makes it
# for every package; the plug-in, without a SONAME, gets none, and cpack says so.)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LAYER_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
set(CPACK_DEBIAN_LAYER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_LAYER_DESCRIPTION "Windows drawing interfaces for the watermark preview plug-in
The watermark preview plug-in paints the preview of a printer driver's image
watermark setting through the Windows drawing interface (GDI). This library
is the project's own implementation of the part of that interface the
plug-in and its hosts use on Linux: device contexts, bitmaps and DIB sections,
pens, brushes, regions, block transfers, the BMP loader and the locale
queries.
.
A host makes the device context it hands to the plug-in through this library,
and the plug-in draws with it; both share its one table of handles.")

set(CPACK_DEBIAN_PLUGIN_PACKAGE_NAME watermark-preview)
set(CPACK_DEBIAN_PLUGIN_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_PLUGIN_DEPENDS layer)
set(CPACK_DEBIAN_PLUGIN_DESCRIPTION "Image watermark preview plug-in for printer settings dialogs
A printer driver's settings dialog can print an image watermark on every
sheet. This plug-in draws the small preview of that setting: on every repaint
the dialog passes in all its current settings and a device context, and the
plug-in paints a thumbnail of the printed sheet into it, in the paper's
proportions and orientation, with the watermark picture (a BMP file) scaled,
clipped to the sheet and tiled or placed at an anchor or a custom offset.
.
Hosts load the plug-in by its path with dlopen, from
/usr/lib/<architecture>/watermark-preview/.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME watermark-preview-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS layer plugin)
set(CPACK_DEBIAN_DEV_DESCRIPTION "Development files for hosts of the watermark preview plug-in
A host of the image watermark preview plug-in loads the plug-in, makes a
device context with a bitmap through the layer of Windows drawing interfaces
(libwinlayer) and calls the plug-in's three exported functions.
.
This package holds what such a host is built with: the plug-in's header
(watermark_preview_plugin.h), the layer's headers (winlayer/*.h) and the
link to the layer's library, pkg-config files (watermark-preview, winlayer),
a CMake package (find_package(WatermarkPreview)) and the integration notes.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME wmpreview)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_TOOLS_DEPENDS layer plugin)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "Renders the image watermark preview to PNG or BMP files
wmpreview is a command-line host of the image watermark preview plug-in. It
hands any settings, from the command line or from settings files, to the
plug-in and writes the preview it paints to a PNG or BMP file, exactly the
pixels the plug-in painted, at any canvas size and display resolution. It can
also render one set of settings at every anchor on a labelled contact sheet.
.
Without settings it renders a sample: an A4 sheet with the sample picture
that comes with it.")
