// SPDX-License-Identifier: GPL-3.0-or-later
// Where a label's tick lies, and how far a scan's lines lean: the geometry
// the axes finder ties the labels' values to. No window.
#pragma once

#include <optional>
#include <vector>

#include "commands/chart_marks.h"
#include "model/axes.h"

namespace vantrel {

// The middle of a tick mark, in picture coordinates (x right, rows down, a
// pixel's centre at whole numbers).
struct TickPoint {
  double x = 0;
  double row = 0;
  // The stroke's ink across it on the pixel nearest its middle and on the
  // pixels before and after, each as much lightness as it takes away there
  // (the mean over the pixels along it): a line of 0.8 points at 100 dpi
  // drawn on one pixel gives 0.055, 1 and 0.055.
  double before = 0;
  double centre = 0;
  double after = 0;
};

// The tick beside a label of `axis` whose box is `label`, its print `size`
// pixels high: the stroke across the axis nearest the label's middle, in the
// band between the label and the plot (above an X label, right of a Y label).
// Tick marks outside or inside the axis line and grid lines, dark on light or
// light on a grey panel, all count; the axis line along the band does not.
// Nullopt when no stroke stands out there.
std::optional<TickPoint> TickBeside(const ChartLightness& chart, Axis axis, const PixelBox& label,
                                    int size);

// Each tick of a line of labels moved from where the renderer drew it
// towards where its value lies, as its pixels tell the renderer: Agg
// (matplotlib) snaps a line to the pixel at or after its place, others round
// to the nearest pixel or draw where the value is. `gridLines`: they are the
// grid lines, not tick marks. Per tick, whether it was drawn on a whole
// pixel, where it may lie half a pixel from its value after the move.
std::vector<bool> TowardsValues(std::vector<std::optional<TickPoint>>& ticks, Axis axis,
                                bool gridLines);

// The grid line beside a label, in the same band as TickBeside's: a straight
// line of one shade across it, the nearest the label's middle, however faint
// (white on a grey panel). Nullopt when none crosses the band.
std::optional<TickPoint> GridLineBeside(const ChartLightness& chart, Axis axis,
                                        const PixelBox& label, int size);

// How the chart's long straight lines across `axis` lean, as a found axis'
// lines of one value do (AxisLean): for X, the nearly upright ones (frame, Y
// axis, grid), for Y the nearly level ones, with the fan of a slight
// perspective where such lines lie far apart. Zero on a picture drawn
// straight; nullopt when it has no such lines. `fanned`, where given, tells
// whether the lines lay far enough apart to measure the fan.
std::optional<AxisLean> LeanOfLines(const ChartLightness& chart, Axis axis, bool* fanned = nullptr);

// The lean of a line of ticks, rows per x along X's ticks, x per row along
// Y's: the median of the slopes between pairs far enough apart (a tick
// moved by a curve over it does not tilt the line); nullopt for fewer than
// three or a short line.
std::optional<double> TickLineSlope(Axis axis, const std::vector<TickPoint>& ticks, int extent);

}  // namespace vantrel
