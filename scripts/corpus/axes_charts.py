#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the axes corpus (bench/corpus-axes): charts whose axes the tracer's
corpus (generate.py) does not have, for judging "Find axes": date and time
axes, logarithmic X and both-log axes, axes without a frame, tick labels
turned 45 and 90 degrees, and factors or offsets printed at an axis' end.
Each chart's truth (the axis maps, the plot area) is the program's own, in
the corpus' truth format (bench/corpus/README.md); a date axis' map is in
seconds from 1970-01-01 and says "kind": "date". A quarter of the charts
also get a scanned copy (scanned.py).

Run by hand on a machine with Debian's python3-matplotlib, python3-pil and
r-base-core (the build and the tests need none of them):

    scripts/corpus/axes_charts.py                  # bench/corpus-axes
    scripts/corpus/axes_charts.py --out /tmp/axes --count 2
"""

from __future__ import annotations

import argparse
import json
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np
from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent))

import scanned  # noqa: E402

DAY = 86400.0
SCAN_SHARE = 0.25

# What each matplotlib chart shows: its look, and how it draws its axes.
MPL_LOOKS = ["date-days", "date-months", "date-month-names", "date-hours-45", "date-auto",
             "log-xy", "log-x", "no-frame", "no-box", "turned-45", "turned-90", "factor-sci",
             "factor-math", "offset"]
R_LOOKS = ["r-turned-90", "r-no-box", "r-log-xy", "r-dates"]


def _curve(rng, n=200):
    t = np.linspace(0, 1, n)
    y = np.zeros_like(t)
    for _ in range(int(rng.integers(1, 3))):
        f = rng.uniform(0.3, 2.5)
        y += rng.uniform(0.2, 1.0) * np.sin(2 * np.pi * f * t + rng.uniform(0, 6.3))
    return t, (y - y.min()) / max(np.ptp(y), 1e-9)


def mpl_chart(look: str, rng: np.random.Generator):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.dates as mdates
    import matplotlib.pyplot as plt
    from matplotlib.ticker import ScalarFormatter

    dpi = 100
    width, height = [(640, 480), (800, 600), (720, 540)][int(rng.integers(3))]
    style = str(rng.choice(["default", "classic", "seaborn-v0_8-whitegrid"]))
    kind = {"x": "number", "y": "number"}
    with plt.style.context(style):
        fig = plt.figure(figsize=(width / dpi, height / dpi), dpi=dpi)
        ax = fig.add_subplot()
        t, y01 = _curve(rng)
        xscale, yscale = "linear", "linear"
        if look.startswith("date"):
            start = np.datetime64("2000-01-01") + np.timedelta64(int(rng.integers(0, 9000)), "D")
            span = {"date-days": int(rng.integers(8, 40)), "date-months": int(rng.integers(150, 700)),
                    "date-month-names": int(rng.integers(120, 300)),
                    "date-hours-45": 1, "date-auto": int(rng.integers(2, 400))}[look]
            if look == "date-hours-45":
                end = start + np.timedelta64(int(rng.integers(6, 30)), "h")
            else:
                end = start + np.timedelta64(span, "D")
            seconds = (end - start).astype("timedelta64[s]").astype(np.int64)
            x = start.astype("datetime64[s]") + (seconds * t).astype("timedelta64[s]")
            kind["x"] = "date"
            ax.plot(x.astype(object), y01 * 100, lw=1.5)
            ax.set_xlim(start.astype(object), end.astype(object))
            if look == "date-days":
                ax.xaxis.set_major_locator(mdates.DayLocator(interval=max(1, span // 5)))
                ax.xaxis.set_major_formatter(mdates.DateFormatter("%Y-%m-%d"))
            elif look == "date-months":
                ax.xaxis.set_major_locator(mdates.MonthLocator(interval=max(1, span // 150)))
                ax.xaxis.set_major_formatter(mdates.DateFormatter("%Y-%m"))
            elif look == "date-month-names":
                ax.xaxis.set_major_locator(mdates.MonthLocator(interval=max(1, span // 150)))
                ax.xaxis.set_major_formatter(mdates.DateFormatter("%b %Y"))
            elif look == "date-hours-45":
                ax.xaxis.set_major_locator(mdates.HourLocator(interval=4))
                ax.xaxis.set_major_formatter(mdates.DateFormatter("%Y-%m-%d %H:%M"))
                plt.setp(ax.get_xticklabels(), rotation=45, ha="right")
        elif look in ("log-xy", "log-x"):
            x = 10 ** (rng.uniform(-1, 1) + t * rng.integers(2, 5))
            yy = 10 ** (rng.uniform(-2, 1) + y01 * rng.integers(1, 4)) if look == "log-xy" else y01 * 50
            ax.plot(x, yy, lw=1.5)
            ax.set_xscale("log")
            xscale = "log10"
            if look == "log-xy":
                ax.set_yscale("log")
                yscale = "log10"
        else:
            x0 = float(rng.choice([0, -5, 10]))
            x1 = x0 + float(rng.choice([10, 20, 100]))
            scale = {"factor-sci": 1e6, "factor-math": 1e4}.get(look, 1.0)
            x = x0 + (x1 - x0) * t
            yy = y01 * 100 * scale
            if look == "offset":
                x = 2024 + t * 0.5
            ax.plot(x, yy, lw=1.5)
            if look == "factor-math":
                formatter = ScalarFormatter(useMathText=True)
                formatter.set_powerlimits((-3, 3))
                ax.yaxis.set_major_formatter(formatter)
            if look == "offset":
                ax.xaxis.set_major_formatter(ScalarFormatter(useOffset=2024))
            if look == "no-frame":
                for side in ("top", "right"):
                    ax.spines[side].set_visible(False)
            if look == "no-box":
                for side in ("top", "right", "bottom", "left"):
                    ax.spines[side].set_visible(False)
            if look == "turned-45":
                plt.setp(ax.get_xticklabels(), rotation=45, ha="right")
            if look == "turned-90":
                plt.setp(ax.get_xticklabels(), rotation=90)
        fig.canvas.draw()
        rgba = np.asarray(fig.canvas.buffer_rgba())
        image = Image.fromarray(rgba[:, :, :3].copy())

        def to_pic(xy):
            xy = np.asarray(xy, float).reshape(-1, 2)
            return np.column_stack([xy[:, 0] - 0.5, height - xy[:, 1] - 0.5])

        bbox = ax.get_window_extent()
        plot_box = [round(bbox.x0 - 0.5, 2), round(height - bbox.y1 - 0.5, 2),
                    round(bbox.x1 - 0.5, 2), round(height - bbox.y0 - 0.5, 2)]
        (xa, xb), (ya, yb) = ax.get_xlim(), ax.get_ylim()
        pc = to_pic(ax.transData.transform([[xa, ya], [xb, yb]]))
        to_data = (lambda v: v * DAY) if kind["x"] == "date" else (lambda v: v)
        axes = {
            "x": {"scale": xscale, "kind": kind["x"], "look": look, "data": [to_data(xa), to_data(xb)],
                  "pixel": [round(pc[0, 0], 4), round(pc[1, 0], 4)]},
            "y": {"scale": yscale, "kind": "number", "look": look, "data": [ya, yb],
                  "pixel": [round(pc[0, 1], 4), round(pc[1, 1], 4)]},
        }
        ticks = {}
        for name, axis in (("x", ax.xaxis), ("y", ax.yaxis)):
            ticks[name] = [{"value": to_data(tk.get_loc()) if name == "x" else tk.get_loc(),
                            "label": tk.label1.get_text()} for tk in axis.get_major_ticks()]
        plt.close(fig)
    return image, {"program": "matplotlib", "style": look, "version": f"matplotlib {matplotlib.__version__}",
                   "plot_box": plot_box, "axes": axes, "ticks": ticks, "mpl_style": style}


def r_chart(look: str, rng: np.random.Generator):
    width, height = [(640, 480), (800, 600)][int(rng.integers(2))]
    t, y01 = _curve(rng)
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        log = "xy" if look == "r-log-xy" else ""
        if look == "r-log-xy":
            x = 10 ** (rng.uniform(-1, 1) + t * rng.integers(2, 5))
            y = 10 ** (rng.uniform(-2, 1) + y01 * rng.integers(1, 4))
        elif look == "r-dates":
            first = 10957 + int(rng.integers(0, 8000))  # days from 1970
            x = first + t * int(rng.integers(20, 400))
            y = y01 * 100
        else:
            x = float(rng.choice([0, -5, 10])) + t * float(rng.choice([10, 20, 100]))
            y = y01 * 100
        xs = "c(" + ",".join(repr(float(v)) for v in x) + ")"
        ys = "c(" + ",".join(repr(float(v)) for v in y) + ")"
        lines = [f"png('{tmp}/chart.png', width={width}, height={height}, type='cairo')",
                 "out <- file('" + str(tmp) + "/out.txt', 'w')",
                 "put <- function(key, v) writeLines(paste(c(key, format(v, digits=15)), collapse='\\t'), out)",
                 f"x <- {xs}; y <- {ys}"]
        if look == "r-dates":
            lines += ["x <- as.Date(x, origin='1970-01-01')",
                      "plot(x, y, type='l', xaxt='n', xlab='', ylab='')",
                      "axis.Date(1, x, format='%Y-%m-%d')"]
        else:
            las = 2 if look == "r-turned-90" else 0
            bty = "'n'" if look == "r-no-box" else "'o'"
            lines.append(f"plot(x, y, type='l', log='{log}', las={las}, bty={bty}, xlab='', ylab='')")
        lines += ["u <- par('usr')",
                  "ux <- if (par('xlog')) 10^u[1:2] else u[1:2]",
                  "uy <- if (par('ylog')) 10^u[3:4] else u[3:4]",
                  "put('usr', c(grconvertX(ux, 'user', 'device'), grconvertY(uy, 'user', 'device')))",
                  "put('ux', ux); put('uy', uy)", "close(out)", "invisible(dev.off())"]
        (tmp / "chart.R").write_text("\n".join(lines) + "\n")
        done = subprocess.run(["Rscript", "--vanilla", str(tmp / "chart.R")], capture_output=True,
                              text=True)
        if done.returncode != 0:
            raise RuntimeError(done.stderr[-2000:])
        out = {}
        for line in (tmp / "out.txt").read_text().splitlines():
            key, *rest = line.split("\t")
            out[key] = [float(v) for v in rest]
        image = Image.open(tmp / "chart.png").convert("RGB")
    usr = np.array(out["usr"]) - 0.5  # the cairo device counts from the picture's corner
    ux, uy = out["ux"], out["uy"]
    date = look == "r-dates"
    axes = {
        "x": {"scale": "log10" if log else "linear", "kind": "date" if date else "number", "look": look,
              "data": [v * DAY for v in ux] if date else ux,
              "pixel": [round(usr[0], 4), round(usr[1], 4)]},
        "y": {"scale": "log10" if log else "linear", "kind": "number", "look": look, "data": uy,
              "pixel": [round(usr[2], 4), round(usr[3], 4)]},
    }
    plot_box = [round(usr[0], 3), round(usr[3], 3), round(usr[1], 3), round(usr[2], 3)]
    version = subprocess.run(["R", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    return image, {"program": "R", "style": look, "version": version + ", png(type='cairo')",
                   "plot_box": plot_box, "axes": axes, "ticks": {"x": [], "y": []}}


def write(folder: Path, stem: str, image: Image.Image, truth: dict, rng: np.random.Generator):
    folder.mkdir(parents=True, exist_ok=True)
    width, height = image.size
    image.save(folder / f"{stem}.png", optimize=True)
    doc = dict(truth, picture=f"{stem}.png", width=width, height=height, scanned=False)
    (folder / f"{stem}.json").write_text(json.dumps(doc, separators=(",", ":")) + "\n")
    if rng.random() < SCAN_SHARE:
        s = scanned.scan(image, rng)
        (folder / f"{stem}-scan.jpg").write_bytes(s.jpeg)
        copy = dict(doc, picture=f"{stem}-scan.jpg", scanned=True,
                    scan=dict(s.params, of=f"{stem}.json",
                              homography=[[round(float(v), 10) for v in row] for row in s.homography]))
        (folder / f"{stem}-scan.json").write_text(json.dumps(copy, separators=(",", ":")) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=str(Path(__file__).resolve().parents[2] / "bench/corpus-axes"))
    parser.add_argument("--count", type=int, default=3, help="charts of each look")
    parser.add_argument("--seed", type=int, default=34)
    args = parser.parse_args()
    out = Path(args.out)
    for i, look in enumerate(MPL_LOOKS + R_LOOKS):
        for k in range(args.count):
            rng = np.random.default_rng([args.seed, i, k])
            program = "r" if look.startswith("r-") else "matplotlib"
            image, truth = (r_chart if program == "r" else mpl_chart)(look, rng)
            stem = f"{program}-{look}-{k:02d}"
            write(out / f"{program}-{look}", stem, image, truth, rng)
            print(stem)


if __name__ == "__main__":
    main()
