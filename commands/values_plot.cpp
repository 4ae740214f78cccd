// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/values_plot.h"

#include <algorithm>
#include <cmath>

#include "model/round_values.h"

namespace vantrel {

namespace {

// A twentieth of the span on each side (in log10 on a logarithmic axis), or
// a unit (a decade) around a single value.
void FitRange(PlotAxis& axis, const AxisFit& fit, double low, double high) {
  const bool log = axis.scale == AxisScale::Logarithmic;
  // With no points the bounds arrive as low = +infinity and high = -infinity, so this test fails
  // and a placeholder range is used: 0 to 1, or the decade 1 to 10, whose low end has a logarithm.
  if (!(low <= high)) {
    low = log ? 1 : 0;
    high = log ? 10 : 1;
  }
  double a = log ? std::log10(low) : low;
  double b = log ? std::log10(high) : high;
  // Linear 0 to 100 gets a margin of 5 and shows -5 to 105; logarithmic 10 to 1000 becomes 1 to 3
  // in exponents, then 0.9 to 3.1.
  const double margin = a < b ? (b - a) / 20 : 0.5;
  a -= margin;
  b += margin;
  axis.low = log ? std::pow(10.0, a) : a;
  axis.high = log ? std::pow(10.0, b) : b;
  axis.ticks = RoundValuesOf(fit, axis.low, axis.high);
  // Each text is made from the whole tick list, so the list must be complete first; texts and
  // ticks share indexes.
  for (const double tick : axis.ticks) {
    axis.tickTexts.push_back(RoundValueText(fit, tick, axis.ticks));
  }
}

}  // namespace

std::size_t PlotData::PointCount() const {
  std::size_t count = 0;
  for (const ChartLine& line : lines) {
    count += line.points.size();
  }
  for (const ChartSet& set : sets) {
    count += set.points.size();
  }
  return count;
}

PlotData BuildPlotData(const GridCells& cells, const Calibration& calibration,
                       const PointSets* points, const SetLabels* lineLabels) {
  PlotData plot;
  plot.lines = ChartLines(cells, calibration, NonNumberCells::Skip, lineLabels);
  if (points) {
    plot.sets = ChartSets(*points, calibration);
  }
  // FitRange reads the scale, so it must be set before the ranges are fitted.
  plot.x.scale = calibration.Scale(Axis::X);
  plot.y.scale = calibration.Scale(Axis::Y);
  plot.x.kind = calibration.Kind(Axis::X);
  plot.y.kind = calibration.Kind(Axis::Y);
  // Inverted infinities let the first point set both bounds.
  double xLow = HUGE_VAL, xHigh = -HUGE_VAL, yLow = HUGE_VAL, yHigh = -HUGE_VAL;
  auto take = [&](const std::vector<ChartPoint>& points) {
    for (const ChartPoint& p : points) {
      // A NaN coordinate compares false and leaves the bounds as they were.
      xLow = std::min(xLow, p.x);
      xHigh = std::max(xHigh, p.x);
      yLow = std::min(yLow, p.y);
      yHigh = std::max(yHigh, p.y);
    }
  };
  for (const ChartLine& line : plot.lines) {
    take(line.points);
  }
  for (const ChartSet& set : plot.sets) {
    take(set.points);
  }
  FitRange(plot.x, FitOrRaise(calibration, Axis::X), xLow, xHigh);
  FitRange(plot.y, FitOrRaise(calibration, Axis::Y), yLow, yHigh);
  return plot;
}

}  // namespace vantrel
