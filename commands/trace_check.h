// SPDX-License-Identifier: GPL-3.0-or-later
// The check a height must pass before it is written, on evidence the walk did
// not use to find it: the curve's own ink in the guide's pixel column and
// beside it, read afresh, and the line through that ink on each side of the
// guide. A height the ink does not bear out is left unsure, never written.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "commands/trace_runs.h"

namespace vantrel::tracing {

// What the walk took: the curve's row and its run's length at each pixel
// column.
struct WalkedPoint {
  double row = 0;
  int length = 1;
};

class HeightCheck {
 public:
  // With `kinks`, a guide where the curve shows no run of its own may hold
  // a polyline's kink (a marker on its point), and a side's runs are
  // followed across a gap by the slope.
  HeightCheck(ColumnRuns& runs, const std::map<int, WalkedPoint>& path, bool kinks = false);

  // Whether `row` at guide column x is the curve's: its clean run there lies
  // on it, or, where the guide's column shows none (a gap, a marker, a
  // crossing), the curve's clean runs on both sides of the guide, each side's
  // line carried to x, agree with it and with each other.
  bool Confirms(int x, double row);

  // The curve's thickness across its course, from the runs the walk took.
  double Thickness() const { return thickness_; }

 private:
  double SlopeAt(int x) const;
  double Tolerance(double slope) const;
  bool CleanRunAt(int x, double row, double slope, double reach, double* centre);
  // The middles of the curve's clean runs up to a few columns from x on one
  // side, as (column - x, row); how many were found.
  // Whether any pixel of the box (inclusive) is the curve's ink, or another
  // ink.
  bool HasInk(int x0, int x1, int y0, int y1, bool curve);
  // Whether the height lies on a legend's sample line: a short level stroke
  // of the curve's colour that no curve goes on from, beside its text.
  bool OnLegendSample(int x, double row);
  // Whether the height lies on the curve's stroke down a steep column,
  // joined to the curve's runs on both sides.
  bool SteepStroke(int x, double row, double slope);
  int SideRuns(int x, double row, double slope, int dir,
               std::vector<std::pair<double, double>>& points);

  ColumnRuns& runs_;
  const std::map<int, WalkedPoint>& path_;
  bool kinks_;
  double thickness_ = 1;
  std::vector<Run> scratch_;
};

}  // namespace vantrel::tracing
