#!/bin/sh
# Installs the build into a fresh prefix and runs the installed wmpreview from another folder: it
# must find its plug-in and the sample picture in the prefix and write the preview.
# Usage: check_install.sh CMAKE BUILD-DIR WORK-DIR linux|windows [x86|x64]
set -u
cmake=$1 build=$2 work=$3 platform=$4 tree=${5:-}
. "$(dirname "$0")/release_checks.sh"
prefix=$work/prefix
rm -rf "$work" && mkdir -p "$work" || exit 1
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.txt" ||
  { cat "$work/install.txt"; exit 1; }

if [ "$platform" = windows ]; then
  expect_files "$prefix" include/watermark_preview_plugin.h INTEGRATION.md \
    "$tree/watermark_preview.dll" "$tree/watermark_preview.def" "$tree/wmpreview.exe" \
    "$tree/wmdialog.exe" "$tree/sample/watermark.bmp"
  expect_sample_render wine "$prefix/$tree/wmpreview.exe" "$work/elsewhere" \
    "$(windows_sample_pattern "$tree")"
else
  expect_files "$prefix" include/watermark_preview_plugin.h \
    share/watermark_preview/sample/watermark.bmp share/doc/watermark_preview/INTEGRATION.md \
    bin/wmpreview lib/libwatermark_preview.so lib/libwinlayer.so
  expect_runpath "$prefix/bin/wmpreview" '$ORIGIN/../lib' "$build"
  expect_runpath "$prefix/lib/libwatermark_preview.so" '$ORIGIN' "$build"
  expect_sample_render "" "$prefix/bin/wmpreview" "$work/elsewhere"
fi
[ $failures -eq 0 ] && echo "the installed wmpreview renders the sample from $prefix"
exit $failures
