#!/usr/bin/env python3
"""Writes bench/README.md's measured section and bench/plots/*.png from two
om_bench runs (default build and Release): each folder holds results.json
(Google Benchmark's JSON) and ratios.tsv (om_bench --ratios_out)."""
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BEGIN, END = "<!-- report.sh: begin -->", "<!-- report.sh: end -->"

# The peer workloads, as bench_support.h names them, and the libraries in column order.
WORKLOADS = [
    ("blend", "50 % blend, 640 × 480"),
    ("rotozoom", "rotation and zoom: 256 × 256 sprite, 30°, × 1.5"),
    ("boxblur", "3 × 3 box blur, 640 × 480"),
    ("present2x", "5-6-5 → XRGB8888 at 2 ×"),
    ("tunnel", "tunnel lookup against remap, 640 × 480"),
    ("keyed", "keyed copy, 640 × 480"),
    ("fill", "fill with a colour, 640 × 480"),
]
LIBRARIES = ["framework", "scalar", "SDL2", "pixman", "SDL2_gfx", "OpenCV"]
# Where the framework's own and the special peers' benchmarks are named otherwise.
FRAMEWORK = {"blend": "Effect/HalfBlend", "rotozoom": "RotateZoomSprite", "boxblur": "Effect/BoxBlur/3",
             "present2x": "PresentConvert/scale:2", "tunnel": "DrawTunnel", "keyed": "DrawKeyed", "fill": "FillColour"}
SPECIAL = {("rotozoom", "scalar"): "ScalarRotateZoomSprite", ("present2x", "SDL2"): "SdlScaledCopy/scale:2"}


def load(folder):
    with open(os.path.join(folder, "results.json")) as f:
        data = json.load(f)
    medians, counters = {}, {}
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    # The median of the repetitions; a run of one repetition has no aggregates, its one run stands.
    for b in sorted(data["benchmarks"], key=lambda b: b.get("run_type") == "aggregate"):
        median = b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median"
        single = b.get("run_type") == "iteration" and b["run_name"] not in medians
        if median or single:
            name = b["run_name"]
            medians[name] = b["cpu_time"] * scale[b["time_unit"]]
            counters[name] = {k: v for k, v in b.items() if k in ("ns_per_px", "ns_per_call", "bytes_per_second")}
    ratios = []
    with open(os.path.join(folder, "ratios.tsv")) as f:
        for line in f:
            label, ratio, bench, base, bs, bases = line.rstrip("\n").split("\t")
            ratios.append((label, float(ratio), bench, base))
    try:
        with open(os.path.join(folder, "load_end.txt")) as f:
            data["context"]["load_end"] = [float(v) for v in f.read().split()]
    except (OSError, ValueError):
        pass
    return data["context"], medians, counters, ratios


def memcpy_gbs(counters):
    c = counters.get("Memcpy", {})
    return c.get("bytes_per_second", 0) / 1e9


def processor():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


def fmt(v, digits=2):
    if v is None:
        return "–"
    if v >= 100:
        return f"{v:.0f}"
    if v >= 10:
        return f"{v:.1f}"
    return f"{v:.{digits}f}"


def peer_time(medians, workload, library):
    name = FRAMEWORK[workload] if library == "framework" else SPECIAL.get((workload, library), f"Peer/{workload}/{library}")
    return medians.get(name)


def plot(workload, title, runs, out):
    rows = []
    for lib in LIBRARIES:
        t = [peer_time(m, workload, lib) for (_, m, _, _) in runs]
        if all(v is None for v in t):
            continue
        rows.append((lib, [v * 1e6 if v else float("nan") for v in t]))
    if not rows:
        return False  # not measured (a filtered run): no plot
    with tempfile.NamedTemporaryFile("w", suffix=".dat", delete=False) as f:
        for lib, t in rows:
            f.write(f'"{lib}" {t[0]:.6g} {t[1]:.6g}\n')
        data = f.name
    script = f"""
set terminal pngcairo noenhanced size 720,380 font ",10"
set output "{out}"
set title "{title}: time per call (µs, log scale, lower is better)"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set logscale y
set grid ytics
set ylabel "µs"
set key top left
plot "{data}" using 2:xtic(1) title "default build (RelWithDebInfo)", "" using 3 title "Release"
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)
    os.unlink(data)
    return True


def main():
    runs = [load(d) for d in sys.argv[1:3]]
    builds = ["default (RelWithDebInfo)", "Release"]
    ctx = runs[0][0]
    reps = re.search(r"repetitions", json.dumps(ctx))
    lines = [BEGIN, "", "Written by `bench/report.sh` (do not edit by hand).", ""]
    lines.append(f"- Date: {ctx.get('date', '?')}; processor: {processor()}, {ctx.get('num_cpus', '?')} logical cores, "
                 f"load average {', '.join(f'{v:.1f}' for v in ctx.get('load_avg', []))} at the start; one thread.")
    for b, (c, m, k, _) in zip(builds, runs):
        end = c.get("load_end")
        lines.append(f"- {b}: memcpy of one 640 × 480 × 2 screen {memcpy_gbs(k):.1f} GB/s "
                     f"({m.get('Memcpy', 0) * 1e6:.1f} µs)"
                     + (f", load average {', '.join(f'{v:.1f}' for v in end)} when its run ended" if end else "")
                     + f"; Google Benchmark's library built as {c.get('library_build_type', '?')}.")
    lines.append("- Times are the median CPU time of the repetitions (the machine may be shared); every ratio is the "
                 "workload's over its baseline's, "
                 "both from the same run (interleaved in random order); the baseline is named in each row.")
    lines.append("")

    # The targets.
    def ratio(run, label):
        for l, r, _, _ in run[3]:
            if l == label:
                return r
        return None

    def median(run, name, unit=1e3):
        v = run[1].get(name)
        return v * unit if v else None

    def counter(run, name, key):
        return run[2].get(name, {}).get(key)

    # label, the figure, its limit, whether the figure must stay below (True) or under strictly (False).
    targets = [
        ("`GlowRays` full screen, shifts 2 (ms)", lambda r: median(r, "Effect/GlowRays"), 2.0, True),
        ("`DrawStretchedKeyed` 320 × 240 → 640 × 480 (× memcpy)", lambda r: ratio(r, "raster: StretchedKeyed"), 8.0,
         True),
        ("`DrawStretched` 320 × 240 → 640 × 480 (× memcpy)", lambda r: ratio(r, "raster: Stretched"), 8.0, True),
        # Four times faster than the 6.3 ms the per-sample exp, sqrt and cos took.
        ("`RippleBlt` step 1 full screen (ms; 6.3 before)", lambda r: median(r, "Ripple/step:1"), 6.3 / 4, True),
        ("`RotateZoomBlt` sprite, ns per covered pixel", lambda r: counter(r, "RotateZoomSprite", "ns_per_px"), 1.5,
         True),
        ("the same / plain scalar 16.16 loop",
         lambda r: ratio(r, "RotateZoomBlt of a 256 x 256 sprite, 30 degrees, zoom 1.5"), 1.0, False),
        ("one keyed or opaque 1-pixel blit (ns a call)", lambda r: counter(r, "BlitCalls", "ns_per_call"), 30.0, True),
    ]
    lines += ["### Targets", "", "| workload | default | Release | target | met |", "|---|---|---|---|---|"]
    for label, get, limit, inclusive in targets:
        got = [get(r) for r in runs]
        met = all(v is not None and (v <= limit if inclusive else v < limit) for v in got)
        lines.append(f"| {label} | {fmt(got[0])} | {fmt(got[1])} | {'≤' if inclusive else '<'} {fmt(limit)} | "
                     f"{'yes' if met else '**no**'} |")
    lines.append("")

    # The peers.
    lines += ["### Beside the peer libraries", "",
              "Median CPU time per call in µs, default build / Release; `scalar` is a plain loop on the same pictures "
              "(the floor a library must beat), – where the library has no such operation or is not installed. "
              "OpenCV blends and blurs 8-bit BGR (it has no 5-6-5 arithmetic); the rest run on the same 16-bit pixels.",
              "", "| workload | " + " | ".join(LIBRARIES) + " |", "|---" * (len(LIBRARIES) + 1) + "|"]
    os.makedirs(os.path.join(HERE, "plots"), exist_ok=True)
    plotted = []
    for key, title in WORKLOADS:
        cells = []
        for lib in LIBRARIES:
            t = [peer_time(r[1], key, lib) for r in runs]
            cells.append("–" if all(v is None for v in t) else " / ".join(fmt(v * 1e6 if v else None) for v in t))
        lines.append(f"| {title} | " + " | ".join(cells) + " |")
        if plot(key, title, runs, os.path.join(HERE, "plots", f"{key}.png")):
            plotted.append((key, title))
    lines.append("")
    for key, title in plotted:
        lines.append(f"![{title}](plots/{key}.png)")
    lines.append("")

    # Every ratio.
    lines += ["### Every ratio", "", "| ratio | default | Release | baseline |", "|---|---|---|---|"]
    release = {l: r for l, r, _, _ in runs[1][3]}
    for label, r, bench, base in runs[0][3]:
        lines.append(f"| {label} | {fmt(r)} | {fmt(release.get(label))} | `{base}` |")
    lines += ["", END]

    path = os.path.join(HERE, "README.md")
    with open(path) as f:
        text = f.read()
    if BEGIN in text and END in text:
        text = text[:text.index(BEGIN)] + "\n".join(lines) + text[text.index(END) + len(END):]
    else:
        text = text.rstrip("\n") + "\n\n## Measured\n\n" + "\n".join(lines) + "\n"
    with open(path, "w") as f:
        f.write(text)
    print(f"report.py: wrote {path} and {len(plotted)} plots", file=sys.stderr)


if __name__ == "__main__":
    main()
