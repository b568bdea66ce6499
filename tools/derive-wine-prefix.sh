#!/bin/sh
# Makes PREFIX a Wine prefix of its own derived from BASE, a booted prefix, in a fraction of BASE's
# disk and time: the system's DLL folders (over a gigabyte) become hard links to BASE's, which no
# booted prefix writes again; everything else (the registry, the user's folders: about a tenth) is
# copied, since Wine rewrites its registry files in place. Where hard links cannot be made (another
# file system), the DLLs are copied too.
# Usage: derive-wine-prefix.sh BASE PREFIX   (both absolute; PREFIX is made anew)
set -eu
base=$1 prefix=$2
case $base in /*) ;; *) echo "derive-wine-prefix.sh: BASE must be absolute: $base" >&2; exit 1 ;; esac
case $prefix in /*) ;; *) echo "derive-wine-prefix.sh: PREFIX must be absolute: $prefix" >&2; exit 1 ;; esac
if [ ! -f "$base/system.reg" ] || [ ! -f "$base/.update-timestamp" ]; then
  echo "derive-wine-prefix.sh: $base is not a booted Wine prefix" >&2
  exit 1
fi
rm -rf "$prefix"
mkdir -p "$prefix"
(cd "$base" && tar cf - --exclude=./drive_c/windows/system32 --exclude=./drive_c/windows/syswow64 .) |
  (cd "$prefix" && tar xf -)
for dlls in system32 syswow64; do
  [ -d "$base/drive_c/windows/$dlls" ] || continue
  cp -al "$base/drive_c/windows/$dlls" "$prefix/drive_c/windows/$dlls" 2>/dev/null ||
    { rm -rf "$prefix/drive_c/windows/$dlls" && cp -a "$base/drive_c/windows/$dlls" "$prefix/drive_c/windows/$dlls"; }
done
