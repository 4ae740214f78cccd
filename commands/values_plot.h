// SPDX-License-Identifier: GPL-3.0-or-later
// What the plot window draws: every traced line in chart values, and each
// axis' range and round tick values on its scale. No window.
#pragma once

#include <string>
#include <vector>

#include "commands/chart_points.h"
#include "model/axes.h"

namespace vantrel {

class GridCells;
class PointSets;

struct PlotAxis {
  AxisScale scale = AxisScale::Linear;
  AxisKind kind = AxisKind::Number;
  double low = 0;  // the range shown, a little wider than the points'
  double high = 1;
  std::vector<double> ticks;           // round values inside the range, ascending
  std::vector<std::string> tickTexts;  // each tick's text: a number, or a date on a date axis
};

struct PlotData {
  std::vector<ChartLine> lines;  // rows 1 to RowCount - 1, lines without points included
  std::vector<ChartSet> sets;    // the points layer's sets, drawn as markers
  PlotAxis x;
  PlotAxis y;
  std::size_t PointCount() const;
};

// Raises EAxesError when an axis has no fit; cells that are not numbers are
// left out (the exports report them). The axes' ranges take in the points
// of `points` too, where given. Each line's name and colour, where
// `lineLabels` gives them, for its legend and its stroke.
PlotData BuildPlotData(const GridCells& cells, const Calibration& calibration,
                       const PointSets* points = nullptr, const SetLabels* lineLabels = nullptr);

}  // namespace vantrel
