#!/bin/sh
# Makes the preview goldens with the real GDI: builds the Windows target, runs the scene tests
# under Wine with WMP_WRITE_GOLDENS so that they write their canvases and the random scenes'
# checksums into tests/golden/ instead of comparing, then runs them once more to compare.
# Usage: tools/make-goldens.sh [build directory, default build/windows]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
# Absolute: Wine takes no relative prefix, and the script changes folders.
mkdir -p "$build" && build=$(cd "$build" && pwd)
# The BMP corpus: WMP_BMPSUITE_DIR if set, else what the build directory was configured with.
corpus=${WMP_BMPSUITE_DIR:+-DWMP_BMPSUITE_DIR=$WMP_BMPSUITE_DIR}

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
    -DWMP_BENCHMARKS=OFF $corpus >/dev/null
cmake --build "$build" -j "$(nproc)" --target plugin_tests watermark_preview

golden="$root/tests/golden"
mkdir -p "$golden"
export WINEDEBUG=${WINEDEBUG:--all}
# Wine resolves a Unix path through its Z: drive; winepath makes that explicit.
target=$(winepath -w "$golden")
cd "$build/bin"
WMP_WRITE_GOLDENS="$target" wine ./plugin_tests.exe --gtest_filter='*PreviewScenes*'
wine ./plugin_tests.exe --gtest_filter='*PreviewScenes*'
echo "goldens written to $golden"

# The scenes at each display resolution, each in a Wine prefix at that resolution (the prefixes the
# Windows build's display_resolution entries use): tests/golden/dpi<N>/. WMP_EXPECT_DPI makes the
# test refuse a prefix that does not report the resolution. All are written before any is
# compared: the drawn-size test at one resolution reads the golden of another.
for pass in write compare; do
    for dpi in 96 120 144 192; do
        prefix="$build/wine-prefix-dpi$dpi"
        sh "$root/tools/wine-prefix-at-dpi.sh" "$prefix" "$dpi"
        if [ "$pass" = write ]; then
            WINEPREFIX="$prefix" WMP_EXPECT_DPI=$dpi WMP_WRITE_GOLDENS="$target" \
                wine ./plugin_tests.exe --gtest_filter='DisplayResolution*'
        else
            WINEPREFIX="$prefix" WMP_EXPECT_DPI=$dpi wine ./plugin_tests.exe \
                --gtest_filter='DisplayResolution*'
        fi
        WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    done
done
echo "goldens at 96, 120, 144 and 192 dpi written to $golden/dpi*"
