#!/usr/bin/env python3
"""The tables bench/run.sh prints, from the results it wrote.

  report.py paints OUT              the paints, ratios, readers, WebAssembly and the 64-bit DLL
  report.py first_paint OUT         each DLL's size and its first load to its first paint's end
  report.py dialog OUT ROUNDS DPI...  the settings dialog's repaint at each display resolution
  report.py threads OUT ROUNDS      paints in parallel on Linux

OUT is the folder of results (build/bench-results).
"""
import sys


def cell(value, fmt):
    """A table cell: the value formatted, or n/a where it was not measured."""
    return fmt.format(value) if value is not None else "n/a"


def paints(argv):
    import json, re
    out = argv[0]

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

    def ratio(a, b):
        return a / b if a is not None and b else None

    print("Paints: one PVW_PaintImage of the scene onto the 300 x 424 canvas unless the scene names "
          "another (Linux: mean of Google Benchmark's run; Wine: mean of a clock loop). Copies: worked "
          "out from the sheet's geometry / measured on the painted canvas, Linux / Wine (n/a for the "
          "sheets given by the scene). StretchBlt calls: those the plug-in makes in one paint on Linux.")
    print()
    print("| scene | one paint | copies | Linux StretchBlt calls | Linux ms | Wine ms | Linux/Wine | "
          "Linux peak heap (1st / 2nd paint) |")
    print("|---|---|---:|---:|---:|---:|---:|---:|")
    paint_ms = {}
    def count(value):
        return "n/a" if value == "-1" else value
    for scene, (wms, copies, wine_measured) in wine_paint.items():
        copies, wine_measured = count(copies), count(wine_measured)
        lms = ms(linux.get(f"paint/{scene}"))
        paint_ms[scene] = (lms, float(wms))
        measured, calls = (count(linux_copies[scene][1]), linux_copies[scene][3]) \
            if scene in linux_copies else ("n/a", "n/a")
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
    # Tiles larger than the canvas: tiling costs about what drawing the picture once does.
    paint_ratio("tall_sheet_tiled_1x300 / tall_sheet_single_1x300", "tall_sheet_tiled_1x300",
                "tall_sheet_single_1x300")
    paint_ratio("declared_rle_tiled / declared_rle_single", "declared_rle_tiled", "declared_rle_single")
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

    import glob, statistics
    def rounds(tree, kind):
        values = {}
        for path in sorted(glob.glob(f"{out}/windows-{tree}-*.tsv")):
            for key, fields in tsv(path, kind).items():
                values.setdefault(key, []).append(float(fields[0]))
        return values
    def timed(values, scale=1.0):
        if not values: return "n/a"
        return (f"{statistics.median(values) * scale:.3f} "
                f"({min(values) * scale:.3f}..{max(values) * scale:.3f})")
    def median_ratio(a, b):
        return ratio(statistics.median(a), statistics.median(b)) if a and b else None
    x86_paint, x64_paint = rounds("x86", "paint"), rounds("x64", "paint")
    x86_reader, x64_reader = rounds("x86", "reader"), rounds("x64", "reader")
    x64_copies = tsv(f"{out}/windows-x64-1.tsv", "paint")
    count = len(glob.glob(f"{out}/windows-x86-*.tsv"))
    print()
    print(f"The 64-bit DLL beside the 32-bit one: the same scenes and the same clock loop under Wine, "
          f"in the same prefix, in {count} rounds, each round running both (the order turned round "
          f"every round); medians with the range. Copies: measured on the canvas each DLL painted.")
    print()
    print("| scene | x86 Wine ms (range) | x64 Wine ms (range) | x64/x86 | copies x86 / x64 |")
    print("|---|---:|---:|---:|---:|")
    for scene, (_wms, _copies, wine_measured) in wine_paint.items():
        row = x64_copies.get(scene)
        print(f"| {scene} | {timed(x86_paint.get(scene))} | {timed(x64_paint.get(scene))} | "
              f"{cell(median_ratio(x64_paint.get(scene), x86_paint.get(scene)), '{:.2f}x')} | "
              f"{wine_measured} / {row[2] if row else 'n/a'} |")
    print()
    print("| picture | x86 LoadImageW ms (range) | x64 LoadImageW ms (range) | x64/x86 |")
    print("|---|---:|---:|---:|")
    for picture in wine_reader:
        print(f"| {picture} | {timed(x86_reader.get(picture))} | {timed(x64_reader.get(picture))} | "
              f"{cell(median_ratio(x64_reader.get(picture), x86_reader.get(picture)), '{:.2f}x')} |")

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


def first_paint(argv):
    """Each DLL's stripped size and its first load in a process to the end of its first paint."""
    import glob, re, statistics
    out = argv[0]
    rows = {}
    for path in sorted(glob.glob(f"{out}/first-paint-*.tsv")):
        tree, label = re.match(r".*/first-paint-(x86|x64)-(\w+)\.tsv$", path).groups()
        for line in open(path):
            f = line.rstrip("\n").split("\t")
            if f[0] != "first_paint": continue
            row = rows.setdefault((tree, label), {"scene": f[1], "bytes": int(f[2]), "times": []})
            row["times"].append([float(v) for v in f[3:7]])
    if not rows: return
    def median(values):
        return f"{statistics.median(values):.3f}"
    def ratio_of(a, b):
        return a / b if a is not None and b else None
    def spread(values):
        return f"{statistics.median(values):.3f} ({min(values):.3f}..{max(values):.3f})"
    count = max(len(r["times"]) for r in rows.values())
    print()
    print(f"The DLL's first load in a process: LoadLibraryW with the exports looked up by name, "
          f"PVW_CreateObject and the first PVW_PaintImage of the dialog's default scene (the "
          f"240 x 120 picture's file read and decoded, on the dialog's canvas at the prefix's "
          f"resolution, 96 dpi unless it is set otherwise), timed from "
          f"before LoadLibraryW to the paint's return, one measurement a process (the canvas, "
          f"settings and picture made before the clock starts), under Wine, in {count} rounds, "
          f"each DLL once a round, the order turned round every round; medians, the range in "
          f"brackets. this: the DLL of this build; other: the one given to run.sh. Bytes: the "
          f"stripped DLL as it ships.")
    print()
    print("| DLL | bytes | load ms | create ms | first paint ms | LoadLibraryW to end of first paint ms "
          "| total / other's |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    def total(key):
        return statistics.median(t[3] for t in rows[key]["times"]) if key in rows else None
    for (tree, label), row in sorted(rows.items()):
        columns = list(zip(*row["times"]))
        print(f"| {tree} {label} | {row['bytes']} | {median(columns[0])} | {median(columns[1])} | "
              f"{median(columns[2])} | {spread(columns[3])} | "
              f"{cell(ratio_of(total((tree, label)), total((tree, 'other'))), '{:.2f}x')} |")


def dialog(argv):
    import glob, json, re, statistics
    out, rounds, resolutions = argv[0], int(argv[1]), [int(d) for d in argv[2:]]

    linux_ms, wine_ms, facts, wine_copies, refusals = {}, {}, {}, {}, {}
    for path in glob.glob(f"{out}/dialog-linux-*.json"):
        for b in json.load(open(path))["benchmarks"]:
            m = re.match(r"dialog/([^/]+)/dpi:(\d+)", b["name"])
            if m and not b.get("error_occurred"):
                scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
                linux_ms.setdefault((m[1], int(m[2])), []).append(b["real_time"] * scale)
    for path in glob.glob(f"{out}/dialog-linux-*.txt"):
        for line in open(path):
            f = line.rstrip("\n").split("\t")
            if f[0] == "dialog":
                facts[(f[1], int(f[2]))] = (f[3], f[4], f[5], f[6])
    for dpi in resolutions:
        for path in glob.glob(f"{out}/dialog-wine-{dpi}-*.tsv"):
            for line in open(path):
                f = line.rstrip("\n").split("\t")
                if f[0] == "dialog" and int(f[2]) == dpi:
                    wine_ms.setdefault((f[1], dpi), []).append(float(f[4]))
                    wine_copies[(f[1], dpi)] = f[6]
        for path in glob.glob(f"{out}/dialog-wine-{dpi}-*.err"):
            text = open(path).read().strip()
            if text.startswith("refused"): refusals[dpi] = text

    def median(values):
        return statistics.median(values) if values else None
    def spread(values):
        return f"{min(values):.3f}..{max(values):.3f}" if values else ""

    print()
    print(f"The dialog's repaint: one PVW_PaintImage with the dialog's default settings (upright A4, "
          f"the picture at the centre) on the dialog's preview canvas at each resolution, the "
          f"240 x 120 picture's file read and decoded every paint; medians of {rounds} rounds, each "
          f"round going through every resolution (Linux: Google Benchmark's mean in the round; Wine: "
          f"a clock loop of at least 0.5 s in the prefix at that resolution). x96: the row's median "
          f"over the same scene's 96 dpi median; per pixel: that over the canvas's growth in pixels "
          f"(1.00: the repaint grows as the canvas does). Copies: worked out / measured on Linux / under Wine.")
    print()
    print("| scene | dpi | canvas | pixels x96 | copies | Linux ms (range) | Linux x96 (per pixel) | "
          "Wine ms (range) | Wine x96 (per pixel) |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    scenes = list(dict.fromkeys(scene for scene, _ in facts))
    def pixels(size):
        w, h = size.split("x")
        return int(w) * int(h)
    for scene in scenes:
        base = facts.get((scene, 96))
        lbase, wbase = median(linux_ms.get((scene, 96), [])), median(wine_ms.get((scene, 96), []))
        for dpi in resolutions:
            size, worked, measured, _ = facts.get((scene, dpi), ("n/a", "n/a", "n/a", ""))
            l, w = linux_ms.get((scene, dpi), []), wine_ms.get((scene, dpi), [])
            lm, wm = median(l), median(w)
            wine = f"{wm:.3f} ({spread(w)})" if w else (
                "refused: " + refusals[dpi].split(":", 1)[1].split(";")[0].strip()
                if dpi in refusals else "n/a")
            grown = pixels(size) / pixels(base[0]) if base and size != "n/a" else None
            def growth(value, at96):
                if not value or not at96 or not grown: return "n/a"
                return f"{value / at96:.2f}x ({value / at96 / grown:.2f})"
            print(f"| {scene} | {dpi} | {size} | {cell(grown, '{:.2f}')} | "
                  f"{worked} / {measured} / {wine_copies.get((scene, dpi), 'n/a')} | "
                  f"{cell(lm, '{:.3f}')} ({spread(l)}) | {growth(lm, lbase)} | {wine} | "
                  f"{growth(wm, wbase)} |")


def threads(argv):
    import glob, json, re, statistics
    out, rounds = argv[0], int(argv[1])

    def rates(path):
        found = {}
        for b in json.load(open(path))["benchmarks"]:
            m = re.match(r"threads/([^/]+)/.*threads:(\d+)$", b["name"])
            if m and not b.get("error_occurred"):
                found[(m[1], int(m[2]))] = b["items_per_second"]
        return found

    rows = {}  # scene -> list of per-round dicts
    for round in range(1, rounds + 1):
        threads = rates(f"{out}/threads-{round}.json")
        together = 0.0
        per_scene_processes = {}
        for path in glob.glob(f"{out}/processes-{round}-*.json"):
            for (scene, count), rate in rates(path).items():
                per_scene_processes[scene] = per_scene_processes.get(scene, 0.0) + rate
        for (scene, count), rate in threads.items():
            rows.setdefault(scene, {}).setdefault(count, []).append(rate)
        for scene, rate in per_scene_processes.items():
            rows.setdefault(scene, {}).setdefault("processes", []).append(rate)
        for scene in {s for s, _ in threads}:
            one = threads.get((scene, 1))
            four = threads.get((scene, 4))
            if one:
                if four: rows[scene].setdefault("ratio4", []).append(four / one)
                if scene in per_scene_processes:
                    rows[scene].setdefault("ratioP", []).append(per_scene_processes[scene] / one)

    def med(values, fmt):
        return fmt.format(statistics.median(values)) if values else "n/a"

    print()
    print(f"Paints in parallel on Linux: each thread its own plug-in object and canvas painting the "
          f"scene (the picture's file read and decoded every paint), paints per second of all threads "
          f"together (Google Benchmark, real time), medians of {rounds} rounds. 4 threads / 1: within "
          f"each round's run. 4 processes / 1: the one-thread row run in 4 processes at once right "
          f"after, against the same round's one-thread row: the same paints with nothing shared but "
          f"the machine. Target: 4 threads at least 3x one.")
    print()
    print("| scene | 1 thread /s | 2 threads /s | 4 threads /s | 4 threads / 1 | 4 processes / 1 |")
    print("|---|---:|---:|---:|---:|---:|")
    for scene, r in rows.items():
        print(f"| {scene} | {med(r.get(1), '{:.0f}')} | {med(r.get(2), '{:.0f}')} | "
              f"{med(r.get(4), '{:.0f}')} | {med(r.get('ratio4'), '{:.2f}x')} | "
              f"{med(r.get('ratioP'), '{:.2f}x')} |")


COMMANDS = {"paints": paints, "first_paint": first_paint, "dialog": dialog, "threads": threads}

if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in COMMANDS:
        sys.exit(__doc__)
    COMMANDS[sys.argv[1]](sys.argv[2:])
