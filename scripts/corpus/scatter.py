#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the scatter corpus: scatter plots by matplotlib, gnuplot and R, each
picture with the true centre of every marker (see bench/corpus/scatter/README.md; NAME.truth beside each
picture).

Run by hand, never by the tests, on a machine with Debian's
python3-matplotlib, python3-scipy, python3-pil, gnuplot-nox and r-base-core
(installed with apt-get; the build and the tests need none of them):

    scripts/corpus/scatter.py                  # the whole corpus, bench/corpus/scatter
    scripts/corpus/scatter.py --only r --count 2 --out /tmp/s

Every choice comes from --seed. A quarter of the charts are scanned copies
(scanned.py, shared with the chart corpus).

The truth is where the programs put each marker: matplotlib's transData, then
Agg's snapping of a marker to the pixel nearest its place (markers are drawn
at whole pixels); gnuplot's own mapping of the plot area (GPVAL_TERM_XMIN and
its kin), then the cairo terminal's rounding to whole pixels; R's grconvertX
and grconvertY to device pixels. Coordinates: (0, 0) is the centre of the
top-left pixel, x right, y down.
"""

from __future__ import annotations

import argparse
import json
import math
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np
from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent))

import scanned  # noqa: E402

SHAPES = ["circle", "square", "triangle", "diamond", "cross", "plus"]
COLORS = ["#1f77b4", "#d62728", "#2ca02c", "#000000", "#ff7f0e", "#9467bd", "#8c564b",
          "#17becf"]
XR = (-0.6, 10.6)
YR = (-0.6, 13.6)  # the top is left to the legend
PLAN = [("matplotlib", 16), ("gnuplot", 16), ("r", 16)]


def make_chart(program: str, index: int, rng: np.random.Generator) -> dict:
    width, height = [(1000, 800), (900, 700), (800, 600)][int(rng.integers(0, 3))]
    n_sets = int(rng.choice([1, 2, 2, 3]))
    shapes = list(rng.permutation(SHAPES))
    colors = list(rng.permutation(COLORS))
    # One chart in four: two sets of one colour, told apart by shape alone.
    same_color = n_sets >= 2 and rng.random() < 0.25
    sets = []
    for s in range(n_sets):
        shape = shapes[(index + s) % len(shapes)]
        filled = bool(rng.random() < 0.5) if shape not in ("cross", "plus") else True
        size = int(rng.choice([3, 4, 5, 6, 7, 8, 9, 10, 11, 12]))
        if shape in ("cross", "plus") or not filled:
            size = max(size, 5)  # a 3-pixel open marker is a dot
        sets.append({
            "shape": shape, "filled": filled, "size_px": size,
            "color": colors[0] if same_color and s == 1 else colors[s],
            "count": int(rng.integers(20, 61)),
            "errorbars": bool(rng.random() < 0.25),
        })
    return {
        "name": f"{program}-{index:02d}", "program": program, "width": width, "height": height,
        "sets": sets, "grid": bool(rng.random() < 0.5), "legend": bool(rng.random() < 0.6),
        "fit_line": bool(rng.random() < 0.35), "fit_same_color": bool(rng.random() < 0.5),
        "seed": int(rng.integers(0, 2**31)),
    }


def place_points(chart: dict, rng: np.random.Generator):
    """Data points per set: scattered, a fifth of them in pairs that overlap
    (centres 0.65 to 1.3 marker widths apart), and no marker of one set over
    another set's. Returns x, y and error bar halves per set."""
    # Roughly pixels per data unit, for the spacing rules only.
    sx = chart["width"] * 0.78 / (XR[1] - XR[0])
    sy = chart["height"] * 0.77 / (YR[1] - YR[0])
    placed = []  # (x, y, set, radius_px)
    out = []
    for k, st in enumerate(chart["sets"]):
        xs, ys = [], []
        r = st["size_px"] / 2 + 1
        tries = 0
        while len(xs) < st["count"] and tries < 5000:
            tries += 1
            if xs and rng.random() < 0.2:
                j = int(rng.integers(0, len(xs)))
                d = rng.uniform(0.65, 1.3) * st["size_px"]
                a = rng.uniform(0, 2 * math.pi)
                x, y = xs[j] + d * math.cos(a) / sx, ys[j] + d * math.sin(a) / sy
            else:
                x, y = rng.uniform(0, 10), rng.uniform(0, 10)
            if not (0 <= x <= 10 and 0 <= y <= 10):
                continue
            ok = True
            for (px, py, ps, pr) in placed:
                dist = math.hypot((x - px) * sx, (y - py) * sy)
                limit = (pr + r + 3) if ps != k else 0.6 * st["size_px"] + 0.5
                if dist < limit:
                    ok = False
                    break
            if ok:
                xs.append(x)
                ys.append(y)
                placed.append((x, y, k, r))
        err = rng.uniform(0.3, 0.9, len(xs)) if st["errorbars"] else None
        out.append((np.array(xs), np.array(ys), err))
    return out


def fit_of(x, y):
    b, a = np.polyfit(x, y, 1)
    return a, b


# --- matplotlib ------------------------------------------------------------

MPL_MARKER = {"circle": "o", "square": "s", "triangle": "^", "diamond": "D", "cross": "x",
              "plus": "+"}


def draw_mpl(chart, data, tmp):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    dpi = 100
    pt = 72.0 / dpi
    w, h = chart["width"], chart["height"]
    fig = plt.figure(figsize=(w / dpi, h / dpi), dpi=dpi)
    ax = fig.add_subplot()
    lines = []
    for k, (st, (x, y, err)) in enumerate(zip(chart["sets"], data)):
        kw = dict(marker=MPL_MARKER[st["shape"]], ms=st["size_px"] * pt, ls="none",
                  color=st["color"], label=f"set {k + 1}")
        if not st["filled"]:
            kw["mfc"] = "none"
        if err is not None:
            c = ax.errorbar(x, y, yerr=err, capsize=3, **kw)
            lines.append(c.lines[0])
        else:
            lines.append(ax.plot(x, y, **kw)[0])
    if chart["fit_line"]:
        x, y, _ = data[0]
        a, b = fit_of(x, y)
        color = chart["sets"][0]["color"] if chart["fit_same_color"] else "#555555"
        ax.plot([XR[0], XR[1]], [a + b * XR[0], a + b * XR[1]], color=color, lw=1.2)
    ax.set_xlim(*XR)
    ax.set_ylim(*YR)
    if chart["grid"]:
        ax.grid(True)
    if chart["legend"]:
        ax.legend(loc="upper right")
    fig.canvas.draw()
    image = Image.fromarray(np.asarray(fig.canvas.buffer_rgba())[:, :, :3].copy())
    truth = []
    for line in lines:
        d = ax.transData.transform(line.get_xydata())
        # Agg draws each marker at the pixel nearest its place.
        truth.append(np.column_stack([np.floor(d[:, 0] + 0.5), np.floor(h - d[:, 1] + 0.5)]))
    plt.close(fig)
    return image, truth, f"matplotlib {matplotlib.__version__} Agg"


# --- gnuplot ---------------------------------------------------------------

GP_TYPE = {("plus", True): 1, ("cross", True): 2, ("square", False): 4, ("square", True): 5,
           ("circle", False): 6, ("circle", True): 7, ("triangle", False): 8,
           ("triangle", True): 9, ("diamond", False): 12, ("diamond", True): 13}


def draw_gnuplot(chart, data, tmp):
    w, h = chart["width"], chart["height"]
    out = tmp / "chart.png"
    script = [f"set terminal pngcairo size {w},{h} font 'Liberation Sans,10'",
              f"set output '{out}'", f"set xrange [{XR[0]}:{XR[1]}]",
              f"set yrange [{YR[0]}:{YR[1]}]", "set key top right" if chart["legend"] else "unset key"]
    if chart["grid"]:
        script.append("set grid")
    plots = []
    for k, (st, (x, y, err)) in enumerate(zip(chart["sets"], data)):
        f = tmp / f"set{k}.dat"
        cols = [x, y] + ([err] if err is not None else [])
        np.savetxt(f, np.column_stack(cols), fmt="%.10g")
        ps = st["size_px"] / 6.5
        style = "yerrorbars" if err is not None else "points"
        plots.append(f"'{f}' using 1:2{':3' if err is not None else ''} with {style} "
                     f"pt {GP_TYPE[(st['shape'], st['filled'])]} ps {ps:.3f} "
                     f"lc rgb '{st['color']}' title 'set {k + 1}'")
    if chart["fit_line"]:
        a, b = fit_of(data[0][0], data[0][1])
        color = chart["sets"][0]["color"] if chart["fit_same_color"] else "#555555"
        plots.append(f"{a!r} + {b!r} * x with lines lw 1.2 lc rgb '{color}' notitle")
    script.append("plot " + ", ".join(plots))
    script.append("print GPVAL_TERM_XMIN, GPVAL_TERM_XMAX, GPVAL_TERM_YMIN, GPVAL_TERM_YMAX, "
                  "GPVAL_X_MIN, GPVAL_X_MAX, GPVAL_Y_MIN, GPVAL_Y_MAX")
    run = subprocess.run(["gnuplot"], input="\n".join(script) + "\n", text=True,
                         capture_output=True, check=True)
    tx0, tx1, ty0, ty1, x0, x1, y0, y1 = (float(v) for v in run.stderr.split())
    image = Image.open(out).convert("RGB")
    truth = []
    for x, y, _ in data:
        px = tx0 + (x - x0) / (x1 - x0) * (tx1 - tx0)
        py = ty0 + (y - y0) / (y1 - y0) * (ty1 - ty0)
        # The terminal counts rows up from the bottom one and draws points at
        # whole pixels.
        truth.append(np.column_stack([np.floor(px + 0.5), np.floor((h - 1) - py + 0.5)]))
    version = subprocess.run(["gnuplot", "--version"], capture_output=True, text=True).stdout
    return image, truth, version.strip() + " pngcairo"


# --- R ---------------------------------------------------------------------

R_PCH = {("circle", False): 1, ("circle", True): 16, ("square", False): 0, ("square", True): 15,
         ("triangle", False): 2, ("triangle", True): 17, ("diamond", False): 5,
         ("diamond", True): 18, ("plus", True): 3, ("cross", True): 4}


def draw_r(chart, data, tmp):
    w, h = chart["width"], chart["height"]

    def vec(v):
        return "c(" + ",".join(f"{float(a)!r}" for a in v) + ")"

    lines = [f"png('{tmp}/chart.png', width={w}, height={h}, type='cairo')",
             f"out <- file('{tmp}/out.txt', 'w')",
             f"plot(NA, xlim=c({XR[0]},{XR[1]}), ylim=c({YR[0]},{YR[1]}), xlab='x', ylab='y', "
             "xaxs='i', yaxs='i')"]
    if chart["grid"]:
        lines.append("grid()")
    for k, (st, (x, y, err)) in enumerate(zip(chart["sets"], data)):
        pch = R_PCH[(st["shape"], st["filled"])]
        # pch 18 is drawn at two thirds of the others' size.
        cex = st["size_px"] / 9.0 * (1.5 if pch == 18 else 1)
        lines.append(f"x <- {vec(x)}; y <- {vec(y)}")
        if err is not None:
            lines.append(f"arrows(x, y - {vec(err)}, x, y + {vec(err)}, angle=90, code=3, "
                         f"length=0.03, col='{st['color']}')")
        lines.append(f"points(x, y, pch={pch}, cex={cex:.4f}, col='{st['color']}')")
        lines.append("writeLines(paste(format(grconvertX(x, 'user', 'device'), digits=15), "
                     "format(grconvertY(y, 'user', 'device'), digits=15)), out)")
        lines.append("writeLines('--', out)")
    if chart["fit_line"]:
        a, b = fit_of(data[0][0], data[0][1])
        color = chart["sets"][0]["color"] if chart["fit_same_color"] else "#555555"
        lines.append(f"abline(a={a!r}, b={b!r}, col='{color}', lwd=1.2)")
    if chart["legend"]:
        pchs = ",".join(str(R_PCH[(s["shape"], s["filled"])]) for s in chart["sets"])
        cols = ",".join(f"'{s['color']}'" for s in chart["sets"])
        names = ",".join(f"'set {k + 1}'" for k in range(len(chart["sets"])))
        lines.append(f"legend('topright', legend=c({names}), pch=c({pchs}), col=c({cols}))")
    lines += ["close(out)", "invisible(dev.off())"]
    (tmp / "chart.R").write_text("\n".join(lines) + "\n")
    subprocess.run(["Rscript", str(tmp / "chart.R")], check=True, capture_output=True)
    truth, current = [], []
    for row in (tmp / "out.txt").read_text().split("\n"):
        if row == "--":
            truth.append(np.array(current).reshape(-1, 2) - 0.5)  # device pixels from the corner
            current = []
        elif row.strip():
            current.append([float(v) for v in row.split()])
    image = Image.open(tmp / "chart.png").convert("RGB")
    version = subprocess.run(["R", "--version"], capture_output=True, text=True).stdout
    return image, truth, version.splitlines()[0] + " png(type='cairo')"


DRAW = {"matplotlib": draw_mpl, "gnuplot": draw_gnuplot, "r": draw_r}


def seed_of(points: np.ndarray, others: list[np.ndarray]) -> list[float]:
    """The marker farthest from every other, where a user would click."""
    everything = np.vstack(others)
    best, where = -1.0, points[0]
    for p in points:
        d = np.hypot(*(everything - p).T)
        d = d[d > 1e-9]
        nearest = d.min() if len(d) else 1e9
        if nearest > best:
            best, where = nearest, p
    return [round(float(where[0]), 3), round(float(where[1]), 3)]


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=str(Path(__file__).resolve().parents[2] /
                                             "bench/corpus/scatter"))
    parser.add_argument("--seed", type=int, default=36)
    parser.add_argument("--only", choices=list(DRAW))
    parser.add_argument("--count", type=int)
    args = parser.parse_args()
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    rng = np.random.default_rng(args.seed)
    for program, count in PLAN:
        for index in range(count):
            chart = make_chart(program, index, rng)
            data = place_points(chart, np.random.default_rng(chart["seed"]))
            scanned_copy = index % 4 == 3  # a quarter
            if (args.only and program != args.only) or (args.count and index >= args.count):
                continue
            with tempfile.TemporaryDirectory() as tmp:
                image, truth, version = DRAW[program](chart, data, Path(tmp))
            name = chart["name"] + ("-scanned" if scanned_copy else "")
            scan_params = None
            if scanned_copy:
                copy = scanned.scan(image, np.random.default_rng(chart["seed"] + 1))
                truth = [copy.map_points(t) if len(t) else t for t in truth]
                (out / f"{name}.jpg").write_bytes(copy.jpeg)
                picture = f"{name}.jpg"
                scan_params = copy.params
            else:
                picture = f"{name}.png"
                image.save(out / picture, optimize=True)
            # One line per set, then its points, for the bench to read without
            # a JSON parser.
            fit = ("none" if not chart["fit_line"] else
                   "same" if chart["fit_same_color"] else "grey")
            lines = [f"# picture {picture}", f"# program {version}",
                     f"# size {chart['width']}x{chart['height']} grid {chart['grid']} "
                     f"legend {chart['legend']} fit_line {fit}",
                     f"# scanned {json.dumps(scan_params) if scan_params else 'no'}"]
            for k, (st, t) in enumerate(zip(chart["sets"], truth)):
                sx, sy = seed_of(t, truth)
                lines.append(f"set {k + 1} {st['shape']} {'filled' if st['filled'] else 'open'} "
                             f"{st['size_px']} {st['color']} "
                             f"{'errorbars' if st['errorbars'] else 'plain'} seed {sx} {sy}")
                lines += [f"p {k + 1} {a:.3f} {b:.3f}" for a, b in t]
            (out / f"{name}.truth").write_text("\n".join(lines) + "\n")
            print(picture, sum(len(t) for t in truth), "points")


if __name__ == "__main__":
    main()
