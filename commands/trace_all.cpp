// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/trace_all.h"

#include <algorithm>

#include "commands/table_edits.h"
#include "platform/core/grid_cells.h"

namespace vantrel {

TracedCurves TraceAllCurves(const TBitmap& picture, GridCells& cells, int firstLine) {
  TracedCurves traced;
  traced.curves = FindCurves(picture);
  traced.reports = TraceFoundCurves(picture, traced.curves, cells, firstLine);
  for (std::size_t i = 0; i < traced.reports.size(); ++i) {
    const int line = firstLine + int(i);
    traced.filled += traced.reports[i].filled;
    traced.unsure += traced.reports[i].unsure;
    if (traced.reports[i].unsure > 0) {
      traced.unsureLines.push_back(line);
    }
    traced.labels.SetColor(line, traced.curves[i].color);
  }
  return traced;
}

bool LinesHoldHeights(const GridCells& cells, int first, int last) {
  last = std::min(last, cells.RowCount() - 1);
  for (int row = std::max(first, 1); row <= last; ++row) {
    const StoredCells stored = cells.StoredRow(row);
    const std::size_t cols = std::min<std::size_t>(stored.size(), std::size_t(cells.ColCount()));
    for (std::size_t col = 1; col < cols; ++col) {
      if (!stored[col].empty()) {
        return true;
      }
    }
  }
  return false;
}

double WorstResidual(const Calibration& calibration) {
  double worst = 0;
  for (const Axis axis : {Axis::X, Axis::Y}) {
    if (const AxisFit* fit = calibration.Fit(axis)) {
      for (const AxisPoint& point : calibration.Points(axis)) {
        worst = std::max(worst, fit->Residual(point));
      }
    }
  }
  return worst;
}

}  // namespace vantrel
