// What the plot window draws: every traced line in chart values, and each
// axis' range and round tick values on its scale. No window.
#pragma once

#include <vector>

#include "commands/chart_points.h"
#include "model/axes.h"

namespace vantrel {

class GridCells;

struct PlotAxis {
  AxisScale scale = AxisScale::Linear;
  double low = 0;  // the range shown, a little wider than the points'
  double high = 1;
  std::vector<double> ticks;  // round values inside the range, ascending
};

struct PlotData {
  std::vector<ChartLine> lines;  // rows 1 to RowCount - 1, lines without points included
  PlotAxis x;
  PlotAxis y;
  std::size_t PointCount() const;
};

// Raises EAxesError when an axis has no fit; cells that are not numbers are
// left out (the exports report them).
// Each line's name and colour, where `lineLabels` gives them, for its legend
// and its stroke.
PlotData BuildPlotData(const GridCells& cells, const Calibration& calibration,
                       const SetLabels* lineLabels = nullptr);

}  // namespace vantrel
