#!/bin/sh
# Makes the preview goldens with the real GDI: builds the Windows target, runs the scene tests
# under Wine with WMP_WRITE_GOLDENS so that they write their canvases and the random scenes'
# checksums into tests/golden/ instead of comparing, then runs them once more to compare.
# Usage: tools/make-goldens.sh [build directory, default build/windows]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
# The BMP corpus: WMP_BMPSUITE_DIR if set, else what the build directory was configured with.
corpus=${WMP_BMPSUITE_DIR:+-DWMP_BMPSUITE_DIR=$WMP_BMPSUITE_DIR}

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
    -DWMP_BENCHMARKS=OFF $corpus >/dev/null
cmake --build "$build" -j6 --target plugin_tests watermark_preview

golden="$root/tests/golden"
mkdir -p "$golden"
export WINEDEBUG=${WINEDEBUG:--all}
# Wine resolves a Unix path through its Z: drive; winepath makes that explicit.
target=$(winepath -w "$golden")
cd "$build/bin"
WMP_WRITE_GOLDENS="$target" wine ./plugin_tests.exe --gtest_filter='*PreviewScenes*'
wine ./plugin_tests.exe --gtest_filter='*PreviewScenes*'
echo "goldens written to $golden"
