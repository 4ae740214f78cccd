# SPDX-License-Identifier: GPL-3.0-or-later
"""A chart as a scanner gives a printed copy back.

`scan(image, rng)` turns a born-digital chart (a PIL image) into a "scanned"
copy: the paper tinted, the sheet turned by up to 1 degree with a slight
perspective, blurred, its ink range squeezed, noise added, and saved as a JPEG
at quality 40 to 90, so that thin lines come out pale and broken as on real
scans. Every random choice comes from the numpy Generator it is given, so a
seed gives the same copy again. It returns the JPEG's bytes and the geometry,
a homography from the original picture's pixel coordinates to the copy's,
with which the truth of the original is carried over.

Pixel coordinates here, as in the corpus' truth files, have (0, 0) at the
centre of the top-left pixel, x to the right and y (the row) down.

Used by the chart corpus (scripts/corpus/generate.py) and by any other corpus
that wants the same scans: `python3 scanned.py --selftest` checks that the
geometry maps a dot where the copy shows it.
"""

from __future__ import annotations

import argparse
import io
import math
from dataclasses import dataclass, field

import numpy as np
from PIL import Image, ImageFilter


@dataclass
class Scan:
    jpeg: bytes  # the copy as its file holds it
    image: Image.Image  # the copy decoded, RGB
    homography: np.ndarray  # 3x3, original pixel coordinates -> the copy's
    params: dict = field(default_factory=dict)  # what was drawn, for the truth file

    def map_points(self, xy: np.ndarray) -> np.ndarray:
        """Original pixel coordinates (N x 2) to the copy's."""
        return apply_homography(self.homography, xy)


def apply_homography(h: np.ndarray, xy: np.ndarray) -> np.ndarray:
    xy = np.asarray(xy, dtype=float).reshape(-1, 2)
    ones = np.ones((xy.shape[0], 1))
    p = np.hstack([xy, ones]) @ h.T
    return p[:, :2] / p[:, 2:3]


def _homography_from_points(src: np.ndarray, dst: np.ndarray) -> np.ndarray:
    """The homography taking four points src to dst."""
    rows = []
    rhs = []
    for (x, y), (u, v) in zip(src, dst):
        rows.append([x, y, 1, 0, 0, 0, -u * x, -u * y])
        rhs.append(u)
        rows.append([0, 0, 0, x, y, 1, -v * x, -v * y])
        rhs.append(v)
    a = np.linalg.solve(np.array(rows, float), np.array(rhs, float))
    return np.append(a, 1.0).reshape(3, 3)


def scan_geometry(width: int, height: int, rng: np.random.Generator,
                  max_degrees: float = 1.0, perspective: float = 0.004) -> tuple[np.ndarray, dict]:
    """A turn of up to `max_degrees` about the centre and each corner moved
    by up to `perspective` of the picture's size, as a homography in pixel
    coordinates (centres at whole numbers)."""
    angle = rng.uniform(-max_degrees, max_degrees)
    cx, cy = (width - 1) / 2, (height - 1) / 2
    corners = np.array([[-0.5, -0.5], [width - 0.5, -0.5], [width - 0.5, height - 0.5],
                        [-0.5, height - 0.5]])
    a = math.radians(angle)
    rot = np.array([[math.cos(a), -math.sin(a)], [math.sin(a), math.cos(a)]])
    moved = (corners - [cx, cy]) @ rot.T + [cx, cy]
    moved += rng.uniform(-perspective, perspective, size=(4, 2)) * [width, height]
    h = _homography_from_points(corners, moved)
    return h, {"angle_degrees": round(angle, 4)}


def scan(image: Image.Image, rng: np.random.Generator, *, quality: int | None = None,
         max_degrees: float = 1.0) -> Scan:
    """The scanned copy of `image`, every choice drawn from `rng`."""
    src = np.asarray(image.convert("RGB"), dtype=np.float32)
    height, width = src.shape[:2]

    # Paper: a yellowish or greyish tint that the ink darkens.
    tint = np.array([rng.uniform(236, 252), rng.uniform(228, 248), rng.uniform(200, 235)],
                    np.float32)
    tinted = src * (tint / 255.0)

    h, params = scan_geometry(width, height, rng, max_degrees)
    # PIL maps each output pixel back into the input with the inverse, in
    # coordinates whose pixel centres lie at halves.
    to_edges = np.array([[1, 0, 0.5], [0, 1, 0.5], [0, 0, 1]])
    h_edges = to_edges @ h @ np.linalg.inv(to_edges)
    inv = np.linalg.inv(h_edges)
    inv = inv / inv[2, 2]
    paper = tuple(int(round(c)) for c in tint)
    turned = Image.fromarray(np.clip(tinted, 0, 255).astype(np.uint8)).transform(
        (width, height), Image.PERSPECTIVE, tuple(inv.flatten()[:8]), Image.BICUBIC,
        fillcolor=paper)

    blur = rng.uniform(0.5, 1.2)
    blurred = np.asarray(turned.filter(ImageFilter.GaussianBlur(blur)), dtype=np.float32)
    # The scanner's range: ink never quite black, paper a little darker.
    contrast = rng.uniform(0.72, 0.95)
    lift = rng.uniform(-6, 4)
    squeezed = 255 - (255 - blurred) * contrast + lift
    noise = rng.uniform(2, 7)
    noisy = squeezed + rng.normal(0, noise, size=squeezed.shape).astype(np.float32)
    out = Image.fromarray(np.clip(noisy, 0, 255).round().astype(np.uint8))

    if quality is None:
        quality = int(rng.integers(40, 91))
    buffer = io.BytesIO()
    out.save(buffer, "JPEG", quality=quality)
    data = buffer.getvalue()
    decoded = Image.open(io.BytesIO(data)).convert("RGB")
    params.update({
        "tint": [round(float(c), 1) for c in tint],
        "blur_px": round(blur, 3),
        "contrast": round(contrast, 3),
        "noise": round(noise, 2),
        "jpeg_quality": quality,
    })
    return Scan(data, decoded, h, params)


def _selftest() -> None:
    rng = np.random.default_rng(7)
    width, height = 300, 200
    img = np.full((height, width, 3), 255, np.uint8)
    dots = [(30, 20), (270, 25), (150, 100), (40, 180), (260, 170)]
    for x, y in dots:
        img[y - 1:y + 2, x - 1:x + 2] = 0
    s = scan(Image.fromarray(img), rng, quality=95)
    got = 255 - np.asarray(s.image.convert("L"), dtype=float)
    worst = 0.0
    for (x, y), (u, v) in zip(dots, s.map_points(np.array(dots, float))):
        x0, y0 = int(round(u)) - 4, int(round(v)) - 4
        win = got[y0:y0 + 9, x0:x0 + 9]
        win = np.clip(win - np.median(got), 0, None)
        ys, xs = np.mgrid[y0:y0 + 9, x0:x0 + 9]
        cu, cv = (win * xs).sum() / win.sum(), (win * ys).sum() / win.sum()
        worst = max(worst, math.hypot(cu - u, cv - v))
    print(f"worst dot off its mapped place: {worst:.3f} px")
    assert worst < 0.25, worst


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--selftest", action="store_true")
    parser.add_argument("picture", nargs="?")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out")
    args = parser.parse_args()
    if args.selftest:
        _selftest()
    elif args.picture and args.out:
        result = scan(Image.open(args.picture), np.random.default_rng(args.seed))
        with open(args.out, "wb") as f:
            f.write(result.jpeg)
        print(result.params)
    else:
        parser.print_help()
