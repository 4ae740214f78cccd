# SPDX-License-Identifier: GPL-3.0-or-later
"""Charts drawn by R: base graphics (plot, lines of type "l", "b" and "o",
legend(), grid()) and ggplot2 (its grey theme, the legend at the side),
both on the cairo png device. Where R put everything comes from R itself:
grconvertX/Y for base graphics, the panel's viewport and the built plot's
ranges for ggplot2."""

from __future__ import annotations

import subprocess
import tempfile
from pathlib import Path

import numpy as np
from PIL import Image

from chart_plans import data_of

R_PALETTE = ["#000000", "#DF536B", "#61D04F", "#2297E6", "#28E2E5", "#CD0BBC", "#F5C710",
             "#9E9E9E"]
LTY = {"solid": 1, "dashed": 2, "dotted": 3, "dashdot": 4}
# pch: (open, filled)
PCH = {"circle": (1, 16), "square": (0, 15), "triangle": (2, 17), "diamond": (5, 18),
       "plus": (3, 3), "cross": (4, 4), "star": (8, 8)}
# ggplot2 shapes: (open, filled)
SHAPE = {"circle": (1, 16), "square": (0, 15), "triangle": (2, 17), "diamond": (5, 18),
         "plus": (3, 3), "cross": (4, 4), "star": (8, 8)}
GG_LINETYPE = {"solid": "solid", "dashed": "dashed", "dotted": "dotted", "dashdot": "dotdash"}
BASE_LEGEND = {"best": "topright", "upper right": "topright", "upper left": "topleft",
               "lower left": "bottomleft", "lower right": "bottomright", "right": "right",
               "center left": "left", "center right": "right", "lower center": "bottom",
               "upper center": "top", "center": "center"}


def _vec(values) -> str:
    return "c(" + ",".join(f"{float(v)!r}" for v in values) + ")"


def _run(script: str, tmp: Path) -> dict:
    path = tmp / "chart.R"
    path.write_text(script)
    done = subprocess.run(["Rscript", "--vanilla", str(path)], capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(done.stderr[-2000:])
    out = {}
    for line in (tmp / "out.txt").read_text().splitlines():
        key, *rest = line.split("\t")
        out[key] = rest
    return out


def _floats(values):
    return np.array([float(v) for v in values])


def draw_base(plan: dict):
    width, height = plan["width"], plan["height"]
    rng = np.random.default_rng(plan["seed_note"])
    x0, x1 = plan["xrange"]
    y0, y1 = plan["yrange"]
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        lines = [
            f"png('{tmp}/chart.png', width={width}, height={height}, type='cairo')",
            "out <- file('" + str(tmp) + "/out.txt', 'w')",
            "put <- function(key, v) writeLines(paste(c(key, format(v, digits=15)), collapse='\\t'), out)",
            "putt <- function(key, v) writeLines(paste(c(key, v), collapse='\\t'), out)",
            f"plot(NA, xlim=c({x0!r},{x1!r}), ylim=c({y0!r},{y1!r}), xlab='x', ylab='y', axes=FALSE"
            + (", log='y'" if plan["ylog"] else "") + ")",
            "at1 <- axTicks(1); at2 <- axTicks(2)",
            "lab1 <- format(at1, trim=TRUE); lab2 <- format(at2, trim=TRUE)",
            "axis(1, at=at1, labels=lab1); axis(2, at=at2, labels=lab2); box()",
        ]
        if plan["grid"] != "none":
            lwd = plan["grid_width"] / 0.75
            lines.append(f"grid(col='lightgray', lty='dotted', lwd={lwd:.3f})" if rng.random() < 0.6
                         else f"abline(v=at1, h=at2, col='gray85', lwd={lwd:.3f})")
        colors, ltys, lwds, pchs, types = [], [], [], [], []
        for i, curve in enumerate(plan["curves"]):
            x, y, err = data_of(plan, curve)
            color = R_PALETTE[i % len(R_PALETTE)]
            colors.append(color)
            m = curve["marker"]
            kind = "l"
            pch = "NA"
            if m:
                kind = "b" if m["gap"] else "o"
                pch = str(PCH[m["shape"]][1 if m["filled"] else 0])
            cex = (m["size_px"] / 9.0) if m else 1
            lwd = curve["width_px"] / 0.75
            lines.append(f"x <- {_vec(x)}; y <- {_vec(y)}")
            lines.append(f"lines(x, y, type='{kind}', lty={LTY[curve['dash']]}, lwd={lwd:.3f}, "
                         f"col='{color}', pch={pch}, cex={cex:.3f})")
            if err is not None:
                lines.append(f"arrows(x, y - {_vec(err[0])}, x, y + {_vec(err[1])}, angle=90, "
                             f"code=3, length=0.03, col='{color}', lwd={lwd:.3f})")
            lines.append(f"put('path{i}x', grconvertX(x, 'user', 'device'))")
            lines.append(f"put('path{i}y', grconvertY(y, 'user', 'device'))")
            ltys.append(str(LTY[curve["dash"]]))
            lwds.append(f"{lwd:.3f}")
            pchs.append(pch)
            types.append(kind)
        lines += [
            f"put('box', c(grconvertX(c({x0!r},{x1!r}), 'user', 'device'), "
            f"grconvertY(c({y0!r},{y1!r}), 'user', 'device')))",
            "u <- par('usr')",
            "put('usr', c(grconvertX(u[1:2], 'user', 'device'), grconvertY(if (par('ylog')) 10^u[3:4] else u[3:4], 'user', 'device')))",
            "put('at1', at1); putt('lab1', lab1); put('px1', grconvertX(at1, 'user', 'device'))",
            "put('at2', at2); putt('lab2', lab2); put('px2', grconvertY(at2, 'user', 'device'))",
        ]
        if plan["legend"] is not None:
            labels = ",".join(f"'{c['label']}'" for c in plan["curves"])
            cols = ",".join(f"'{c}'" for c in colors)
            lines.append(
                f"l <- legend('{BASE_LEGEND[plan['legend']]}', legend=c({labels}), col=c({cols}), "
                f"lty=c({','.join(ltys)}), lwd=c({','.join(lwds)}), pch=c({','.join(pchs)}), "
                f"bg='white', inset=0.02)")
            lines.append("r <- l$rect; ly <- if (par('ylog')) 10^c(r$top, r$top - r$h) else c(r$top, r$top - r$h)")
            lines.append("put('legend', c(grconvertX(c(r$left, r$left + r$w), 'user', 'device'), "
                         "grconvertY(ly, 'user', 'device')))")
        lines += ["close(out)", "invisible(dev.off())"]
        out = _run("\n".join(lines) + "\n", tmp)
        image = Image.open(tmp / "chart.png").convert("RGB")
    # The cairo device counts from the top-left corner of the picture.
    off = -0.5
    paths = [np.column_stack([_floats(out[f"path{i}x"]) + off, _floats(out[f"path{i}y"]) + off])
             for i in range(len(plan["curves"]))]
    usr = _floats(out["usr"]) + off
    box = _floats(out["box"]) + off
    plot_box = [round(usr[0], 3), round(usr[3], 3), round(usr[1], 3), round(usr[2], 3)]
    axes = {"x": {"scale": "linear", "data": [x0, x1], "pixel": [round(box[0], 4), round(box[1], 4)]},
            "y": {"scale": "log10" if plan["ylog"] else "linear", "data": [y0, y1],
                  "pixel": [round(box[2], 4), round(box[3], 4)]}}
    ticks = {"x": [{"value": float(v), "pixel": round(float(p) + off, 3), "label": t, "label_box": None}
                   for v, t, p in zip(out["at1"], out["lab1"], out["px1"])],
             "y": [{"value": float(v), "pixel": round(float(p) + off, 3), "label": t, "label_box": None}
                   for v, t, p in zip(out["at2"], out["lab2"], out["px2"])]}
    legends = []
    if "legend" in out:
        lb = _floats(out["legend"]) + off
        legends.append({"box": [round(lb[0], 2), round(lb[2], 2), round(lb[1], 2), round(lb[3], 2)],
                        "framed": True, "opaque": True,
                        "entries": [{"text": c["label"], "color": col.lower()}
                                    for c, col in zip(plan["curves"], colors)]})
    version = subprocess.run(["R", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    return image, {"version": version + " base graphics, png(type='cairo')", "plot_box": plot_box,
                   "axes": axes, "ticks": ticks, "legends": legends,
                   "colors": [c.lower() for c in colors], "paths": paths,
                   "plot_background": "#ffffff"}


def draw_ggplot(plan: dict):
    width, height = plan["width"], plan["height"]
    rng = np.random.default_rng(plan["seed_note"])
    x0, x1 = plan["xrange"]
    y0, y1 = plan["yrange"]
    n = len(plan["curves"])
    position = "right" if rng.random() < 0.75 else str(rng.choice(["bottom", "top", "left"]))
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        labels = [c["label"] for c in plan["curves"]]
        lines = [
            "suppressMessages(library(ggplot2)); library(grid)",
            "out <- file('" + str(tmp) + "/out.txt', 'w')",
            "put <- function(key, v) writeLines(paste(c(key, format(v, digits=15)), collapse='\\t'), out)",
            "putt <- function(key, v) writeLines(paste(c(key, v), collapse='\\t'), out)",
            f"labs <- c({','.join(repr(l) for l in labels)})",
            f"cols <- scales::hue_pal()({n}); names(cols) <- labs",
            "putt('colors', cols)",
            "p <- ggplot()",
        ]
        types = []
        for i, curve in enumerate(plan["curves"]):
            x, y, err = data_of(plan, curve)
            lines.append(f"d{i} <- data.frame(x={_vec(x)}, y={_vec(y)}, curve=labs[{i + 1}])")
            lw = curve["width_px"] / 2.134
            lines.append(f"p <- p + geom_line(data=d{i}, aes(x, y, colour=curve, linetype=curve), "
                         f"linewidth={lw:.4f})")
            m = curve["marker"]
            if m:
                shape = SHAPE[m["shape"]][1 if m["filled"] else 0]
                size = m["size_px"] / 4.0
                lines.append(f"p <- p + geom_point(data=d{i}, aes(x, y, colour=curve), "
                             f"shape={shape}, size={size:.3f})")
            if err is not None:
                lines.append(f"d{i}$lo <- d{i}$y - {_vec(err[0])}; d{i}$hi <- d{i}$y + {_vec(err[1])}")
                lines.append(f"p <- p + geom_errorbar(data=d{i}, aes(x, ymin=lo, ymax=hi, colour=curve), "
                             f"width={(x1 - x0) * 0.01!r}, linewidth={lw:.4f})")
            types.append(GG_LINETYPE[curve["dash"]])
        lines += [
            f"lt <- c({','.join(repr(t) for t in types)}); names(lt) <- labs",
            "p <- p + scale_colour_manual(values=cols, breaks=labs, name=NULL) + "
            "scale_linetype_manual(values=lt, breaks=labs, name=NULL)",
            f"p <- p + scale_x_continuous(limits=c({x0!r},{x1!r}))",
            (f"p <- p + scale_y_log10(limits=c({y0!r},{y1!r}))" if plan["ylog"]
             else f"p <- p + scale_y_continuous(limits=c({y0!r},{y1!r}))"),
            f"p <- p + theme(legend.position='{position}')",
        ]
        if plan["legend"] is None:
            lines.append("p <- p + theme(legend.position='none')")
        if plan["grid"] == "none" and rng.random() < 0.5:
            lines.append("p <- p + theme(panel.grid.minor=element_blank())")
        lines += [
            f"png('{tmp}/chart.png', width={width}, height={height}, type='cairo')",
            "print(p)", "grid.force()",
            "vps <- grid.ls(viewports=TRUE, grobs=FALSE, print=FALSE)$name",
            "panel <- vps[grepl('^panel', vps)][1]",
            "seekViewport(panel)",
            "a <- deviceLoc(unit(0,'npc'), unit(0,'npc')); b <- deviceLoc(unit(1,'npc'), unit(1,'npc'))",
            "put('panel', c(convertX(a$x,'in',TRUE), convertY(a$y,'in',TRUE), convertX(b$x,'in',TRUE), convertY(b$y,'in',TRUE)))",
            "put('dpi', 72)",
            "bp <- ggplot_build(p)$layout$panel_params[[1]]",
            "put('xr', bp$x.range); put('yr', bp$y.range)",
            "xb <- bp$x$get_breaks(); yb <- bp$y$get_breaks()",
            "put('xb', xb); putt('xl', bp$x$get_labels()); put('yb', yb); putt('yl', bp$y$get_labels())",
            "gb <- vps[grepl('^guides[.]', vps)]",
            "if (length(gb) > 0) {",
            "  seekViewport(gb[1])",
            "  a <- deviceLoc(unit(0,'npc'), unit(0,'npc')); b <- deviceLoc(unit(1,'npc'), unit(1,'npc'))",
            "  put('legend', c(convertX(a$x,'in',TRUE), convertY(a$y,'in',TRUE), convertX(b$x,'in',TRUE), convertY(b$y,'in',TRUE)))",
            "}",
            "close(out)", "invisible(dev.off())",
        ]
        out = _run("\n".join(lines) + "\n", tmp)
        image = Image.open(tmp / "chart.png").convert("RGB")
    dpi = float(out["dpi"][0])
    pa = _floats(out["panel"]) * dpi  # left, bottom, right, top: from the bottom-left corner
    xr, yr = _floats(out["xr"]), _floats(out["yr"])

    def map_x(v):
        return pa[0] + (np.asarray(v) - xr[0]) * (pa[2] - pa[0]) / (xr[1] - xr[0]) - 0.5

    def map_y(v):
        v = np.asarray(v, float)
        f = np.log10(v) if plan["ylog"] else v
        return height - (pa[1] + (f - yr[0]) * (pa[3] - pa[1]) / (yr[1] - yr[0])) - 0.5

    paths = []
    for curve in plan["curves"]:
        x, y, _ = data_of(plan, curve)
        paths.append(np.column_stack([map_x(x), map_y(y)]))
    plot_box = [round(pa[0] - 0.5, 3), round(height - pa[3] - 0.5, 3), round(pa[2] - 0.5, 3),
                round(height - pa[1] - 0.5, 3)]
    axes = {"x": {"scale": "linear", "data": [x0, x1],
                  "pixel": [round(float(map_x(x0)), 4), round(float(map_x(x1)), 4)]},
            "y": {"scale": "log10" if plan["ylog"] else "linear", "data": [y0, y1],
                  "pixel": [round(float(map_y(y0)), 4), round(float(map_y(y1)), 4)]}}

    def tick_list(values, texts, mapper, log):
        out_ = []
        for v, t in zip(values, texts):
            if v in ("NA", "") or t in ("NA",):
                continue
            value = 10 ** float(v) if log else float(v)
            out_.append({"value": value, "pixel": round(float(mapper(value)), 3), "label": t,
                         "label_box": None})
        return out_

    ticks = {"x": tick_list(out["xb"], out["xl"], map_x, False),
             "y": tick_list(out["yb"], out["yl"], map_y, plan["ylog"])}
    colors = [c.lower() for c in out["colors"]]
    legends = []
    if "legend" in out:
        la = _floats(out["legend"]) * dpi
        legends.append({"box": [round(la[0] - 0.5, 2), round(height - la[3] - 0.5, 2),
                                round(la[2] - 0.5, 2), round(height - la[1] - 0.5, 2)],
                        "framed": False, "opaque": True, "outside": True, "position": position,
                        "entries": [{"text": c["label"], "color": col}
                                    for c, col in zip(plan["curves"], colors)]})
    version = subprocess.run(["Rscript", "-e", "cat(as.character(packageVersion('ggplot2')))"],
                             capture_output=True, text=True).stdout.strip()
    return image, {"version": f"ggplot2 {version}, png(type='cairo')", "plot_box": plot_box,
                   "axes": axes, "ticks": ticks, "legends": legends, "colors": colors,
                   "paths": paths, "plot_background": "#ebebeb"}
