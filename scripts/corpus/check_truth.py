#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the corpus' truth against its pictures: at each guide of a solid,
born-digital curve, away from other curves, legends and marks, the centre of
the curve's ink in the guide's column must lie on the truth. Prints the mean
and worst offset per program and style; with --overlay DIR, draws each
chart's truth over it for a person to look at.

    scripts/corpus/check_truth.py bench/corpus [--overlay /tmp/overlay]
"""

from __future__ import annotations

import argparse
import json
import sys
from collections import defaultdict
from pathlib import Path

import numpy as np
from PIL import Image, ImageDraw

sys.path.insert(0, str(Path(__file__).resolve().parent))
import truth  # noqa: E402


def ink_centre(column: np.ndarray, rows: range, colour, background):
    way = colour - background
    contrast2 = max(float(way @ way), 1.0)
    weights = []
    for r in rows:
        share = float((column[r] - background) @ way) / contrast2
        off = np.linalg.norm(column[r] - background - np.clip(share, 0, 1) * way)
        weights.append(max(0.0, min(share, 1.0)) if off <= 0.25 * np.sqrt(contrast2) + 12 else 0)
    w = np.array(weights)
    if w.sum() < 0.3:
        return None
    return float((w * np.array(list(rows))).sum() / w.sum())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("corpus")
    parser.add_argument("--overlay")
    args = parser.parse_args()
    stats = defaultdict(list)
    bad = []
    for path in sorted(Path(args.corpus).rglob("*.json")):
        doc = json.loads(path.read_text())
        picture = np.asarray(Image.open(path.parent / doc["picture"]).convert("RGB"), float)
        height, width = picture.shape[:2]
        if args.overlay:
            over = Image.open(path.parent / doc["picture"]).convert("RGB")
            draw = ImageDraw.Draw(over)
            for curve in doc["curves"]:
                for g in curve["guides"]:
                    draw.line([(g["x"], height - g["hi"]), (g["x"], height - g["lo"])],
                              fill=(255, 0, 255))
                    draw.point((g["x"], height - (g["lo"] + g["hi"]) / 2), fill=(0, 0, 0))
                for x, row in curve["starts"]:
                    draw.ellipse([x - 2, row - 2, x + 2, row + 2], outline=(0, 200, 0))
            Path(args.overlay).mkdir(parents=True, exist_ok=True)
            over.save(Path(args.overlay) / (path.stem + ".png"))
        if doc["scanned"]:
            continue
        left, top, right, bottom = doc["plot_box"]
        inner = picture[int(top) + 2:int(bottom) - 1, int(left) + 2:int(right) - 1]
        background = np.median(inner.reshape(-1, 3), axis=0)
        paths = [np.array(c["path"]) for c in doc["curves"]]
        cols = [truth.ColumnRows(p, width) for p in paths]
        for i, curve in enumerate(doc["curves"]):
            if curve["style"] != "solid" or curve["marker"] or curve["width_px"] < 1:
                continue
            colour = truth.rgb_of(curve["color"])
            half = curve["width_px"] / 2
            for g in curve["guides"]:
                x = g["x"]
                if g.get("legend") or g["hi"] - g["lo"] > 1.0 or not (left + 3 < x < right - 3):
                    continue
                row = height - (g["lo"] + g["hi"]) / 2
                if not (top + 4 < row < bottom - 4):
                    continue
                if any(abs(c.row[x] - row) < half + 5 or c.multi[x]
                       for j, c in enumerate(cols) if j != i and not np.isnan(c.row[x])):
                    continue
                rows = range(max(0, int(row - half - 2)), min(height, int(row + half + 3) + 1))
                centre = ink_centre(picture[:, x], rows, colour, background)
                if centre is None:
                    continue
                off = centre - row
                stats[(doc["program"], doc["style"])].append(off)
                if abs(off) > 0.6:
                    bad.append((path.name, i, x, round(off, 2)))
    for key, offs in sorted(stats.items()):
        offs = np.array(offs)
        print(f"{key[0]:10} {key[1]:10} n {len(offs):5}  mean {offs.mean():+.3f}  "
              f"median {np.median(offs):+.3f}  worst {np.abs(offs).max():.2f}")
    print(f"{len(bad)} guides off by more than 0.6 px")
    for b in bad[:30]:
        print("  ", *b)


if __name__ == "__main__":
    main()
