#!/bin/sh
# Builds the release twice from the same source, in two folders of different names and depths and
# at different times, and requires the same bytes from both: on Windows the ZIP (each bitness's
# DLL, its debug file and import libraries, the hosts), on Linux every package cpack makes. Where
# something differs, the files that differ are named. The Windows release holds x86 and x64, and
# arm64 where the release of the build that runs the check does (TREES as check_package.sh takes
# them: "x64 @BUILD-DIR ...").
# Usage: check_reproducible.sh CMAKE SOURCE-DIR WORK-DIR linux|windows [TREES]
set -u
cmake=$1 source=$2 work=$3 platform=$4 trees=${5:-}
arm64=
for tree in $trees; do
  case $tree in @*) tree=$(cat "${tree#@}/windows_tree.txt") || exit 1 ;; esac
  [ "$tree" = arm64 ] && arm64=arm64
done
cpack=$(dirname "$cmake")/cpack
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$work" && mkdir -p "$work" || exit 1

build() {  # FOLDER TOOLCHAIN-OR-EMPTY [CMAKE-ARGUMENT...]: configures and builds what ships
  folder=$1 toolchain=$2; shift 2
  set -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWMP_TESTS=OFF -DWMP_BENCHMARKS=OFF "$@"
  [ -n "$toolchain" ] && set -- "-DCMAKE_TOOLCHAIN_FILE=$source/cmake/toolchain-$toolchain.cmake" "$@"
  "$cmake" -S "$source" -B "$folder" "$@" >"$folder.log" 2>&1 &&
    "$cmake" --build "$folder" -j "$(nproc)" >>"$folder.log" 2>&1 ||
    { fail "cannot build $folder: $(tail -n 20 "$folder.log")"; return 1; }
}

package() {  # BUILD-FOLDER: the packages land in BUILD-FOLDER/packages
  env -u SOURCE_DATE_EPOCH "$cpack" --config "$1/CPackConfig.cmake" -B "$1/packages" >"$1-cpack.log" 2>&1 ||
    { fail "cpack failed in $1: $(tail -n 20 "$1-cpack.log")"; return 1; }
}

release() {  # ROOT: one release, built in ROOT
  root=$1
  mkdir -p "$root" || return 1
  if [ "$platform" = windows ]; then
    others="$root/windows"
    if [ "$arm64" = arm64 ]; then
      build "$root/windows-arm64" mingw-aarch64 -DWMP_WINDOWS_OTHER_BUILD="$root/windows-x64" ||
        return 1
      others="$others;$root/windows-arm64"
    fi
    build "$root/windows" mingw-i686 -DWMP_WINDOWS_OTHER_BUILD="$root/windows-x64" &&
      build "$root/windows-x64" mingw-x86_64 -DWMP_WINDOWS_OTHER_BUILD="$others" &&
      package "$root/windows-x64" && ls "$root"/windows-x64/packages/*.zip
  else
    build "$root/linux" "" && package "$root/linux" &&
      ls "$root"/linux/packages/*.deb "$root"/linux/packages/*.ddeb 2>/dev/null
  fi
}

# Names each member of two archives that differs. Usage: name_differences FIRST SECOND
name_differences() {
  for archive in "$1" "$2"; do
    rm -rf "$archive.unpacked" && mkdir -p "$archive.unpacked"
    case $archive in
      *.zip) (cd "$archive.unpacked" && "$cmake" -E tar xf "$archive") ;;
      *) dpkg-deb -R "$archive" "$archive.unpacked" ;;
    esac
  done
  diff -rq "$1.unpacked" "$2.unpacked" | sed "s|$work/||g"
}

first=$(release "$work/a") || exit 1
sleep 1
second=$(release "$work/b/a/longer/folder/name") || exit 1
[ -n "$first" ] || { fail "the first build made no package"; exit 1; }
for package in $first; do
  other=$(printf '%s\n' "$second" | grep "/$(basename "$package")\$")
  if [ -z "$other" ]; then
    fail "the second build made no $(basename "$package")"
  elif ! cmp -s "$package" "$other"; then
    fail "$(basename "$package") differs between the two builds: $(name_differences "$package" "$other")"
  fi
done
[ "$(printf '%s\n' "$first" | wc -l)" -eq "$(printf '%s\n' "$second" | wc -l)" ] ||
  fail "the builds made different packages: $first / $second"
[ $failures -eq 0 ] && echo "two builds in different folders made the same bytes: $(for p in $first; do basename "$p"; done | tr '\n' ' ')"
exit $failures
