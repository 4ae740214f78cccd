// SPDX-License-Identifier: GPL-3.0-or-later
// Each traced line's points in the chart's own values, in column order: what
// the plot draws and the stepped export interpolates. No window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/axes.h"
#include "model/set_labels.h"

namespace vantrel {

class GridCells;
class PointSets;

struct ChartPoint {
  double x = 0;
  double y = 0;
  // Follows the line's previous point without an empty cell between them.
  bool joined = false;
};

struct ChartLine {
  std::string label;  // the row's cell 0
  std::string name;   // the line's name, where it has one
  // The line's colour (0xRRGGBB), where one was given.
  std::optional<std::uint32_t> color;
  // The name where there is one, else the label.
  const std::string& Title() const { return name.empty() ? label : name; }
  std::vector<ChartPoint> points;
};

enum class NonNumberCells { Raise, Skip };

// Rows 1 to RowCount - 1, every filled cell of columns 1 to ColCount - 1 at
// its own pixel x and height through both fits (as the long export takes
// them). Raises EAxesError when an axis has no fit; a cell that is not a
// number raises the table's conversion error, or is left out with Skip.
std::vector<ChartLine> ChartLines(const GridCells& cells, const Calibration& calibration,
                                  NonNumberCells nonNumbers = NonNumberCells::Raise,
                                  const SetLabels* lineLabels = nullptr);

// One set of the points layer in chart values, in the points' order.
struct ChartSet {
  int set = 1;
  std::vector<ChartPoint> points;
  std::uint32_t color = 0;  // 0x00RRGGBB, as the window draws the set
  std::string name;         // as given to the set, or empty
};

// Every set that holds a point, each point at its own x and height through
// both fits. Raises EAxesError when an axis has no fit.
std::vector<ChartSet> ChartSets(const PointSets& points, const Calibration& calibration);

// The fit of `axis`, or EAxesError with the reason it has none.
const AxisFit& FitOrRaise(const Calibration& calibration, Axis axis);

}  // namespace vantrel
