#!/bin/sh
# Makes the release package with cpack and checks what it holds. Windows: the ZIP for integrators
# holds the header and the integration notes, and a tree for each bitness built (x86/, x64/) with
# the stripped DLL of that processor (no debug sections, no symbols, a .gnu_debuglink naming the
# debug file beside it, whose checksum it carries), that debug file, the .def, the import library,
# and wmpreview.exe and wmdialog.exe, stripped, of the same processor; each DLL still has its fixed
# exports, system-only imports and version resource, each tree's wmpreview.exe renders the sample
# with its own DLL, and a C host compiled against the header and linked with the tree's import
# library paints with it. Linux: the .deb holds the libraries, the header and wmpreview, stripped, depends on
# the package of every library they need at the least version they were linked against, and runs
# once unpacked anywhere.
# Usage: check_package.sh CPACK BUILD-DIR WORK-DIR SOURCE-DIR linux|windows [TREES]
# TREES: the Windows trees the ZIP must hold ("x86 x64"), and no other.
set -u
cpack=$1 build=$2 work=$3 source=$4 platform=$5 trees=${6:-}
. "$(dirname "$0")/release_checks.sh"
rm -rf "$work" && mkdir -p "$work/unpacked" || exit 1
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.txt" 2>&1 ||
  { cat "$work/cpack.txt"; exit 1; }

expect_same() {  # PACKAGED SOURCE: the packaged file is the source tree's
  cmp -s "$1" "$2" || fail "$1 differs from $2"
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

check_stripped_dll() {  # DLL TOOL-TRIPLET
  dll=$1 objdump=$2-objdump objcopy=$2-objcopy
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
  expect_files "$top" include/watermark_preview_plugin.h INTEGRATION.md
  expect_same "$top/include/watermark_preview_plugin.h" "$source/include/watermark_preview_plugin.h"
  expect_same "$top/INTEGRATION.md" "$source/docs/INTEGRATION.md"
  # The ZIP holds no README: its guide names every key the plug-in reads, with its unit.
  keys=$(sed -n '/^namespace keys/,/^}/s/.*WIDE("\([a-z_]*\)").*/\1/p' "$source/settings/setting_keys.h")
  [ -n "$keys" ] || fail "no keys found in settings/setting_keys.h"
  for key in $keys; do
    grep -q "^| \`$key\` |" "$top/INTEGRATION.md" || fail "INTEGRATION.md has no row for the key $key"
  done
  grep -qi "readme" "$top/INTEGRATION.md" && fail "INTEGRATION.md sends its reader to a README the ZIP lacks"
  found=$(cd "$top" && ls -d x86 x64 2>/dev/null | sort | tr '\n' ' ')
  [ "$found" = "$(printf '%s\n' $trees | sort | tr '\n' ' ')" ] ||
    fail "the ZIP holds the trees \"$found\", expected \"$trees\""
  for tree in $trees; do
    triplet=$(windows_tree_triplet "$tree")
    expect_files "$top/$tree" watermark_preview.dll watermark_preview.dll.debug \
      watermark_preview.def libwatermark_preview.dll.a wmpreview.exe wmdialog.exe sample/watermark.bmp
    expect_same "$top/$tree/watermark_preview.def" "$source/plugin/watermark_preview.def"
    # Every binary of the tree is of the tree's processor.
    magic=$([ "$tree" = x64 ] && echo PE32+ || echo PE32)
    for binary in watermark_preview.dll wmpreview.exe wmdialog.exe; do
      [ -f "$top/$tree/$binary" ] || continue
      "$triplet-objdump" -p "$top/$tree/$binary" | grep '^Magic' | grep -qF "($magic)" ||
        fail "$tree/$binary is not a $magic image"
    done
    [ -f "$top/$tree/watermark_preview.dll" ] &&
      check_stripped_dll "$top/$tree/watermark_preview.dll" "$triplet"
    for program in wmpreview.exe wmdialog.exe; do
      "$triplet-objdump" -t "$top/$tree/$program" 2>/dev/null | grep -q '^\[' &&
        fail "$tree/$program is not stripped"
    done
    expect_sample_render wine "$top/$tree/wmpreview.exe" "$work/elsewhere-$tree" \
      "$(windows_sample_pattern "$tree")"
    # The integrator's first program: C against the released header, linked with the released
    # import library, run beside the released DLL.
    if "$triplet-gcc" -std=c99 -Wall -Wextra -Werror -I"$top/include" \
        "$source/tests/release/integrator_host.c" -L"$top/$tree" -lwatermark_preview -lgdi32 \
        -o "$work/integrator-$tree.exe" >"$work/integrator-$tree.txt" 2>&1; then
      cp "$work/integrator-$tree.exe" "$top/$tree/integrator_host.exe" &&
        (cd "$top/$tree" && wine ./integrator_host.exe </dev/null >>"$work/integrator-$tree.txt" 2>&1) ||
        fail "$tree: the integrator's host did not paint: $(cat "$work/integrator-$tree.txt")"
      rm -f "$top/$tree/integrator_host.exe"
    else
      fail "$tree: the header and the import library do not build a host: $(cat "$work/integrator-$tree.txt")"
    fi
  done
else
  set -- "$work/out"/*.deb
  [ $# -eq 1 ] && [ -f "$1" ] || { echo "FAIL: cpack made no single .deb: $*"; exit 1; }
  deb=$1
  [ "$(dpkg-deb -f "$deb" Package)" = "watermark-preview" ] || fail "package name"
  dpkg-deb -x "$deb" "$work/unpacked" || { echo "FAIL: cannot unpack $deb"; exit 1; }
  root=$work/unpacked
  binaries="usr/bin/wmpreview usr/lib/libwatermark_preview.so usr/lib/libwinlayer.so"
  expect_files "$root" $binaries usr/include/watermark_preview_plugin.h \
    usr/share/watermark_preview/sample/watermark.bmp usr/share/doc/watermark_preview/INTEGRATION.md
  expect_same "$root/usr/include/watermark_preview_plugin.h" \
    "$source/include/watermark_preview_plugin.h"
  # Each dependency names the least version the binaries were linked against.
  for entry in $(dpkg-deb -f "$deb" Depends | tr -d ' ' | tr ',' '\n'); do
    printf '%s\n' "$entry" | grep -q '(>=[^)]*)$' || fail "Depends entry \"$entry\" has no least version"
  done
  depends=$(dpkg-deb -f "$deb" Depends | tr -d ' ' | tr ',' '\n' | sed 's/(.*//')
  for binary in $binaries; do
    [ -f "$root/$binary" ] || continue
    readelf -S "$root/$binary" | grep -q '\.debug_info' && fail "$binary is not stripped"
    # Each library the binary needs is either in the package or in a package it depends on.
    for needed in $(readelf -d "$root/$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      [ -f "$root/usr/lib/$needed" ] && continue
      # ldd shows "NAME => PATH (address)", or for the dynamic loader "PATH (address)".
      path=$(LD_LIBRARY_PATH="$root/usr/lib" ldd "$root/$binary" |
        sed -n -e "s|^\s*$needed => \(\S*\).*|\1|p" -e "s|^\s*\(/\S*/$needed\) .*|\1|p")
      owner=$(owning_package "$path")
      printf '%s\n' "$depends" | grep -qx "$owner" ||
        fail "$binary needs $needed (package \"$owner\"), which is not in Depends: $depends"
    done
  done
  expect_runpath "$root/usr/bin/wmpreview" '$ORIGIN/../lib' "$build"
  expect_runpath "$root/usr/lib/libwatermark_preview.so" '$ORIGIN' "$build"
  expect_sample_render "" "$root/usr/bin/wmpreview" "$work/elsewhere"
fi
[ $failures -eq 0 ] && echo "the package holds what it should: $(basename "$1")"
exit $failures
