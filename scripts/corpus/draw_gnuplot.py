# SPDX-License-Identifier: GPL-3.0-or-later
"""Charts drawn by gnuplot with its pngcairo (anti-aliased) and png (libgd,
1-pixel lines without anti-aliasing) terminals.

Where gnuplot puts a value is measured, not guessed: the same chart is drawn
again with only calibration marks at known values (the margins are fixed on
the screen, so the layout is the same), and the marks' centres give each
axis' map (on cairo, marks that lean by a pixel: a level or upright line
is moved to a whole pixel there). libgd draws from whole pixels, so there
each vertex of the truth is rounded as gnuplot rounds it. The legend's box is where the picture
differs from the same chart drawn without its key.
"""

from __future__ import annotations

import math
import subprocess
import tempfile
from pathlib import Path

import numpy as np
from PIL import Image

from chart_plans import data_of

# gnuplot 5.4's default colours, and the classic ones of older charts.
PODO = ["#9400d3", "#009e73", "#56b4e9", "#e69f00", "#f0e442", "#0072b2", "#e51e10", "#000000"]
CLASSIC = ["#ff0000", "#00ff00", "#0000ff", "#ff00ff", "#00ffff", "#a0522d", "#ffa500",
           "#ff7f50"]
DT = {"solid": 1, "dashed": 2, "dotted": 3, "dashdot": 4}
# pointtype: (open, filled)
PT = {"circle": (6, 7), "square": (4, 5), "triangle": (8, 9), "diamond": (12, 13),
      "plus": (1, 1), "cross": (2, 2), "star": (3, 3)}
KEYS = {"best": "top right", "upper right": "top right", "upper left": "top left",
        "lower left": "bottom left", "lower right": "bottom right", "right": "right center",
        "center left": "left center", "center right": "right center",
        "lower center": "bottom center", "upper center": "top center", "center": "center center"}
CALIBRATION = "#ff00ff"


def nice_step(span: float, count: int = 6) -> float:
    raw = span / count
    p = 10 ** math.floor(math.log10(raw))
    for m in (1, 2, 5, 10):
        if raw <= m * p:
            return m * p
    return 10 * p


def tick_values(lo, hi, log=False):
    if log:
        return [10.0 ** k for k in range(math.ceil(math.log10(lo) - 1e-9),
                                         math.floor(math.log10(hi) + 1e-9) + 1)]
    step = nice_step(hi - lo)
    first = math.ceil(lo / step - 1e-9) * step
    values = []
    v = first
    while v <= hi + 1e-9 * step:
        values.append(round(v, 10) + 0.0)
        v += step
    return values, step


def exact_map(values, pixels):
    """gnuplot's map onto libgd's whole pixels from the calibration marks
    (the first and the last at the range's ends): the distance from the
    first end, scaled to the pixels between the ends, rounded half up."""
    values, pixels = np.asarray(values, float), np.asarray(pixels, float)
    v0, v1 = values[0], values[-1]
    p0, p1 = round(pixels[0]), round(pixels[-1])
    span = abs(p1 - p0)
    sign = 1.0 if p1 >= p0 else -1.0

    def to_pixel(v):
        return p0 + sign * np.floor((np.asarray(v, float) - v0) * span / (v1 - v0) + 0.5)

    to_pixel.linear = lambda v: p0 + sign * (v - v0) * span / (v1 - v0)
    return to_pixel


def run(script: str):
    subprocess.run(["gnuplot"], input=script, text=True, check=True, capture_output=True)


def draw(plan: dict):
    width, height = plan["width"], plan["height"]
    rng = np.random.default_rng(plan["seed_note"])
    cairo = plan["style"] == "pngcairo"
    classic = (not cairo and rng.random() < 0.6) or rng.random() < 0.2
    palette = CLASSIC if classic else PODO
    left, right = rng.uniform(0.08, 0.13), rng.uniform(0.88, 0.97)
    bottom, top = rng.uniform(0.08, 0.13), rng.uniform(0.88, 0.95)
    key_outside = plan["legend"] is not None and rng.random() < 0.2
    if key_outside:
        right = rng.uniform(0.7, 0.8)
    x0, x1 = plan["xrange"]
    y0, y1 = plan["yrange"]
    xt, xstep = tick_values(x0, x1)
    if plan["ylog"]:
        yt = tick_values(y0, y1, log=True)
    else:
        yt, ystep = tick_values(y0, y1)
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        term = (f"set terminal pngcairo size {width},{height} font 'Liberation Sans,{int(rng.choice([9, 10, 11]))}'"
                if cairo else f"set terminal png size {width},{height}")
        head = [
            term,
            f"set lmargin at screen {left:.4f}", f"set rmargin at screen {right:.4f}",
            f"set bmargin at screen {bottom:.4f}", f"set tmargin at screen {top:.4f}",
            f"set xrange [{x0!r}:{x1!r}]", f"set yrange [{y0!r}:{y1!r}]",
            f"set xtics {xt[0]!r},{xstep!r},{x1!r}", "set format x '%g'",
            "set format y '%g'", "set pointintervalbox 1.5",
        ]
        if plan["ylog"]:
            head += ["set logscale y"]
        else:
            head += [f"set ytics {yt[0]!r},{ystep!r},{y1!r}"]
        grid = []
        if plan["grid"] != "none":
            gw = plan["grid_width"]
            if rng.random() < 0.5:
                grid.append(f"set grid xtics ytics lt 0 lw {gw}")
            else:
                grid.append(f"set grid xtics ytics lw {gw} lc rgb '#c8c8c8' dt 1")
            if plan["grid"] == "both":
                grid = ["set mxtics 2", "set mytics 2"] + [grid[0].replace(
                    "xtics ytics", "xtics ytics mxtics mytics")]
        key = ["unset key"]
        if plan["legend"] is not None:
            where = "outside right top" if key_outside else KEYS[plan["legend"]]
            key = [f"set key {where}" + (" box" if rng.random() < 0.4 else "")
                   + (" opaque" if rng.random() < 0.3 else "")]
        colors = []
        plots = []
        for i, curve in enumerate(plan["curves"]):
            if not cairo:
                # libgd draws a thicker line off its path, to one side: its
                # charts keep to 1 and 2 pixels, as gnuplot's png charts do.
                curve["width_px"] = 1.0 if curve["width_px"] <= 1.5 else 2.0
            x, y, err = data_of(plan, curve)
            color = palette[i % len(palette)]
            colors.append(color)
            data = tmp / f"c{i}.dat"
            if err is not None:
                lo, hi = err
                np.savetxt(data, np.column_stack([x, y, y - lo, y + hi]), fmt="%.10g")
                using = "using 1:2:3:4 with yerrorlines"
            else:
                np.savetxt(data, np.column_stack([x, y]), fmt="%.10g")
                using = "using 1:2 with " + ("linespoints" if curve["marker"] else "lines")
            style = f"lw {curve['width_px']:g} dt {DT[curve['dash']]} lc rgb '{color}'"
            m = curve["marker"]
            if m:
                pt = PT[m["shape"]][1 if m["filled"] else 0]
                style += f" pt {pt} ps {m['size_px'] / 7.0:.2f}"
                if m["gap"]:
                    style += " pi -1"
            plots.append(f"'{data}' {using} {style} title '{curve['label']}'")
        plot = "plot " + ", ".join(plots)
        out = tmp / "chart.png"
        run("\n".join(head + grid + key + [f"set output '{out}'", plot]) + "\n")
        image = Image.open(out).convert("RGB")
        # The key's box: where the chart without its key differs.
        legends = []
        if plan["legend"] is not None:
            nokey = tmp / "nokey.png"
            run("\n".join(head + grid + ["unset key", f"set output '{nokey}'", plot]) + "\n")
            diff = np.any(np.asarray(image, int) != np.asarray(Image.open(nokey).convert("RGB"), int),
                          axis=2)
            ys, xs = np.nonzero(diff)
            if len(xs):
                legends.append({
                    "box": [float(xs.min()) - 0.5, float(ys.min()) - 0.5, float(xs.max()) + 0.5,
                            float(ys.max()) + 0.5],
                    "framed": "box" in key[0], "opaque": "opaque" in key[0],
                    "outside": key_outside,
                    "entries": [{"text": c["label"], "color": col}
                                for c, col in zip(plan["curves"], colors)]})
        # Calibration lines at known values, drawn as the curves are.
        def measure(vertical: bool):
            # Lines some 30 pixels apart, each measured in its own window.
            count = 13
            share = 0.05 + 0.9 * (np.arange(count) + 0.37) / count
            if not cairo:
                # libgd: the range's ends too, the whole pixels the map
                # rounds between (see exact_map).
                share = np.concatenate([[0.0], share, [1.0]])
            if vertical:
                values = x0 + (x1 - x0) * share
            elif plan["ylog"]:
                values = 10 ** (math.log10(y0) + (math.log10(y1) - math.log10(y0)) * share)
            else:
                values = y0 + (y1 - y0) * share
            if not cairo:
                # The very ends, which a rounding of the sum above may push
                # out of the range, where gnuplot clips them away.
                values[0], values[-1] = (x0, x1) if vertical else (y0, y1)
            # cairo: gnuplot moves a line that is exactly level or upright to
            # the middle of a whole pixel, where the curves' sloped lines stay
            # where they fall; marks snapped so put the map up to a pixel off
            # at the range's ends. So each mark there leans by a pixel over the
            # plot, and passes through its value at the middle of the band of
            # rows or columns it is measured in.
            lean = 0.0 if not cairo else 1.0 / ((right - left) * width if vertical
                                                else (top - bottom) * height)
            mid = ((0.5 - left) / (right - left) if not vertical
                   else (0.5 - bottom) / (top - bottom))
            cal = tmp / "cal.dat"
            with open(cal, "w") as f:
                for v in values:
                    if vertical:
                        d = (x1 - x0) * lean
                        pts = [[v - d * mid, y0], [v + d * (1 - mid), y1]]
                    elif plan["ylog"]:
                        d = (math.log10(y1) - math.log10(y0)) * lean
                        pts = [[x0, v * 10 ** (-d * mid)], [x1, v * 10 ** (d * (1 - mid))]]
                    else:
                        d = (y1 - y0) * lean
                        pts = [[x0, v - d * mid], [x1, v + d * (1 - mid)]]
                    f.write("\n".join(f"{p[0]!r} {p[1]!r}" for p in pts) + "\n\n\n")
            calpng = tmp / "cal.png"
            run("\n".join(head + ["unset key", "unset border", "unset xtics", "unset ytics",
                                  "unset grid", f"set output '{calpng}'",
                                  f"plot '{cal}' using 1:2 with lines lw 1 lc rgb '{CALIBRATION}'"])
                + "\n")
            img = np.asarray(Image.open(calpng).convert("RGB"), float)
            weight = np.clip(1 - np.linalg.norm(img - [255.0, 0, 255], axis=2) / 255.0, 0, 1)
            if vertical:
                band = weight[int(height * 0.3):int(height * 0.7)].sum(axis=0)
                guess = (left + (right - left) * share) * width
            else:
                band = weight[:, int(width * 0.3):int(width * 0.7)].sum(axis=1)
                guess = height - (bottom + (top - bottom) * share) * height
            found = []
            for g in guess:
                a_, b_ = max(int(g) - 10, 0), int(g) + 11
                idx = np.arange(a_, b_)
                w = band[a_:b_]
                found.append(float((w * idx).sum() / w.sum()))
            return values, np.array(found)

        vx, mx = measure(True)
        vy, my = measure(False)
        fy = np.log10(vy) if plan["ylog"] else vy
        ax_, bx_ = np.polyfit(vx, mx, 1)
        ay_, by_ = np.polyfit(fy, my, 1)
        resid = max(np.abs(np.polyval([ax_, bx_], vx) - mx).max(),
                    np.abs(np.polyval([ay_, by_], fy) - my).max())

        def map_x(v):
            return ax_ * np.asarray(v) + bx_

        def map_y(v):
            v = np.asarray(v, float)
            return ay_ * (np.log10(v) if plan["ylog"] else v) + by_

        if not cairo:
            # gnuplot places a vertex on libgd's canvas at a whole pixel,
            # counted from the range's first end and rounded half up. A fit
            # through the marks' centres rounds ties and near-ties the other
            # way at times (a row off), so take the map that gnuplot uses,
            # and check it puts every calibration mark on its very pixel.
            exact_x = exact_map(vx, mx)
            exact_y = exact_map(fy, my)
            resid = max(np.abs(exact_x(vx) - mx).max(), np.abs(exact_y(fy) - my).max())
            if resid > 0.01:
                raise RuntimeError(f"libgd's map misses a calibration mark by {resid} px")

            def map_x(v):
                return exact_x.linear(np.asarray(v, float))

            def map_y(v):
                v = np.asarray(v, float)
                return exact_y.linear(np.log10(v) if plan["ylog"] else v)

        paths = []
        for curve in plan["curves"]:
            x, y, _ = data_of(plan, curve)
            if cairo:
                p = np.column_stack([map_x(x), map_y(y)])
            else:
                fy_ = np.log10(y) if plan["ylog"] else np.asarray(y, float)
                p = np.column_stack([exact_x(np.asarray(x, float)), exact_y(fy_)])
                if curve["width_px"] > 1.5:
                    # libgd strokes a 2-pixel line over the pixel of its
                    # path and the one before it, left of a steep stretch
                    # and above a flat one: the stroke's middle lies half a
                    # pixel up and left of the path.
                    p = p - 0.5
            paths.append(p)
    lx, rx = float(map_x(x0)), float(map_x(x1))
    ty, by = float(map_y(y1)), float(map_y(y0))
    axes = {"x": {"scale": "linear", "data": [x0, x1], "pixel": [round(lx, 4), round(rx, 4)]},
            "y": {"scale": "log10" if plan["ylog"] else "linear", "data": [y0, y1],
                  "pixel": [round(by, 4), round(ty, 4)]},
            "calibration_residual_px": round(float(resid), 3)}
    ticks = {"x": [{"value": v, "pixel": round(float(map_x(v)), 3), "label": f"{v:g}",
                    "label_box": None} for v in xt],
             "y": [{"value": v, "pixel": round(float(map_y(v)), 3), "label": f"{v:g}",
                    "label_box": None} for v in yt]}
    version = subprocess.run(["gnuplot", "--version"], capture_output=True, text=True).stdout.strip()
    return image, {
        "version": version + (" pngcairo" if cairo else " png (libgd)"),
        "plot_box": [round(lx, 3), round(ty, 3), round(rx, 3), round(by, 3)],
        "axes": axes, "ticks": ticks, "legends": legends, "colors": colors, "paths": paths,
        "plot_background": "#ffffff",
    }
