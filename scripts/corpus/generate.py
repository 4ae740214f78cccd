#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the tracer's chart corpus with real plotting programs and writes
each picture with its truth (see bench/corpus/README.md).

Run by hand, never by the tests, on a machine with Debian's
python3-matplotlib, python3-scipy, python3-pil, gnuplot-nox, r-base-core and
r-cran-ggplot2 (installed with apt-get; the build and the tests need none of
them):

    scripts/corpus/generate.py                 # the whole corpus, bench/corpus
    scripts/corpus/generate.py --only gnuplot --count 5 --out /tmp/c

Every choice comes from --seed, so the same command draws the same corpus.
A quarter of the charts also get a scanned copy (scanned.py).
"""

from __future__ import annotations

import argparse
import json
import os
import sys
from pathlib import Path

import numpy as np
from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent))

import scanned  # noqa: E402
import chart_plans  # noqa: E402
import truth  # noqa: E402

# program, style, charts
PLAN = [
    ("matplotlib", "default", 45),
    ("matplotlib", "classic", 30),
    ("matplotlib", "ggplot", 30),
    ("matplotlib", "seaborn", 30),
    ("gnuplot", "pngcairo", 45),
    ("gnuplot", "png", 40),
    ("R", "base", 45),
    ("ggplot2", "grey", 45),
]
SCAN_SHARE = 0.25


def drawer(program: str):
    if program == "matplotlib":
        import draw_mpl
        return draw_mpl.draw
    if program == "gnuplot":
        import draw_gnuplot
        return draw_gnuplot.draw
    import draw_r
    return draw_r.draw_base if program == "R" else draw_r.draw_ggplot


def r2(v, digits=2):
    return round(float(v), digits)


def write_truth(path: Path, plan: dict, picture: str, size, drawn: dict, curves_paths, starts,
                scan: dict | None = None):
    width, height = size
    legend_boxes = [l["box"] for l in drawn["legends"]]
    curves = []
    for curve, color, p, st in zip(plan["curves"], drawn["colors"], curves_paths, starts):
        guides = truth.guide_truth(p, width, height, drawn["plot_box_now"])
        for g in guides:
            mid_row = height - (g["lo"] + g["hi"]) / 2
            if truth.inside_any(g["x"], mid_row, drawn["legend_boxes_now"]):
                g["legend"] = True
        curves.append({
            "label": curve["label"], "color": color, "width_px": curve["width_px"],
            "style": curve["dash"], "marker": curve["marker"],
            "errorbars": curve["yerr01"] is not None, "kind": curve["kind"],
            "guides": guides,
            "path": [[r2(x, 1), r2(y, 1)] for x, y in truth.simplify(p, 0.1)],
            "starts": st,
        })
    doc = {
        "picture": picture, "program": plan["program"], "style": plan["style"],
        "version": drawn["version"], "width": width, "height": height,
        "scanned": scan is not None,
        "plot_box": drawn["plot_box"], "plot_background": drawn.get("plot_background"),
        "axes": drawn["axes"], "ticks": drawn["ticks"], "legends": drawn["legends"],
        "grid": plan["grid"], "ylog": plan["ylog"],
        "curves": curves,
    }
    if scan is not None:
        doc["scan"] = scan
    path.write_text(json.dumps(doc, separators=(",", ":"), allow_nan=False) + "\n")


def make_chart(out: Path, program: str, style: str, index: int, seed: int):
    rng = np.random.default_rng([seed, index])
    plan = chart_plans.chart_plan(index, program, style, rng)
    plan["style"] = style
    image, drawn = drawer(program)(plan)
    width, height = image.size
    folder = out / f"{program.lower()}-{style}"
    folder.mkdir(parents=True, exist_ok=True)
    stem = f"{program.lower()}-{style}-{index % 1000:03d}"
    pixels = np.asarray(image.convert("RGB"))
    legend_boxes = [l["box"] for l in drawn["legends"]]
    starts = truth.start_candidates(
        pixels, [{"color": c, "width_px": cv["width_px"]} for c, cv in
                 zip(drawn["colors"], plan["curves"])],
        drawn["paths"], legend_boxes, drawn["plot_box"], rng)
    image.convert("RGB").save(folder / f"{stem}.png", optimize=True)
    drawn["plot_box_now"] = drawn["plot_box"]
    drawn["legend_boxes_now"] = legend_boxes
    write_truth(folder / f"{stem}.json", plan, f"{stem}.png", (width, height), drawn,
                drawn["paths"], starts)
    if rng.random() < SCAN_SHARE:
        s = scanned.scan(image, rng)
        (folder / f"{stem}-scan.jpg").write_bytes(s.jpeg)
        mapped = [s.map_points(p) for p in drawn["paths"]]
        mapped_starts = [[[r2(u), r2(v)] for u, v in s.map_points(np.array(st, float))]
                         if st else [] for st in starts]
        # Starts where the copy moved the curve to another column: the row of
        # its path at the start's new, whole column.
        fixed = []
        for p, st in zip(mapped, mapped_starts):
            keep = []
            for u, _ in st:
                rows = truth.rows_at(p, round(u))
                if len(rows) == 1:
                    keep.append([int(round(u)), r2(rows[0])])
            fixed.append(keep)
        corners = s.map_points(np.array([[drawn["plot_box"][0], drawn["plot_box"][1]],
                                         [drawn["plot_box"][2], drawn["plot_box"][3]]]))
        drawn["plot_box_now"] = [float(corners[0, 0]), float(corners[0, 1]),
                                 float(corners[1, 0]), float(corners[1, 1])]
        boxes = []
        for b in legend_boxes:
            c = s.map_points(np.array([[b[0], b[1]], [b[2], b[3]]]))
            boxes.append([c[0, 0], c[0, 1], c[1, 0], c[1, 1]])
        drawn["legend_boxes_now"] = boxes
        write_truth(folder / f"{stem}-scan.json", plan, f"{stem}-scan.jpg", (width, height),
                    drawn, mapped, fixed,
                    scan={"of": f"{stem}.json",
                          "homography": [[round(float(v), 10) for v in row]
                                         for row in s.homography],
                          **s.params})
    return stem


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=str(Path(__file__).resolve().parents[2] / "bench/corpus"))
    parser.add_argument("--seed", type=int, default=32)
    parser.add_argument("--only", help="one program: matplotlib, gnuplot, R, ggplot2")
    parser.add_argument("--count", type=int, help="charts per program and style")
    args = parser.parse_args()
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    for p_index, (program, style, count) in enumerate(PLAN):
        if args.only and program.lower() != args.only.lower():
            continue
        for i in range(args.count or count):
            stem = make_chart(out, program, style, p_index * 1000 + i, args.seed)
            print(stem, flush=True)


if __name__ == "__main__":
    main()
