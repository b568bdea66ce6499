#!/bin/sh
# Makes the release package with cpack and checks what it holds. Windows: the ZIP for integrators
# holds the header, the integration notes, the licence and the release notes, and a tree for each
# processor built (x86/, x64/, arm64/) with the stripped DLL of that processor (no debug sections, no
# symbols, a .gnu_debuglink naming the debug file beside it, whose checksum it carries, the
# licence in its version resource), that debug file and the linker map, with which the recipe for
# a crash report's offset names the function and line (check_symbols.sh), the import libraries for MinGW
# and MSVC with their .def, and wmpreview.exe and wmdialog.exe, stripped, of the same processor;
# each DLL still has its fixed exports, system-only imports and version resource, each tree's
# wmpreview.exe renders the sample with its own DLL, a C host compiled against the header and
# linked with the tree's import library paints with it, built by MinGW and by clang-cl and
# lld-link, and neither import library gives a DLL linked with it the plug-in's DllMain
# (import_library_checks.sh).
# Linux: one .deb for each part, in Debian's layout: libwinlayer1 holds the
# layer with its versioned name (libwinlayer.so.1.x.y, the SONAME link, a shlibs file and the
# ldconfig trigger), watermark-preview the plug-in in its private folder, watermark-preview-dev
# the headers, the link to link with, the pkg-config and CMake package files, wmpreview the
# program with its manual page and the sample; each has its copyright file (the MIT licence in
# LICENSE's words), changelog and release notes. The
# binaries are stripped, hardened (-z relro, -z now, the program position-independent) and have
# their debug information in a <package>-dbgsym .ddeb, in the file their build-id names; each
# package depends on the package of every library its binaries need (the system's at the least
# version they were linked against, its siblings at this version), the unpacked program renders
# the sample, hosts built against the unpacked development files paint (one of them in C), and
# lintian, where installed, finds no error and no binary built without Debian's hardening.
# Usage: check_package.sh CPACK BUILD-DIR WORK-DIR SOURCE-DIR linux|windows [TREES|LIBDIR]
# TREES: the Windows trees the ZIP must hold ("x86 x64 arm64", or "x64 @BUILD-DIR" for the tree another
# build makes), and no other; LIBDIR: on Linux the
# library folder under /usr (lib/x86_64-linux-gnu).
set -u
cpack=$1 build=$2 work=$3 source=$4 platform=$5 trees=${6:-}
# A Windows tree given as @BUILD-DIR is the one that build makes, as its windows_tree.txt says.
if [ "$platform" = windows ]; then
  named=
  for tree in $trees; do
    case $tree in @*) tree=$(cat "${tree#@}/windows_tree.txt") || exit 1 ;; esac
    named="$named $tree"
  done
  trees=${named# }
fi
. "$(dirname "$0")/release_checks.sh"
. "$(dirname "$0")/import_library_checks.sh"
rm -rf "$work" && mkdir -p "$work/unpacked" || exit 1
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.txt" 2>&1 ||
  { cat "$work/cpack.txt"; exit 1; }

expect_same() {  # PACKAGED SOURCE: the packaged file is the source tree's
  cmp -s "$1" "$2" || fail "$1 differs from $2"
}

# The release notes begin with the version they describe: "## 1.0.0".
expect_release_notes_of_version() {  # NOTES VERSION
  grep -m 1 '^## ' "$1" | grep -qx "## $2\( .*\)\?" || fail "$1 does not begin with the notes of $2"
}

# A Debian copyright file grants the MIT licence in LICENSE's words: its License field says MIT
# and its licence paragraph holds every line of the permission notice. Usage: PACKAGE FILE
expect_licence_in_copyright() {
  grep -qx 'License: MIT' "$2" || { fail "$1: the copyright file does not say License: MIT"; return; }
  grep -qxF "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" "$2" ||
    fail "$1: the copyright file names another holder than LICENSE"
  sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | grep -v '^$' | while read -r line; do
    grep -qxF " $line" "$2" || { echo "$line"; break; }
  done | grep -q . && fail "$1: the copyright file lacks the licence's text"
  return 0
}

# The CRC-32 that a .gnu_debuglink section ends with is gzip's, stored little-endian like gzip's.
crc32_hex() { gzip -c <"$1" | tail -c 8 | head -c 4 | od -An -tx1 | tr -d ' \n'; }

# The package that installed a library; with merged /usr, dpkg may know it under the other name.
owning_package() {
  [ -n "$1" ] || return 0
  for candidate in "$1" "${1#/usr}" "/usr$1"; do
    found=$(dpkg -S "$candidate" 2>/dev/null) &&
      { printf '%s\n' "$found" | head -n 1 | sed 's/[:,].*//'; return 0; }
  done
}

check_stripped_dll() {  # DLL TREE
  dll=$1 objdump=$(windows_tree_tool "$2" objdump) objcopy=$(windows_tree_tool "$2" objcopy)
  sections=$("$objdump" -h "$dll")
  printf '%s\n' "$sections" | grep -q ' \.debug_' && fail "$dll still has debug sections"
  "$objdump" -t "$dll" | grep -q '^\[' && fail "$dll still has a symbol table"
  "$objcopy" --dump-section .gnu_debuglink="$work/debuglink" "$dll" "$work/dump.dll" 2>/dev/null ||
    { fail "$dll has no .gnu_debuglink"; return; }
  name=$(tr '\000' '\n' <"$work/debuglink" | head -n 1)
  [ "$name" = "watermark_preview.dll.debug" ] || fail ".gnu_debuglink names \"$name\""
  debug=$(dirname "$dll")/$name
  [ -f "$debug" ] || { fail "the debug file $name is not beside the DLL"; return; }
  "$objdump" -h "$debug" | grep -q ' \.debug_info' || fail "$name holds no .debug_info"
  linked_crc=$(tail -c 4 "$work/debuglink" | od -An -tx1 | tr -d ' \n')
  [ "$linked_crc" = "$(crc32_hex "$debug")" ] || fail "$name is not the file the DLL was linked to"
  sh "$source/tests/check_dll_tables.sh" "$objdump" "$dll" || fail "$dll: its tables"
}

if [ "$platform" = windows ]; then
  set -- "$work/out"/*.zip
  [ $# -eq 1 ] && [ -f "$1" ] || { echo "FAIL: cpack made no single ZIP: $*"; exit 1; }
  (cd "$work/unpacked" && "$(dirname "$cpack")/cmake" -E tar xf "$1") || { echo "FAIL: cannot unpack $1"; exit 1; }
  top=$work/unpacked/$(basename "$1" .zip)
  expect_files "$top" include/watermark_preview_plugin.h INTEGRATION.md LICENSE RELEASE-NOTES.md
  expect_same "$top/include/watermark_preview_plugin.h" "$source/include/watermark_preview_plugin.h"
  expect_same "$top/INTEGRATION.md" "$source/docs/INTEGRATION.md"
  expect_same "$top/LICENSE" "$source/LICENSE"
  expect_same "$top/RELEASE-NOTES.md" "$source/docs/RELEASE-NOTES.md"
  expect_release_notes_of_version "$top/RELEASE-NOTES.md" "$(basename "$1" .zip | sed 's/^[^-]*-//; s/-.*//')"
  # The ZIP holds no README: its guide names every key the plug-in reads, with its unit.
  keys=$(sed -n '/^namespace keys/,/^}/s/.*WIDE("\([a-z_]*\)").*/\1/p' "$source/settings/setting_keys.h")
  [ -n "$keys" ] || fail "no keys found in settings/setting_keys.h"
  for key in $keys; do
    grep -q "^| \`$key\` |" "$top/INTEGRATION.md" || fail "INTEGRATION.md has no row for the key $key"
  done
  grep -qi "readme" "$top/INTEGRATION.md" && fail "INTEGRATION.md sends its reader to a README the ZIP lacks"
  # Nor to the other guides of the source tree (docs/): every page it names is one the ZIP holds.
  for page in $(grep -o '[A-Za-z0-9_./-]*\.md' "$top/INTEGRATION.md" | sort -u); do
    [ -f "$top/$page" ] || fail "INTEGRATION.md sends its reader to $page, which the ZIP lacks"
  done
  grep -q 'docs/' "$top/INTEGRATION.md" && fail "INTEGRATION.md sends its reader to docs/, which the ZIP lacks"
  found=$(cd "$top" && ls -d x86 x64 arm64 2>/dev/null | sort | tr '\n' ' ')
  [ "$found" = "$(printf '%s\n' $trees | sort | tr '\n' ' ')" ] ||
    fail "the ZIP holds the trees \"$found\", expected \"$trees\""
  for tree in $trees; do
    objdump=$(windows_tree_tool "$tree" objdump) tree_wine=$(windows_tree_wine "$tree" "$source")
    expect_files "$top/$tree" watermark_preview.dll watermark_preview.dll.debug watermark_preview.dll.map \
      watermark_preview.def libwatermark_preview.dll.a watermark_preview.lib wmpreview.exe \
      wmdialog.exe sample/watermark.bmp sample/my-settings.txt
    # Every binary of the tree is of the tree's processor.
    magic=$([ "$tree" = x86 ] && echo PE32 || echo PE32+)
    for binary in watermark_preview.dll wmpreview.exe wmdialog.exe; do
      [ -f "$top/$tree/$binary" ] || continue
      "$objdump" -p "$top/$tree/$binary" | grep '^Magic' | grep -qF "($magic)" ||
        fail "$tree/$binary is not a $magic image"
    done
    [ -f "$top/$tree/watermark_preview.dll" ] &&
      check_stripped_dll "$top/$tree/watermark_preview.dll" "$tree"
    # The licence in the version resource, as LICENSE words its copyright line.
    notice=$(grep -m 1 '^Copyright (c) ' "$source/LICENSE")
    strings -el "$top/$tree/watermark_preview.dll" | grep -qxF "$notice; MIT License" ||
      fail "$tree/watermark_preview.dll has no LegalCopyright \"$notice; MIT License\""
    sh "$source/tests/release/check_symbols.sh" "$tree" "$top/$tree" "$source" ||
      fail "$tree: the symbol recipe does not name PVW_PaintImage"
    for program in wmpreview.exe wmdialog.exe; do
      "$objdump" -t "$top/$tree/$program" 2>/dev/null | grep -q '^\[' &&
        fail "$tree/$program is not stripped"
    done
    expect_sample_render "$tree_wine" "$top/$tree/wmpreview.exe" "$work/elsewhere-$tree" \
      "$(windows_sample_pattern "$tree")"
    # The integrator's first program: C against the released header, linked with the released
    # import library, run beside the released DLL.
    if "$(windows_tree_tool "$tree" cc)" -std=c99 -Wall -Wextra -Werror -I"$top/include" \
        "$source/tests/release/integrator_host.c" -L"$top/$tree" -lwatermark_preview -lgdi32 \
        -o "$work/integrator-$tree.exe" >"$work/integrator-$tree.txt" 2>&1; then
      cp "$work/integrator-$tree.exe" "$top/$tree/integrator_host.exe" &&
        (cd "$top/$tree" && "$tree_wine" ./integrator_host.exe </dev/null >>"$work/integrator-$tree.txt" 2>&1) ||
        fail "$tree: the integrator's host did not paint: $(cat "$work/integrator-$tree.txt")"
      rm -f "$top/$tree/integrator_host.exe"
    else
      fail "$tree: the header and the import library do not build a host: $(cat "$work/integrator-$tree.txt")"
    fi
    expect_import_libraries "$top/$tree" "$tree" "$top/include" "$work/imports-$tree" "$source"
  done
else
  libdir=$trees version=$(dpkg-deb -f "$(ls "$work/out"/wmpreview_*.deb 2>/dev/null | head -n 1)" Version 2>/dev/null)
  merged=$work/unpacked
  # Each package, what it must hold (besides its copyright file and changelog), and its binaries.
  packages="libwinlayer1 watermark-preview watermark-preview-dev wmpreview"
  files_libwinlayer1="usr/$libdir/libwinlayer.so.1 usr/$libdir/libwinlayer.so.1.0.0"
  files_watermark_preview="usr/$libdir/watermark-preview/libwatermark_preview.so"
  files_watermark_preview_dev="usr/include/watermark_preview_plugin.h usr/include/winlayer/win32_api.h
    usr/include/winlayer/display.h usr/include/winlayer/testing.h
    usr/$libdir/pkgconfig/winlayer.pc usr/$libdir/pkgconfig/watermark-preview.pc
    usr/$libdir/cmake/WatermarkPreview/WatermarkPreviewConfig.cmake
    usr/$libdir/cmake/WatermarkPreview/WatermarkPreviewConfigVersion.cmake
    usr/share/doc/watermark-preview-dev/INTEGRATION.md"
  files_wmpreview="usr/bin/wmpreview usr/share/man/man1/wmpreview.1.gz
    usr/share/wmpreview/sample/watermark.bmp usr/share/wmpreview/sample/my-settings.txt"
  found=$(cd "$work/out" && ls ./*.deb 2>/dev/null | sed 's|^\./||; s|_.*||' | sort | tr '\n' ' ')
  [ "$found" = "$(printf '%s\n' $packages | sort | tr '\n' ' ')" ] ||
    fail "cpack made the packages \"$found\", expected \"$packages\""
  # The debug information of each package with binaries, in a -dbgsym package (.ddeb) beside it.
  debug_packages="libwinlayer1-dbgsym watermark-preview-dbgsym wmpreview-dbgsym"
  found=$(cd "$work/out" && ls ./*.ddeb 2>/dev/null | sed 's|^\./||; s|_.*||' | sort | tr '\n' ' ')
  [ "$found" = "$(printf '%s\n' $debug_packages | sort | tr '\n' ' ')" ] ||
    fail "cpack made the debug packages \"$found\", expected \"$debug_packages\""
  for package in $debug_packages; do
    ddeb=$(ls "$work/out/${package}_"*.ddeb 2>/dev/null | head -n 1)
    [ -n "$ddeb" ] && { dpkg-deb -x "$ddeb" "$work/$package" || fail "cannot unpack $ddeb"; }
  done
  for package in $packages; do
    deb=$(ls "$work/out/${package}_"*.deb 2>/dev/null | head -n 1)
    [ -n "$deb" ] || continue
    dir=$work/$package
    dpkg-deb -x "$deb" "$dir" && dpkg-deb -x "$deb" "$merged" || { fail "cannot unpack $deb"; continue; }
    files=$(eval echo "\$files_$(printf '%s' "$package" | tr -- - _)")
    doc=usr/share/doc/$package
    # shellcheck disable=SC2086
    expect_files "$dir" $files $doc/copyright $doc/changelog.gz $doc/RELEASE-NOTES.md
    expect_licence_in_copyright "$package" "$dir/$doc/copyright"
    [ -f "$dir/$doc/RELEASE-NOTES.md" ] && expect_release_notes_of_version "$dir/$doc/RELEASE-NOTES.md" "$version"
    head -n 1 "$dir/$doc/copyright" 2>/dev/null |
      grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
      fail "$package: the copyright file is not in the machine-readable format"
    gzip -dc "$dir/$doc/changelog.gz" 2>/dev/null | head -n 1 | grep -qF "($version)" ||
      fail "$package: the changelog's latest entry is not version $version"
    printf '%s\n' "$(dpkg-deb -f "$deb" Maintainer)" | grep -qE '^[^<>]+ <[^<>@ ]+@[^<> ]+>$' ||
      fail "$package: the maintainer is not \"Name <email>\": $(dpkg-deb -f "$deb" Maintainer)"
    [ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 4 ] ||
      fail "$package has no extended description"
    # Each dependency names the least version the binaries were linked against, or this version
    # for a sibling package.
    for entry in $(dpkg-deb -f "$deb" Depends | tr -d ' ' | tr ',' '\n'); do
      printf '%s\n' "$entry" | grep -qE "(\(>=[^)]*\)|\(=$version\))\$" ||
        fail "$package: Depends entry \"$entry\" has no least version"
    done
    depends=$(dpkg-deb -f "$deb" Depends | tr -d ' ' | tr ',' '\n' | sed 's/(.*//')
    for binary in $files; do
      [ -f "$dir/$binary" ] && [ ! -L "$dir/$binary" ] && readelf -h "$dir/$binary" >/dev/null 2>&1 || continue
      readelf -S "$dir/$binary" | grep -q '\.debug_info' && fail "$binary is not stripped"
      # Its debug information lies in its package's -dbgsym package, in the file its build-id
      # names, and is that binary's: the same build-id, and the debug sections themselves.
      build_id=$(readelf -n "$dir/$binary" | sed -n 's/.*Build ID: *\([0-9a-f]*\).*/\1/p')
      debug=$work/$package-dbgsym/usr/lib/debug/.build-id/$(printf '%s' "$build_id" | cut -c 1-2)
      debug=$debug/$(printf '%s' "$build_id" | cut -c 3-).debug
      if [ -z "$build_id" ]; then
        fail "$binary has no build-id"
      elif [ ! -f "$debug" ]; then
        fail "$package-dbgsym holds no ${debug#"$work/$package-dbgsym/"} for $binary"
      else
        [ "$(readelf -n "$debug" | sed -n 's/.*Build ID: *\([0-9a-f]*\).*/\1/p')" = "$build_id" ] ||
          fail "the debug file of $binary has another build-id"
        readelf -SW "$debug" | grep -E ' \.debug_info +PROGBITS' >/dev/null ||
          fail "the debug file of $binary holds no .debug_info"
      fi
      # Hardened as Debian's binaries are: relocations resolved at load and then made read-only
      # (-z now, -z relro), programs position-independent.
      readelf -lW "$dir/$binary" | grep -q GNU_RELRO || fail "$binary has no read-only relocations"
      readelf -d "$dir/$binary" | grep -qE '\(FLAGS\) +BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' ||
        fail "$binary is not bound at load (-z now)"
      case $binary in usr/bin/*)
        readelf -h "$dir/$binary" | grep -qE 'Type: +DYN' || fail "$binary is not position-independent" ;;
      esac
      # Each library the binary needs is either in the package or in a package it depends on.
      for needed in $(readelf -d "$dir/$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        [ -e "$dir/usr/$libdir/$needed" ] && continue
        if [ -e "$merged/usr/$libdir/$needed" ]; then
          owner=$(cd "$work/out" && for d in ./*.deb; do
            dpkg-deb -c "$d" | grep " \./usr/$libdir/$needed\( \|\$\)" >/dev/null &&
              dpkg-deb -f "$d" Package; done)
        else
          # ldd shows "NAME => PATH (address)", or for the dynamic loader "PATH (address)".
          path=$(LD_LIBRARY_PATH="$merged/usr/$libdir" ldd "$dir/$binary" |
            sed -n -e "s|^\s*$needed => \(\S*\).*|\1|p" -e "s|^\s*\(/\S*/$needed\) .*|\1|p")
          owner=$(owning_package "$path")
        fi
        printf '%s\n' "$depends" | grep -qx "$owner" ||
          fail "$binary needs $needed (package \"$owner\"), which is not in $package's Depends: $depends"
      done
    done
  done
  # The layer: a versioned name, the link to it, what dpkg-shlibdeps and ldconfig need.
  readelf -d "$merged/usr/$libdir/libwinlayer.so.1.0.0" 2>/dev/null | grep -qF '(SONAME)' &&
    readelf -d "$merged/usr/$libdir/libwinlayer.so.1.0.0" | grep -qF '[libwinlayer.so.1]' ||
    fail "libwinlayer.so.1.0.0 does not have the SONAME libwinlayer.so.1"
  [ "$(readlink "$work/watermark-preview-dev/usr/$libdir/libwinlayer.so")" = libwinlayer.so.1 ] ||
    fail "watermark-preview-dev has no link libwinlayer.so to libwinlayer.so.1"
  layer_deb=$(ls "$work/out"/libwinlayer1_*.deb 2>/dev/null | head -n 1)
  if [ -n "$layer_deb" ]; then
    dpkg-deb -e "$layer_deb" "$work/layer-control"
    grep -qx 'activate-noawait ldconfig' "$work/layer-control/triggers" 2>/dev/null ||
      fail "libwinlayer1 has no ldconfig trigger"
    grep -qx "libwinlayer 1 libwinlayer1 (>= $version)" "$work/layer-control/shlibs" 2>/dev/null ||
      fail "libwinlayer1's shlibs file does not name libwinlayer.so.1"
  fi
  expect_same "$merged/usr/include/watermark_preview_plugin.h" \
    "$source/include/watermark_preview_plugin.h"
  expect_runpath "$merged/usr/bin/wmpreview" "\$ORIGIN/../$libdir" "$build"
  expect_runpath "$merged/usr/$libdir/watermark-preview/libwatermark_preview.so" '$ORIGIN/..' "$build"
  expect_sample_render "" "$merged/usr/bin/wmpreview" "$work/elsewhere"
  expect_installed_hosts "$(dirname "$cpack")/cmake" "$source" "$merged/usr" "$libdir" "$work/hosts" "$merged"
  if command -v lintian >/dev/null; then
    (cd "$work/out" && lintian --pedantic --display-info --fail-on error ./*.deb ./*.ddeb) \
      >"$work/lintian.txt" 2>&1 || fail "lintian finds errors: $(cat "$work/lintian.txt")"
    # Not even its notes and pedantic remarks find a binary built without Debian's hardening.
    grep ': hardening-' "$work/lintian.txt" && fail "lintian finds binaries not hardened"
  else
    echo "lintian is not installed: the packages were not checked against Debian's policy"
  fi
  set -- "$work/out"/*.deb
fi
[ $failures -eq 0 ] && echo "the packages hold what they should: $(cd "$(dirname "$1")" && echo "$@" | xargs -n 1 basename | tr '\n' ' ')"
exit $failures
