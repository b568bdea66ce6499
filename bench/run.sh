#!/usr/bin/env bash
# Builds both benchmark programs when needed, runs the Linux one and the Windows one (under Wine)
# one after the other, and prints one table: each scene's time per paint on both targets and the
# ratio Linux/Windows, the BMP reader against a plain copy of the file's bytes, and the heap
# bytes one paint holds on Linux. Usage: bench/run.sh [--no-build]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build/bench-results
mkdir -p "$out"

if [ "${1:-}" != "--no-build" ]; then
  cmake -S "$root" -B "$root/build/bench-linux" -DCMAKE_BUILD_TYPE=Release -DWMP_BENCHMARKS=ON \
    -DWMP_BMPSUITE_DIR=/work/shared/bmpsuite >/dev/null
  cmake --build "$root/build/bench-linux" -j4 --target paint_bench watermark_preview >&2
  cmake -S "$root" -B "$root/build/bench-windows" -DCMAKE_BUILD_TYPE=Release -DWMP_BENCHMARKS=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
    -DWMP_BMPSUITE_DIR=/work/shared/bmpsuite >/dev/null
  cmake --build "$root/build/bench-windows" -j4 --target paint_bench watermark_preview >&2
fi

echo "== Linux (Google Benchmark)" >&2
"$root/build/bench-linux/bin/paint_bench" --benchmark_out="$out/linux.json" \
  --benchmark_out_format=json | tee "$out/linux.txt" >&2

echo "== Windows DLL under Wine" >&2
export WINEDEBUG=-all
wineserver -p >/dev/null 2>&1 || true
# Booted detached: the services of a prefix's first start would otherwise hold tee's pipe open.
wine wineboot.exe </dev/null >/dev/null 2>&1 || true
wine "$root/build/bench-windows/bin/paint_bench.exe" | tr -d '\r' | tee "$out/windows.tsv" >&2

python3 - "$out" <<'PY'
import json, re, sys
out = sys.argv[1]
linux = {re.sub(r"/repeats:\d+", "", b["name"]): b
         for b in json.load(open(f"{out}/linux.json"))["benchmarks"]}
windows_paint, windows_reader = {}, {}
for line in open(f"{out}/windows.tsv"):
    f = line.rstrip("\n").split("\t")
    if f[0] == "paint": windows_paint[f[1]] = (float(f[2]), int(f[3]))
    if f[0] == "reader": windows_reader[f[1]] = (float(f[2]), float(f[3]))
memory = {}
for line in open(f"{out}/linux.txt"):
    f = line.rstrip("\n").split("\t")
    if f[0] == "memory": memory[f[1]] = tuple(int(v) for v in f[2:])

def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * scale

print("| scene | copies | Linux ms | Wine ms | Linux/Wine | Linux peak heap (1st / 2nd paint) |")
print("|---|---:|---:|---:|---:|---:|")
for name, (wms, copies) in windows_paint.items():
    b = linux.get(f"paint/{name}")
    lms = ms(b) if b and not b.get("error_occurred") else None
    mem = memory.get(name)
    print(f"| {name} | {copies} | " + (f"{lms:.3f}" if lms is not None else "n/a") +
          f" | {wms:.3f} | " + (f"{lms / wms:.4f}" if lms is not None else "n/a") + " | " +
          (f"{mem[0] / 1e6:.2f} MB / {mem[1] / 1e6:.2f} MB" if mem else "n/a") + " |")
print()
print("| picture | Linux reader MB/s | Linux memcpy MB/s | reader/memcpy time | "
      "Wine LoadImageW MB/s | Wine memcpy MB/s |")
print("|---|---:|---:|---:|---:|---:|")
for name, (wload, wcopy) in windows_reader.items():
    # The fastest of several runs: MB of file per second from its time (its counters are minima
    # too, so its bytes_per_second would be the slowest run's).
    r, m = linux.get(f"reader/{name}_min"), linux.get(f"memcpy/{name}_min")
    rate = lambda b: b["file_bytes"] / (ms(b) * 1e3) if b and b.get("file_bytes") else None
    lr, lm = rate(r), rate(m)
    cells = [f"{lr:.0f}" if lr else "n/a", f"{lm:.0f}" if lm else "n/a",
             f"{lm / lr:.1f}x" if lr and lm else "n/a"]
    print(f"| {name} | " + " | ".join(cells) + f" | {wload:.0f} | {wcopy:.0f} |")
PY
