# SPDX-License-Identifier: GPL-3.0-or-later
"""Charts drawn by matplotlib (Agg), in its default, classic, ggplot and
seaborn styles; where everything lies comes from matplotlib's own
transforms after the draw."""

from __future__ import annotations

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402

from chart_plans import data_of  # noqa: E402

STYLES = {"default": "default", "classic": "classic", "ggplot": "ggplot",
          "seaborn": "seaborn-v0_8-darkgrid", "seaborn-white": "seaborn-v0_8-whitegrid"}
DPI = 100
DASH = {"solid": "-", "dashed": "--", "dotted": ":", "dashdot": "-."}
MARKER = {"circle": "o", "square": "s", "triangle": "^", "diamond": "D", "plus": "+",
          "cross": "x", "star": "*"}


def _hex(color) -> str:
    r, g, b = (int(round(c * 255)) for c in matplotlib.colors.to_rgb(color))
    return f"#{r:02x}{g:02x}{b:02x}"


def _finite(box):
    """The box, or None where matplotlib has no extent for it."""
    return box if all(np.isfinite(v) for v in box) else None


def draw(plan: dict):
    width, height = plan["width"], plan["height"]
    with plt.style.context(STYLES[plan["style"]]):
        fig = plt.figure(figsize=(width / DPI, height / DPI), dpi=DPI)
        ax = fig.add_subplot()
        pt = 72.0 / DPI  # points per pixel
        lines = []
        for curve in plan["curves"]:
            x, y, err = data_of(plan, curve)
            m = curve["marker"]
            kw = dict(lw=curve["width_px"] * pt, ls=DASH[curve["dash"]], label=curve["label"],
                      snap=False)
            if m:
                kw.update(marker=MARKER[m["shape"]], ms=m["size_px"] * pt)
                if not m["filled"] and m["shape"] not in ("plus", "cross"):
                    kw.update(mfc="none")
                if m["gap"]:
                    # A white rim around each marker breaks the line there.
                    kw.update(mec="white", mew=2.0 * pt * 1.5)
            if err is not None:
                container = ax.errorbar(x, y, yerr=np.array(err), capsize=3, **kw)
                line = container.lines[0]
            else:
                (line,) = ax.plot(x, y, **kw)
            lines.append(line)
        ax.set_xlim(*plan["xrange"])
        if plan["ylog"]:
            ax.set_yscale("log")
        ax.set_ylim(*plan["yrange"])
        if plan["grid"] != "none":
            ax.grid(True, which="major", lw=plan["grid_width"] * pt)
            if plan["grid"] == "both":
                ax.minorticks_on()
                ax.grid(True, which="minor", lw=plan["grid_width"] * pt * 0.5, alpha=0.5)
        legend = ax.legend(loc=plan["legend"]) if plan["legend"] else None
        fig.canvas.draw()
        rgba = np.asarray(fig.canvas.buffer_rgba())
        image = Image.fromarray(rgba[:, :, :3].copy())

        def to_pic(xy):
            xy = np.asarray(xy, float).reshape(-1, 2)
            return np.column_stack([xy[:, 0] - 0.5, height - xy[:, 1] - 0.5])

        def box_of(bbox):
            return [round(bbox.x0 - 0.5, 2), round(height - bbox.y1 - 0.5, 2),
                    round(bbox.x1 - 0.5, 2), round(height - bbox.y0 - 0.5, 2)]

        plot_box = box_of(ax.get_window_extent())
        paths = [to_pic(ax.transData.transform(line.get_xydata())) for line in lines]
        data_corners = np.array([[plan["xrange"][0], plan["yrange"][0]],
                                 [plan["xrange"][1], plan["yrange"][1]]])
        pc = to_pic(ax.transData.transform(data_corners))
        axes = {
            "x": {"scale": "linear", "data": plan["xrange"], "pixel": [round(pc[0, 0], 4),
                                                                        round(pc[1, 0], 4)]},
            "y": {"scale": "log10" if plan["ylog"] else "linear", "data": plan["yrange"],
                  "pixel": [round(pc[0, 1], 4), round(pc[1, 1], 4)]},
        }
        ticks = {}
        for name, axis in (("x", ax.xaxis), ("y", ax.yaxis)):
            out = []
            lo, hi = sorted(plan["xrange"] if name == "x" else plan["yrange"])
            for tick in axis.get_major_ticks():
                value = tick.get_loc()
                if not (lo - 1e-9 * abs(hi - lo) <= value <= hi + 1e-9 * abs(hi - lo)):
                    continue
                label = tick.label1
                p = to_pic(ax.transData.transform(
                    [[value, plan["yrange"][0]]] if name == "x" else [[plan["xrange"][0], value]]))
                out.append({"value": float(value),
                            "pixel": round(float(p[0, 0] if name == "x" else p[0, 1]), 3),
                            "label": label.get_text(),
                            "label_box": box_of(label.get_window_extent()) if label.get_visible()
                            and label.get_text() else None})
            ticks[name] = out
        legends = []
        if legend is not None:
            entries = []
            handles = getattr(legend, "legend_handles", None) or legend.legendHandles
            for text, handle in zip(legend.get_texts(), handles):
                entries.append({"text": text.get_text(), "color": _hex(handle.get_color()),
                                "text_box": box_of(text.get_window_extent()),
                                "sample_box": _finite(box_of(handle.get_window_extent(
                                    fig.canvas.get_renderer())))})
            legends.append({"box": box_of(legend.get_frame().get_window_extent()),
                            "framed": bool(legend.get_frame_on()),
                            "alpha": legend.get_frame().get_alpha(), "entries": entries})
        colors = [_hex(line.get_color()) for line in lines]
        background = _hex(ax.get_facecolor())
        plt.close(fig)
    return image, {
        "version": f"matplotlib {matplotlib.__version__}",
        "plot_box": plot_box, "axes": axes, "ticks": ticks, "legends": legends,
        "colors": colors, "paths": paths, "plot_background": background,
    }
