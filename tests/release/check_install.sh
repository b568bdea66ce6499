#!/bin/sh
# Installs the build into a fresh prefix and runs the installed wmpreview from another folder: it
# must find its plug-in and the sample picture in the prefix and write the preview. On Linux a host
# built against the installed development files (pkg-config, find_package) paints with the
# installed plug-in too.
# Usage: check_install.sh CMAKE BUILD-DIR WORK-DIR linux|windows x86|x64|arm64|LIBDIR SOURCE-DIR
# The fifth argument is the Windows tree, or on Linux the library folder under the prefix.
set -u
cmake=$1 build=$2 work=$3 platform=$4 tree=${5:-} source=${6:-}
. "$(dirname "$0")/release_checks.sh"
prefix=$work/prefix
rm -rf "$work" && mkdir -p "$work" || exit 1
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.txt" ||
  { cat "$work/install.txt"; exit 1; }

if [ "$platform" = windows ]; then
  expect_files "$prefix" include/watermark_preview_plugin.h INTEGRATION.md \
    "$tree/watermark_preview.dll" "$tree/watermark_preview.def" "$tree/wmpreview.exe" \
    "$tree/wmdialog.exe" "$tree/sample/watermark.bmp" "$tree/sample/my-settings.txt"
  expect_sample_render "$(windows_tree_wine "$tree" "$source")" "$prefix/$tree/wmpreview.exe" "$work/elsewhere" \
    "$(windows_sample_pattern "$tree")"
else
  libdir=$tree
  expect_files "$prefix" include/watermark_preview_plugin.h include/winlayer/win32_api.h \
    include/winlayer/display.h share/wmpreview/sample/watermark.bmp \
    share/wmpreview/sample/my-settings.txt \
    share/doc/watermark-preview-dev/INTEGRATION.md share/man/man1/wmpreview.1.gz bin/wmpreview \
    "$libdir/watermark-preview/libwatermark_preview.so" "$libdir/libwinlayer.so.1" \
    "$libdir/pkgconfig/winlayer.pc" "$libdir/pkgconfig/watermark-preview.pc" \
    "$libdir/cmake/WatermarkPreview/WatermarkPreviewConfig.cmake"
  [ "$(readlink "$prefix/$libdir/libwinlayer.so")" = libwinlayer.so.1 ] ||
    fail "$libdir/libwinlayer.so is not a link to libwinlayer.so.1"
  grep -qx "prefix=$prefix" "$prefix/$libdir/pkgconfig/winlayer.pc" ||
    fail "winlayer.pc does not name the prefix $prefix"
  expect_runpath "$prefix/bin/wmpreview" "\$ORIGIN/../$libdir" "$build"
  expect_runpath "$prefix/$libdir/watermark-preview/libwatermark_preview.so" '$ORIGIN/..' "$build"
  expect_sample_render "" "$prefix/bin/wmpreview" "$work/elsewhere"
  expect_installed_hosts "$cmake" "$source" "$prefix" "$libdir" "$work/hosts"
fi
[ $failures -eq 0 ] && echo "the installed wmpreview renders the sample from $prefix"
exit $failures
