# SPDX-License-Identifier: GPL-3.0-or-later
"""What each chart of the corpus shows, drawn from a seeded generator: the
program and its style, the picture's size, the axes' ranges (linear or log),
the grid and legend, and 1 to 6 random smooth curves with their looks.

A plan is plain data (JSON-able); the drawers (draw_*.py) turn it into a
picture and report where the program placed everything.
"""

from __future__ import annotations

import numpy as np

SIZES = [(640, 480), (640, 480), (640, 480), (560, 420), (800, 600), (1000, 800)]
DASHES = ["solid", "solid", "solid", "dashed", "dotted", "dashdot"]
LEGEND_LOCS = ["best", "upper right", "upper left", "lower left", "lower right", "right",
               "center left", "center right", "lower center", "upper center", "center"]

X_RANGES = [(0, 10), (-5, 5), (0, 100), (1990, 2020), (0, 1), (0, 2 * np.pi), (-1, 3)]


def _smooth(rng: np.random.Generator, t: np.ndarray) -> np.ndarray:
    """A random smooth curve over t in [0, 1], roughly in [0, 1]."""
    kind = rng.choice(["wave", "wave", "steep", "step", "exp", "peak", "poly"])
    y = np.zeros_like(t)
    for _ in range(int(rng.integers(1, 4))):
        f = rng.uniform(0.3, 3.0)
        y += rng.uniform(0.1, 1.0) / (1 + f) * np.sin(2 * np.pi * f * t + rng.uniform(0, 6.3))
    y += rng.uniform(-0.5, 0.5) * t
    if kind == "steep":
        w = rng.uniform(0.004, 0.03)
        y += rng.choice([-1, 1]) * rng.uniform(0.4, 1.2) * np.tanh((t - rng.uniform(0.2, 0.8)) / w)
    elif kind == "exp":
        y += rng.uniform(0.5, 1.5) * np.exp((t - 1) / rng.uniform(0.05, 0.2))
    elif kind == "peak":
        w = rng.uniform(0.01, 0.06)
        y += rng.choice([-1, 1]) * rng.uniform(0.5, 1.5) * np.exp(-((t - rng.uniform(0.15, 0.85)) / w) ** 2)
    elif kind == "poly":
        y += rng.uniform(-2, 2) * (t - 0.5) ** 2 + rng.uniform(-2, 2) * (t - 0.5) ** 3
    y = (y - y.min()) / max(np.ptp(y), 1e-9)
    return y, str(kind)


def _with_step(rng, t, y):
    """A vertical step: the curve jumps at one t, drawn as a vertical stroke."""
    t0 = rng.uniform(0.2, 0.8)
    k = int(np.searchsorted(t, t0))
    jump = rng.choice([-1, 1]) * rng.uniform(0.2, 0.5)
    y2 = y.copy()
    y2[k:] += jump
    # Two points on one x: the vertical stroke.
    t2 = np.insert(t, k, [t0, t0])
    mid = y[k - 1] + (y[k] - y[k - 1]) * (t0 - t[k - 1]) / (t[k] - t[k - 1])
    y2 = np.insert(y2, k, [mid, mid + jump])
    return t2, y2


def chart_plan(index: int, program: str, style: str, rng: np.random.Generator) -> dict:
    width, height = SIZES[int(rng.integers(len(SIZES)))]
    x0, x1 = X_RANGES[int(rng.integers(len(X_RANGES)))]
    ylog = bool(rng.random() < 0.15)
    count = int(rng.choice([1, 2, 2, 3, 3, 4, 5, 6]))
    marker_share = 0.3 if program != "gnuplot" else 0.4
    curves = []
    base_curves = []
    for c in range(count):
        markers = bool(rng.random() < marker_share)
        n = int(rng.integers(8, 26)) if markers else int(rng.integers(250, 500))
        t = np.linspace(0, 1, n)
        touch = base_curves and rng.random() < 0.25
        if touch and not markers:
            # Touching another curve: equal at one place, apart elsewhere.
            bt, by = base_curves[int(rng.integers(len(base_curves)))]
            y = np.interp(t, bt, by)
            t0 = rng.uniform(0.2, 0.8)
            y = y + rng.choice([-1, 1]) * rng.uniform(0.05, 0.25) * (
                1 - np.exp(-((t - t0) / rng.uniform(0.05, 0.2)) ** 2))
            kind = "touching"
        else:
            y, kind = _smooth(rng, t)
            if kind == "step" and not markers:
                t, y = _with_step(rng, t, y)
        lo, hi = rng.uniform(0.02, 0.3), rng.uniform(0.7, 0.98)
        y = lo + (hi - lo) * (y - y.min()) / max(np.ptp(y), 1e-9)
        base_curves.append((t, y))
        dash = str(rng.choice(DASHES))
        width_px = float(rng.choice([0.5, 0.75, 1, 1, 1.5, 1.5, 2, 2, 2.5, 3, 4]))
        marker = None
        if markers:
            marker = {
                "shape": str(rng.choice(["circle", "square", "triangle", "diamond", "plus",
                                         "cross", "star"])),
                "filled": bool(rng.random() < 0.55),
                "size_px": float(rng.uniform(5, 11)),
                "gap": bool(rng.random() < 0.35),
            }
            if rng.random() < 0.3:
                dash = str(rng.choice(["dashed", "dotted", "dashdot"]))
            width_px = max(width_px, 0.75)
        errorbars = bool(markers and rng.random() < 0.3)
        yerr = (rng.uniform(0.01, 0.06, size=len(t))).tolist() if errorbars else None
        curves.append({
            "t": t.tolist(), "y01": y.tolist(), "kind": kind, "dash": dash,
            "width_px": width_px, "marker": marker, "yerr01": yerr,
            "label": _label(rng, c),
        })
    if ylog:
        decades = int(rng.integers(1, 5))
        ymin = 10.0 ** int(rng.integers(-2, 2))
        yrange = (ymin, ymin * 10 ** decades)
    else:
        ranges = [(0, 1), (-1, 1), (0, 100), (-50, 150), (0, 5), (-3, 3), (10, 60)]
        yrange = ranges[int(rng.integers(len(ranges)))]
    grid = str(rng.choice(["none", "major", "major", "both"]))
    legend = str(rng.choice(LEGEND_LOCS)) if rng.random() < 0.85 else None
    return {
        "index": index, "program": program, "style": style, "width": width, "height": height,
        "xrange": [float(x0), float(x1)], "yrange": [float(yrange[0]), float(yrange[1])],
        "ylog": ylog, "grid": grid, "grid_width": float(rng.choice([0.5, 0.8, 1, 1.5, 2])),
        "legend": legend, "curves": curves, "seed_note": int(rng.integers(1 << 30)),
    }


def _label(rng, c):
    words = ["run", "model", "sample", "fit", "data", "control", "series", "test"]
    return f"{words[int(rng.integers(len(words)))]} {c + 1}"


def data_of(plan: dict, curve: dict):
    """The curve's data values: x over the x range, y over the y range (in
    log10 for a log axis), and its error bars' half lengths."""
    x0, x1 = plan["xrange"]
    y0, y1 = plan["yrange"]
    t = np.array(curve["t"])
    y01 = np.array(curve["y01"])
    x = x0 + (x1 - x0) * t
    if plan["ylog"]:
        ly = np.log10(y0) + (np.log10(y1) - np.log10(y0)) * y01
        y = 10.0 ** ly
        err = None
        if curve["yerr01"]:
            e = np.array(curve["yerr01"]) * (np.log10(y1) - np.log10(y0))
            err = (y - 10.0 ** (ly - e), 10.0 ** (ly + e) - y)
    else:
        y = y0 + (y1 - y0) * y01
        err = None
        if curve["yerr01"]:
            e = np.array(curve["yerr01"]) * (y1 - y0)
            err = (e, e)
    return x, y, err
