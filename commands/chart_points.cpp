// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/chart_points.h"

#include <algorithm>

#include "commands/cell_digits.h"
#include "model/conventions.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "platform/core/point_sets.h"

namespace vantrel {

// Converts pixel positions to chart values through the fits of both axes, once for the table's
// rows and once for the points layer. Both conversions fetch their two fits here before reading
// any cell or point, so an axis without a fit raises before any result is built.
const AxisFit& FitOrRaise(const Calibration& calibration, Axis axis) {
  const AxisFit* fit = calibration.Fit(axis);
  if (!fit) {
    throw EAxesError(calibration.Problem(axis));
  }
  return *fit;
}

std::vector<ChartLine> ChartLines(const GridCells& cells, const Calibration& calibration,
                                  NonNumberCells nonNumbers, const SetLabels* lineLabels) {
  const AxisFit& xFit = FitOrRaise(calibration, Axis::X);
  const AxisFit& yFit = FitOrRaise(calibration, Axis::Y);
  std::vector<ChartLine> lines;
  const int rows = cells.RowCount();
  // With no rows, rows - 1 is -1, which would become a huge size once cast.
  lines.reserve(static_cast<std::size_t>(std::max(rows - 1, 0)));
  for (int row = 1; row < rows; ++row) {
    const StoredCells stored = cells.StoredRow(row);
    // Added before the row is known to hold anything, so lines[i] stays table row i + 1 even for
    // an empty row.
    ChartLine& line = lines.emplace_back();
    if (lineLabels != nullptr) {
      line.name = lineLabels->Name(row);
      if (lineLabels->HasColor(row)) {
        line.color = lineLabels->Color(row);
      }
    }
    if (stored.empty()) {
      continue;
    }
    line.label = std::string(stored[0]);
    const std::size_t cols = std::min(static_cast<std::size_t>(cells.ColCount()), stored.size());
    bool joined = false;
    int x = 0;
    // x advances in the loop header, so a skipped cell still takes its width: column 3 is at 2 *
    // kColumnStep.
    for (std::size_t c = 1; c < cols; ++c, x += kColumnStep) {
      const std::string_view cell = stored[c];
      if (cell.empty()) {
        joined = false;
        continue;
      }
      int height = 0;
      if (nonNumbers == NonNumberCells::Raise) {
        height = CellHeight(cell, int(c), row);
      } else if (const std::optional<std::int32_t> value = TryStrToInt(cell)) {
        height = *value;
      } else {
        // Breaks the line as an empty cell does: 5, abc, 7, 8 gives joined false, false, true.
        joined = false;
        continue;
      }
      line.points.push_back({xFit.ValueAt(x, height), yFit.ValueAt(x, height), joined});
      joined = true;
    }
  }
  return lines;
}

std::vector<ChartSet> ChartSets(const PointSets& points, const Calibration& calibration) {
  const AxisFit& xFit = FitOrRaise(calibration, Axis::X);
  const AxisFit& yFit = FitOrRaise(calibration, Axis::Y);
  std::vector<ChartSet> sets;
  for (const PixelPoint& point : points.Points()) {
    // Only the last set is compared, so a set's points must be adjacent: sets 1, 1, 2 give two
    // entries.
    if (sets.empty() || sets.back().set != point.set) {
      sets.push_back({point.set, {}, 0, {}});
    }
    sets.back().points.push_back(
        {xFit.ValueAt(point.X(), point.Height()), yFit.ValueAt(point.X(), point.Height()), false});
  }
  return sets;
}

}  // namespace vantrel
