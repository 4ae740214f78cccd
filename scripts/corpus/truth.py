# SPDX-License-Identifier: GPL-3.0-or-later
"""The truth of a chart: each curve's heights at the guides, from the curve's
path in picture pixel coordinates as the plotting program placed it.

Coordinates: (0, 0) is the centre of the top-left pixel, x right, rows down.
A height is the picture's height minus the row, as the tracer writes it.
Guides lie every 10 pixels from x 0; a guide's truth is the range of heights
the curve takes across the guide's pixel column, x - 0.5 to x + 0.5.
"""

from __future__ import annotations

import numpy as np

GUIDE_STEP = 10


def clip_segment(p, q, box):
    """Liang-Barsky: the part of segment p-q inside box (left, top, right,
    bottom), or None."""
    (x0, y0), (x1, y1) = p, q
    left, top, right, bottom = box
    dx, dy = x1 - x0, y1 - y0
    t0, t1 = 0.0, 1.0
    for pp, qq in ((-dx, x0 - left), (dx, right - x0), (-dy, y0 - top), (dy, bottom - y0)):
        if pp == 0:
            if qq < 0:
                return None
            continue
        t = qq / pp
        if pp < 0:
            if t > t1:
                return None
            t0 = max(t0, t)
        else:
            if t < t0:
                return None
            t1 = min(t1, t)
    return (x0 + t0 * dx, y0 + t0 * dy), (x0 + t1 * dx, y0 + t1 * dy)


def guide_truth(path: np.ndarray, width: int, height: int, box) -> list[dict]:
    """For each guide the curve crosses inside `box`, the range of its
    heights across the guide's pixel column."""
    segments = []
    for i in range(len(path) - 1):
        s = clip_segment(tuple(path[i]), tuple(path[i + 1]), box)
        if s is not None:
            segments.append((*s[0], *s[1]))
    if not segments:
        return []
    seg = np.array(segments)
    x0, y0, x1, y1 = seg.T
    a, b = np.minimum(x0, x1), np.maximum(x0, x1)
    out = []
    for gx in range(0, width, GUIDE_STEP):
        lo, hi = gx - 0.5, gx + 0.5
        hit = (b >= lo) & (a <= hi)
        if not hit.any():
            continue
        sx0, sy0, sx1, sy1 = x0[hit], y0[hit], x1[hit], y1[hit]
        sa, sb = a[hit], b[hit]
        flat = sx0 == sx1
        rows = [sy0[flat], sy1[flat]]
        dx = np.where(flat, 1.0, sx1 - sx0)
        for xx in (np.maximum(sa, lo), np.minimum(sb, hi)):
            r = sy0 + (sy1 - sy0) * (xx - sx0) / dx
            rows.append(r[~flat])
        rows = np.concatenate(rows)
        if rows.size and -0.5 <= rows.min() and rows.max() <= height - 0.5:
            out.append({"x": gx, "lo": round(float(height - rows.max()), 3),
                        "hi": round(float(height - rows.min()), 3)})
    return out


class ColumnRows:
    """A path's rows at whole columns: the row, and whether the path crosses
    the column more than once (a vertical stroke near it)."""

    def __init__(self, path: np.ndarray, width: int):
        path = np.asarray(path, float)
        self.xs = np.arange(width)
        x, y = path[:, 0], path[:, 1]
        order = np.argsort(x, kind="stable")
        self.row = np.interp(self.xs, x[order], y[order], left=np.nan, right=np.nan)
        self.multi = np.zeros(width, bool)
        back = np.diff(x) <= 0.0
        for i in np.nonzero(back)[0]:
            lo, hi = sorted((x[i], x[i + 1]))
            self.multi[max(0, int(np.floor(lo)) - 1):int(np.ceil(hi)) + 2] = True


def rows_at(path: np.ndarray, x: float) -> list[float]:
    """The rows where the path crosses column x."""
    rows = []
    for i in range(len(path) - 1):
        (x0, y0), (x1, y1) = path[i], path[i + 1]
        if min(x0, x1) <= x <= max(x0, x1):
            if x0 == x1:
                rows += [y0, y1]
            else:
                rows.append(y0 + (y1 - y0) * (x - x0) / (x1 - x0))
    return rows


def simplify(path: np.ndarray, tolerance: float = 0.05) -> np.ndarray:
    """Douglas-Peucker: the path's points that keep it within `tolerance`."""
    path = np.asarray(path, float)
    if len(path) < 3:
        return path
    keep = np.zeros(len(path), bool)
    keep[0] = keep[-1] = True
    stack = [(0, len(path) - 1)]
    while stack:
        i, j = stack.pop()
        if j <= i + 1:
            continue
        p, q = path[i], path[j]
        d = q - p
        n = np.hypot(*d)
        seg = path[i + 1:j] - p
        if n == 0:
            dist = np.hypot(seg[:, 0], seg[:, 1])
        else:
            dist = np.abs(seg[:, 0] * d[1] - seg[:, 1] * d[0]) / n
        k = int(np.argmax(dist))
        if dist[k] > tolerance:
            keep[i + 1 + k] = True
            stack += [(i, i + 1 + k), (i + 1 + k, j)]
    return path[keep]


def inside_any(x, row, boxes, margin=0.0):
    for left, top, right, bottom in boxes:
        if left - margin <= x <= right + margin and top - margin <= row <= bottom + margin:
            return True
    return False


def rgb_of(color: str) -> np.ndarray:
    color = color.lstrip("#")
    return np.array([int(color[i:i + 2], 16) for i in (0, 2, 4)], float)


def start_candidates(picture: np.ndarray, curves: list[dict], paths: list[np.ndarray],
                     legend_boxes, box, rng: np.random.Generator, count: int = 12) -> list[list]:
    """Points a user would right-click on each curve: columns where the
    curve's own ink shows at its path, away from every other curve, legend
    and the plot's frame. Returns, per curve, up to `count` [x, row]."""
    height, width = picture.shape[:2]
    left, top, right, bottom = box
    inner = picture[max(int(top) + 2, 0):int(bottom) - 1, max(int(left) + 2, 0):int(right) - 1]
    background = np.median(inner.reshape(-1, 3), axis=0)
    columns = [ColumnRows(p, width) for p in paths]
    out = []
    for i, curve in enumerate(curves):
        colour = rgb_of(curve["color"])
        contrast = np.linalg.norm(colour - background)
        half = max(curve["width_px"], 1.0) / 2
        mine = columns[i]
        found = []
        for x in range(int(np.ceil(left + 4)), int(np.floor(right - 4))):
            row = mine.row[x]
            if np.isnan(row) or mine.multi[x]:
                continue
            if not (top + 4 <= row <= bottom - 4) or inside_any(x, row, legend_boxes, 6):
                continue
            near_other = False
            for j, other in enumerate(columns):
                if j == i:
                    continue
                reach = half + max(curves[j]["width_px"], 1.0) / 2 + 4
                near = other.row[max(0, x - 3):x + 4]
                near_other = near_other or bool(np.any(np.abs(near - row) <= reach)) or bool(
                    np.any(other.multi[max(0, x - 3):x + 4]))
            if near_other:
                continue
            r0, r1 = int(np.floor(row - half)), int(np.ceil(row + half))
            column = picture[max(r0, 0):min(r1, height - 1) + 1, x].astype(float)
            if len(column) == 0:
                continue
            # The pixel furthest on the way from the paper to the curve's
            # colour: a thin anti-aliased line shows as a blend of both.
            way = colour - background
            share = (column - background) @ way / max(contrast * contrast, 1.0)
            off = np.linalg.norm(column - background - np.outer(np.clip(share, 0, 1), way), axis=1)
            k = int(np.argmax(share))
            if share[k] >= 0.35 and off[k] <= 0.3 * contrast + 20:
                found.append([int(x), round(float(row), 2)])
        if len(found) > count:
            pick = np.sort(rng.choice(len(found), size=count, replace=False))
            found = [found[k] for k in pick]
        out.append(found)
    return out
