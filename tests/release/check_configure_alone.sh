#!/bin/sh
# The product configures without any test or benchmark framework: with GoogleTest, stb and Google
# Benchmark out of sight (their lookups pointed at a folder that does not exist), WMP_TESTS=AUTO
# leaves the tests out and says so in one line, as WMP_TESTS=OFF does; the plug-in and wmpreview
# are still there to build, the test programs are not. WMP_TESTS=ON refuses to go on.
# Usage: check_configure_alone.sh CMAKE SOURCE-DIR WORK-DIR
set -u
cmake=$1 source=$2 work=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$work" && mkdir -p "$work" || exit 1
hidden="-DWMP_GOOGLETEST_DIR=$work/no-googletest -DWMP_STB_DIR=$work/no-stb
        -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"

for mode in AUTO OFF; do
  dir=$work/$mode
  # shellcheck disable=SC2086
  "$cmake" -S "$source" -B "$dir" -DWMP_TESTS=$mode $hidden >"$dir.txt" 2>&1 ||
    { fail "WMP_TESTS=$mode: configuring failed: $(cat "$dir.txt")"; continue; }
  [ "$(grep -c '^-- Tests left out' "$dir.txt")" = 1 ] ||
    fail "WMP_TESTS=$mode: no single line saying the tests were left out"
  targets=$("$cmake" --build "$dir" --target help)
  for target in watermark_preview wmpreview winlayer; do
    printf '%s\n' "$targets" | grep -qx "\.\.\. $target" || fail "WMP_TESTS=$mode: no target $target"
  done
  for target in plugin_tests host_e2e_test gtest paint_bench; do
    printf '%s\n' "$targets" | grep -qx "\.\.\. $target" && fail "WMP_TESTS=$mode: target $target"
  done
done

# shellcheck disable=SC2086
"$cmake" -S "$source" -B "$work/ON" -DWMP_TESTS=ON $hidden >"$work/ON.txt" 2>&1 &&
  fail "WMP_TESTS=ON configured without GoogleTest and stb"
grep -q "WMP_TESTS=ON, but not found: GoogleTest" "$work/ON.txt" ||
  fail "WMP_TESTS=ON does not name what is missing: $(cat "$work/ON.txt")"

[ $failures -eq 0 ] && echo "the product configures without the test and benchmark frameworks"
exit $failures
