#!/usr/bin/env bash
# Builds both benchmark programs when needed, runs the Linux one and the Windows one (under Wine)
# one after the other, and prints three tables: each scene's time per paint on both targets with
# the heap bytes one paint holds on Linux; the ratios the targets are set for, each taken within
# one target's run (tiled against single paints of the same picture, the big picture's paint
# against its floor); and each reader against its floor. Usage: bench/run.sh [--no-build]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build/bench-results
mkdir -p "$out"

if [ "${1:-}" != "--no-build" ]; then
  cmake -S "$root" -B "$root/build/bench-linux" -DCMAKE_BUILD_TYPE=Release -DWMP_BENCHMARKS=ON \
    -DWMP_BMPSUITE_DIR=/work/shared/bmpsuite >/dev/null
  cmake --build "$root/build/bench-linux" -j2 --target paint_bench paint_bench_clock \
    watermark_preview >&2
  # The WebAssembly module and its clock loop, where Emscripten is installed.
  if command -v em++ >/dev/null; then "$root/tools/build-web.sh" >&2; fi
  cmake -S "$root" -B "$root/build/bench-windows" -DCMAKE_BUILD_TYPE=Release -DWMP_BENCHMARKS=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
    -DWMP_BMPSUITE_DIR=/work/shared/bmpsuite >/dev/null
  cmake --build "$root/build/bench-windows" -j2 --target paint_bench watermark_preview >&2
fi

echo "== Linux (Google Benchmark)" >&2
"$root/build/bench-linux/bin/paint_bench" --benchmark_out="$out/linux.json" \
  --benchmark_out_format=json | tee "$out/linux.txt" >&2
# The heap peaks, each scene in a process of its own (see --memory_scene in linux_bench.cpp).
for scene in $(awk -F'\t' '$1 == "copies" { print $2 }' "$out/linux.txt"); do
  "$root/build/bench-linux/bin/paint_bench" --memory_scene="$scene"
done | tee "$out/memory.tsv" >&2

# The same clock loop natively and as WebAssembly under Node, one after the other.
rm -f "$out/wasm.tsv" "$out/linux-clock.tsv"
if [ -f "$root/build/web/paint_bench.js" ] && command -v node >/dev/null; then
  echo "== the clock loop natively, then as WebAssembly under Node" >&2
  "$root/build/bench-linux/bin/paint_bench_clock" | tee "$out/linux-clock.tsv" >&2
  node --no-experimental-fetch "$root/build/web/paint_bench.js" | tee "$out/wasm.tsv" >&2
fi

echo "== Windows DLL under Wine" >&2
export WINEDEBUG=-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree=d;mshtml=d"}
export WINEPREFIX=${WINEPREFIX:-$root/build/bench-wine}
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1 || true
# Booted detached: the services of a prefix's first start would otherwise hold tee's pipe open.
wine wineboot.exe </dev/null >/dev/null 2>&1 || true
wine "$root/build/bench-windows/bin/paint_bench.exe" | tr -d '\r' | tee "$out/windows.tsv" >&2

python3 - "$out" <<'PY'
import json, re, sys
out = sys.argv[1]

def name(b):
    return re.sub(r"/(min_time:[\d.]+|repeats:\d+)", "", b["name"])

def ms(b):
    if b is None or b.get("error_occurred"): return None
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * scale

linux = {name(b): b for b in json.load(open(f"{out}/linux.json"))["benchmarks"]}
def tsv(path, kind):
    rows = {}
    for line in open(path):
        f = line.rstrip("\n").split("\t")
        if f[0] == kind: rows[f[1]] = f[2:]
    return rows
linux_copies = tsv(f"{out}/linux.txt", "copies")
memory = tsv(f"{out}/memory.tsv", "memory")
wine_paint = tsv(f"{out}/windows.tsv", "paint")
wine_reader = tsv(f"{out}/windows.tsv", "reader")
# What each scene's paint does, as the scene list says (bench/scenes.cpp).
times = {scene: f[2] for scene, f in linux_copies.items()}

def cell(value, fmt):
    return fmt.format(value) if value is not None else "n/a"
def ratio(a, b):
    return a / b if a is not None and b else None

print("Paints: one PVW_PaintImage of the scene onto the 300 x 424 canvas (Linux: mean of Google "
      "Benchmark's run; Wine: mean of a clock loop). Copies: worked out from the sheet's geometry / "
      "measured on the painted canvas, Linux / Wine. StretchBlt calls: those the plug-in makes in "
      "one paint on Linux.")
print()
print("| scene | one paint | copies | Linux StretchBlt calls | Linux ms | Wine ms | Linux/Wine | "
      "Linux peak heap (1st / 2nd paint) |")
print("|---|---|---:|---:|---:|---:|---:|---:|")
paint_ms = {}
for scene, (wms, copies, wine_measured) in wine_paint.items():
    lms = ms(linux.get(f"paint/{scene}"))
    paint_ms[scene] = (lms, float(wms))
    measured, calls = (linux_copies[scene][1], linux_copies[scene][3]) if scene in linux_copies \
        else ("n/a", "n/a")
    mem = memory.get(scene)
    print(f"| {scene} | {times.get(scene, '')} | {copies} / {measured} / {wine_measured} | {calls} | "
          f"{cell(lms, '{:.3f}')} | {float(wms):.3f} | {cell(ratio(lms, float(wms)), '{:.4f}')} | " +
          (f"{int(mem[0]) / 1e6:.2f} MB / {int(mem[1]) / 1e6:.2f} MB" if mem else "n/a") + " |")

readers = {}
for picture, (wload, wfloor) in wine_reader.items():
    readers[picture] = dict(
        file=ms(linux.get(f"reader_file/{picture}_min")),
        file_floor=ms(linux.get(f"floor_file/{picture}_min")),
        memory=ms(linux.get(f"reader_memory/{picture}_min")),
        memory_floor=ms(linux.get(f"floor_memory/{picture}_min")),
        wine=float(wload), wine_floor=float(wfloor))

print()
print("Ratios, each within one target's run:")
print()
print("| ratio | Linux | Wine |")
print("|---|---:|---:|")
def paint_ratio(label, a, b):
    (la, wa), (lb, wb) = paint_ms.get(a, (None, None)), paint_ms.get(b, (None, None))
    print(f"| {label} | {cell(ratio(la, lb), '{:.2f}x')} | "
          f"{cell(ratio(wa, wb) if wa is not None else None, '{:.2f}x')} |")
paint_ratio("tiled_45_1200x900 / single_1200x900_24bpp", "tiled_45_1200x900", "single_1200x900_24bpp")
paint_ratio("tiled_5544_1200x900 / single_1200x900_24bpp", "tiled_5544_1200x900",
            "single_1200x900_24bpp")
big = readers.get("4000x3000_24bpp")
if big:
    lbig, wbig = paint_ms.get("single_4000x3000_24bpp", (None, None))
    print(f"| single_4000x3000_24bpp / its floor (file read, 48 MB written) | "
          f"{cell(ratio(lbig, big['file_floor']), '{:.2f}x')} | "
          f"{cell(ratio(wbig, big['wine_floor']), '{:.2f}x')} |")

print()
print("Readers (fastest of several runs, microseconds): LoadImageW from the file, as a paint calls it, against "
      "its floor (the file read into memory and the decoded 32-bit picture's bytes written once, "
      "into buffers made beforehand); on Linux also the reader alone on the file's bytes in memory "
      "against reading those bytes and writing the decoded bytes once. The floors use the C library's "
      "fread, memcpy and memset, a piece of 64 KiB at a time.")
print()
print("| picture | Linux LoadImageW | floor | ratio | Linux reader in memory | floor | ratio | "
      "Wine LoadImageW | floor | ratio |")
print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
def us(value):
    return cell(value * 1e3 if value is not None else None, "{:.1f}")
for picture, r in readers.items():
    print(f"| {picture} | {us(r['file'])} | {us(r['file_floor'])} | "
          f"{cell(ratio(r['file'], r['file_floor']), '{:.1f}x')} | {us(r['memory'])} | "
          f"{us(r['memory_floor'])} | {cell(ratio(r['memory'], r['memory_floor']), '{:.1f}x')} | "
          f"{us(r['wine'])} | {us(r['wine_floor'])} | "
          f"{cell(ratio(r['wine'], r['wine_floor']), '{:.1f}x')} |")

import os
if os.path.exists(f"{out}/wasm.tsv"):
    native = tsv(f"{out}/linux-clock.tsv", "paint")
    wasm = tsv(f"{out}/wasm.tsv", "paint")
    print()
    print("WebAssembly: the same clock loop (bench/clock_bench.cpp, the mean of at least 0.5 s of "
          "paints) over the same scenes and pictures, built natively and with Emscripten, run one "
          "after the other (the module under Node). Goal: at most 3x native.")
    print()
    print("| scene | native ms | WebAssembly ms | WebAssembly/native |")
    print("|---|---:|---:|---:|")
    for scene, (wasm_ms, *_rest) in wasm.items():
        native_ms = float(native[scene][0]) if scene in native else None
        print(f"| {scene} | {cell(native_ms, '{:.3f}')} | {float(wasm_ms):.3f} | "
              f"{cell(ratio(float(wasm_ms), native_ms), '{:.2f}x')} |")
PY
