#!/usr/bin/env bash
# Builds both benchmark programs when needed, runs the Linux one and the Windows one (under Wine)
# one after the other, and prints three tables: each scene's time per paint on both targets with
# the heap bytes one paint holds on Linux; the ratios the targets are set for, each taken within
# one target's run (tiled against single paints of the same picture, the big picture's paint
# against its floor); and each reader against its floor. Then the settings dialog's repaint at
# 96, 120, 144 and 192 dpi, on the dialog's preview canvas at each resolution: on Linux with the
# layer set to each in turn, under Wine in a prefix at each (tools/wine-prefix-at-dpi.sh), in
# WMP_BENCH_DIALOG_ROUNDS rounds (5) that go through every resolution, with each row's median.
# The 64-bit DLL paints the same scenes under Wine beside the 32-bit one, in the same prefix, in
# WMP_BENCH_WINDOWS_ROUNDS rounds (3), and a fourth table sets the two side by side. Each Windows
# DLL's size and its first load in a process to the end of its first paint (see below) come before
# the dialog's rows. Last, paints in parallel on Linux: 1, 2 and 4 threads, each with its own
# plug-in object, beside the same paints in 4 processes of one thread, in WMP_BENCH_THREAD_ROUNDS
# rounds (3).
# Usage: bench/run.sh [--no-build] [--dialog-only | --threads-only | --first-paint-only]
# WMP_BENCH_BUILD names the build folders' common start (build/bench: build/bench-linux,
# build/bench-windows, build/bench-windows-x64, build/bench-wine, build/bench-wine120, ...,
# build/bench-results).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${WMP_BENCH_BUILD:-$root/build/bench}
case $build in /*) ;; *) build=$root/$build ;; esac
out=$build-results
mkdir -p "$out"
# The team's BMP corpus beside the checkout, unless WMP_BMPSUITE_DIR names another (the benchmark
# itself writes its own pictures; the builds only record where the tests would find the corpus).
bmpsuite=${WMP_BMPSUITE_DIR:-$root/../shared/bmpsuite}
jobs=$(nproc)
building=yes
everything=yes
dialog=yes
threads=yes
first_paint=yes
for argument in "$@"; do
  case $argument in
    --no-build) building=no ;;
    --dialog-only) everything=no threads=no first_paint=no ;;
    --threads-only) everything=no dialog=no first_paint=no ;;
    --first-paint-only) everything=no dialog=no threads=no ;;
    *) echo "usage: bench/run.sh [--no-build] [--dialog-only | --threads-only | --first-paint-only]" >&2; exit 1 ;;
  esac
done

if [ "$building" = yes ]; then
  cmake -S "$root" -B "$build-linux" -DCMAKE_BUILD_TYPE=Release -DWMP_BENCHMARKS=ON \
    -DWMP_BMPSUITE_DIR="$bmpsuite" >/dev/null
  cmake --build "$build-linux" -j "$jobs" --target paint_bench paint_bench_clock \
    watermark_preview >&2
fi
# The Windows programs, for all but the thread rows.
if [ "$building" = yes ] && { [ "$everything" = yes ] || [ "$dialog" = yes ] ||
  [ "$first_paint" = yes ]; }; then
  # The WebAssembly module and its clock loop, where Emscripten is installed.
  if [ "$everything" = yes ] && command -v emcmake >/dev/null; then "$root/tools/build-web.sh" >&2; fi
  cmake -S "$root" -B "$build-windows" -DCMAKE_BUILD_TYPE=Release -DWMP_BENCHMARKS=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
    -DWMP_BMPSUITE_DIR="$bmpsuite" >/dev/null
  cmake --build "$build-windows" -j "$jobs" --target paint_bench first_paint_bench \
    watermark_preview >&2
  if [ "$everything" = yes ] || [ "$first_paint" = yes ]; then
    cmake -S "$root" -B "$build-windows-x64" -DCMAKE_BUILD_TYPE=Release -DWMP_BENCHMARKS=ON \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" \
      -DWMP_BMPSUITE_DIR="$bmpsuite" >/dev/null
    cmake --build "$build-windows-x64" -j "$jobs" --target paint_bench first_paint_bench \
      watermark_preview >&2
  fi
fi

export WINEDEBUG=-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree=d;mshtml=d"}

if [ "$everything" = yes ]; then

echo "== Linux (Google Benchmark)" >&2
"$build-linux/bin/paint_bench" --benchmark_out="$out/linux.json" \
  --benchmark_out_format=json | tee "$out/linux.txt" >&2
# The heap peaks, each scene in a process of its own (see --memory_scene in linux_bench.cpp).
for scene in $(awk -F'\t' '$1 == "copies" { print $2 }' "$out/linux.txt"); do
  "$build-linux/bin/paint_bench" --memory_scene="$scene"
done | tee "$out/memory.tsv" >&2

# The same clock loop natively and as WebAssembly under Node, one after the other.
rm -f "$out/wasm.tsv" "$out/linux-clock.tsv"
if [ -f "$root/build/web/bin/paint_bench.js" ] && command -v node >/dev/null; then
  echo "== the clock loop natively, then as WebAssembly under Node" >&2
  "$build-linux/bin/paint_bench_clock" | tee "$out/linux-clock.tsv" >&2
  node --no-experimental-fetch "$root/build/web/bin/paint_bench.js" | tee "$out/wasm.tsv" >&2
fi

echo "== Windows DLL under Wine" >&2
wine_prefix=${WINEPREFIX:-$build-wine}
mkdir -p "$wine_prefix"
WINEPREFIX=$wine_prefix wineserver -p >/dev/null 2>&1 || true
# Booted detached: the services of a prefix's first start would otherwise hold tee's pipe open.
WINEPREFIX=$wine_prefix wine wineboot.exe </dev/null >/dev/null 2>&1 || true
# The 32-bit and the 64-bit DLL in rounds, in the same prefix, each round's order the other way
# round from the last's, so that a machine that slows down or speeds up weighs on both alike. The
# first round's 32-bit run is the one the tables above use.
windows_rounds=${WMP_BENCH_WINDOWS_ROUNDS:-3}
rm -f "$out"/windows-x86-* "$out"/windows-x64-*
for round in $(seq 1 "$windows_rounds"); do
  order="x86 x64"
  [ $((round % 2)) -eq 0 ] && order="x64 x86"
  for tree in $order; do
    echo "== the $tree Windows DLL under Wine, round $round" >&2
    program=$build-windows/bin/paint_bench.exe
    [ "$tree" = x64 ] && program=$build-windows-x64/bin/paint_bench.exe
    WINEPREFIX=$wine_prefix wine "$program" | tr -d '\r' | tee "$out/windows-$tree-$round.tsv" >&2
  done
done
cp "$out/windows-x86-1.tsv" "$out/windows.tsv"

python3 "$root/bench/report.py" paints "$out"
fi

# Each DLL's first load in a process, to the end of its first paint: a process of its own for
# every measurement, WMP_BENCH_FIRST_PAINT_ROUNDS rounds (10), each round's order the other way
# round from the last's. WMP_BENCH_OTHER_DLL_X86 and WMP_BENCH_OTHER_DLL_X64 name DLLs of another
# build (another commit's, to compare with), timed by the same program in the same rounds.
if [ "$first_paint" = yes ]; then
first_paint_rounds=${WMP_BENCH_FIRST_PAINT_ROUNDS:-10}
wine_prefix=${WINEPREFIX:-$build-wine}
mkdir -p "$wine_prefix"
WINEPREFIX=$wine_prefix wineserver -p >/dev/null 2>&1 || true
WINEPREFIX=$wine_prefix wine wineboot.exe </dev/null >/dev/null 2>&1 || true
rm -f "$out"/first-paint-*
first_paint_dlls="x86:this:$build-windows/bin/watermark_preview.dll
x64:this:$build-windows-x64/bin/watermark_preview.dll"
[ -n "${WMP_BENCH_OTHER_DLL_X86:-}" ] && first_paint_dlls="$first_paint_dlls
x86:other:$WMP_BENCH_OTHER_DLL_X86"
[ -n "${WMP_BENCH_OTHER_DLL_X64:-}" ] && first_paint_dlls="$first_paint_dlls
x64:other:$WMP_BENCH_OTHER_DLL_X64"
echo "== LoadLibraryW to the end of the first paint, $first_paint_rounds rounds" >&2
for round in $(seq 1 "$first_paint_rounds"); do
  order=$(printf '%s\n' "$first_paint_dlls")
  [ $((round % 2)) -eq 0 ] && order=$(printf '%s\n' "$first_paint_dlls" | tac)
  for entry in $order; do
    tree=${entry%%:*} rest=${entry#*:}
    label=${rest%%:*} dll=${rest#*:}
    program=$build-windows/bin/first_paint_bench.exe
    [ "$tree" = x64 ] && program=$build-windows-x64/bin/first_paint_bench.exe
    # Wine's drive Z: is the root of the file system.
    WINEPREFIX=$wine_prefix wine "$program" --plugin="Z:$dll" </dev/null |
      tr -d '\r' >>"$out/first-paint-$tree-$label.tsv"
  done
done
cat "$out"/first-paint-*.tsv >&2

python3 "$root/bench/report.py" first_paint "$out"
fi

if [ "$dialog" = yes ]; then
# The dialog's repaint at each display resolution.
resolutions="96 120 144 192"
rounds=${WMP_BENCH_DIALOG_ROUNDS:-5}
echo "== the dialog's repaint at $resolutions dpi, $rounds rounds: Linux, then Wine at each" >&2
for dpi in $resolutions; do
  "$root/tools/wine-prefix-at-dpi.sh" "$build-wine$dpi" "$dpi" >&2
  # Booted detached (as above), and kept for the rounds so that each start is fast.
  WINEPREFIX=$build-wine$dpi wineserver -p600 >/dev/null 2>&1 || true
  WINEPREFIX=$build-wine$dpi wine wineboot.exe </dev/null >/dev/null 2>&1 || true
done
rm -f "$out"/dialog-*
for round in $(seq 1 "$rounds"); do
  "$build-linux/bin/paint_bench" --dialog_rows --benchmark_out="$out/dialog-linux-$round.json" \
    --benchmark_out_format=json | tee "$out/dialog-linux-$round.txt" >&2
  for dpi in $resolutions; do
    # A prefix that gives another resolution makes the program refuse its rows (status 2);
    # the table then says so.
    WINEPREFIX=$build-wine$dpi wine "$build-windows/bin/paint_bench.exe" --dialog-dpi="$dpi" \
      </dev/null 2>"$out/dialog-wine-$dpi-$round.err" | tr -d '\r' |
      tee "$out/dialog-wine-$dpi-$round.tsv" >&2 || true
    cat "$out/dialog-wine-$dpi-$round.err" >&2
  done
done
for dpi in $resolutions; do WINEPREFIX=$build-wine$dpi wineserver -k >/dev/null 2>&1 || true; done

python3 "$root/bench/report.py" dialog "$out" "$rounds" $resolutions
fi

if [ "$threads" = yes ]; then
thread_rounds=${WMP_BENCH_THREAD_ROUNDS:-3}
echo "== paints in parallel on Linux, $thread_rounds rounds" >&2
rm -f "$out"/threads-* "$out"/processes-*
for round in $(seq 1 "$thread_rounds"); do
  "$build-linux/bin/paint_bench" --thread_rows --benchmark_out="$out/threads-$round.json" \
    --benchmark_out_format=json >&2
  # The one-thread rows in 4 processes at once: the same paints with nothing shared but the
  # machine, the most that 4 threads could give here.
  for process in 1 2 3 4; do
    "$build-linux/bin/paint_bench" --thread_rows --benchmark_filter='threads:1$' \
      --benchmark_out="$out/processes-$round-$process.json" --benchmark_out_format=json \
      >/dev/null 2>&1 &
  done
  wait
done

python3 "$root/bench/report.py" threads "$out" "$thread_rounds"
fi
