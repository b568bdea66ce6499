#!/bin/sh
# Installs the build into a fresh prefix and runs the installed wmpreview from another folder: it
# must find its plug-in and the sample picture in the prefix and write the preview.
# Usage: check_install.sh CMAKE BUILD-DIR WORK-DIR linux|windows
set -u
cmake=$1 build=$2 work=$3 platform=$4
. "$(dirname "$0")/release_checks.sh"
prefix=$work/prefix
rm -rf "$work" && mkdir -p "$work" || exit 1
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.txt" ||
  { cat "$work/install.txt"; exit 1; }

common="include/watermark_preview_plugin.h share/watermark_preview/sample/watermark.bmp"
if [ "$platform" = windows ]; then
  expect_files "$prefix" $common bin/wmpreview.exe bin/watermark_preview.dll \
    lib/watermark_preview.def INTEGRATION.md
  expect_sample_render wine "$prefix/bin/wmpreview.exe" "$work/elsewhere"
else
  expect_files "$prefix" $common bin/wmpreview lib/libwatermark_preview.so lib/libwinlayer.so \
    share/doc/watermark_preview/INTEGRATION.md
  expect_runpath "$prefix/bin/wmpreview" '$ORIGIN/../lib' "$build"
  expect_runpath "$prefix/lib/libwatermark_preview.so" '$ORIGIN' "$build"
  expect_sample_render "" "$prefix/bin/wmpreview" "$work/elsewhere"
fi
[ $failures -eq 0 ] && echo "the installed wmpreview renders the sample from $prefix"
exit $failures
