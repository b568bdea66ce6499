#!/bin/sh
# Makes wmpreview's goldens at 144 dpi with the real GDI: builds the Windows target, makes a Wine
# prefix whose display is at 144 dpi, and runs wmpreview.exe --dpi 144 there for every case of
# tests/golden/wmpreview-dpi144/cases.txt, writing <name>.png beside it. Then runs the host's
# resolution tests under that prefix once to compare.
# Usage: tools/make-host-goldens.sh [build directory, default build/windows]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
# Absolute: Wine takes no relative prefix, and the script changes folders.
mkdir -p "$build" && build=$(cd "$build" && pwd)
golden=$root/tests/golden/wmpreview-dpi144

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
    -DWMP_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target wmpreview host_e2e_test

# The prefix the tests' fixture makes for the same build (cmake/wine_prefixes.cmake).
prefix=$build/wine-prefix-dpi144
sh "$root/tools/wine-prefix-at-dpi.sh" "$prefix" 144
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=d;mshtml=d}"

# The cases' picture path is relative to the repository's root.
cd "$root"
grep -v '^#' "$golden/cases.txt" | while read -r name arguments; do
    [ -n "$name" ] || continue
    arguments=$(echo "$arguments" | sed 's|PICTURE|host/sample/watermark.bmp|g')
    # shellcheck disable=SC2086
    wine "$build/bin/wmpreview.exe" --dpi 144 $arguments -o "$(winepath -w "$golden/$name.png")" \
        </dev/null >"$build/golden-$name.txt"
    # A prefix that does not report 144 would make 96 dpi goldens: the summary says which.
    grep -q ') at 144 dpi' "$build/golden-$name.txt" ||
        { echo "$name: not rendered at 144 dpi: $(cat "$build/golden-$name.txt")" >&2; exit 1; }
    echo "wrote $golden/$name.png"
done

mkdir -p "$build/host/tests/work/dpi144"
cd "$build/host/tests/work/dpi144"
WMP_DISPLAY_DPI=144 wine "$build/bin/host_e2e_test.exe" --gtest_filter='HostResolution*'
echo "goldens written to $golden"
