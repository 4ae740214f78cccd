// SPDX-License-Identifier: GPL-3.0-or-later
// Every curve of a chart at once: the inks that form a long line across the
// plot, found by the tracer itself from points spread over the picture. What
// the tracer follows from a point and agrees on from several is a curve; a
// straight level line (a grid line, the frame, an axis) and what the tracer
// cannot follow far (text, tick marks, a legend's sample line, an error bar)
// are not. No window.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "commands/curve_legend.h"
#include "commands/curve_tracer.h"

namespace vantrel {

class GridCells;
class TBitmap;

struct CurvePoint {
  int x = 0;
  int y = 0;  // a pixel row, from the top
};

struct FoundCurve {
  std::uint32_t color = 0;  // 0xRRGGBB, the curve's ink
  // Points on the curve, the clearest first (the one the tracer followed
  // furthest); each of them traced to this very curve.
  std::vector<CurvePoint> starts;
  // The heights the finder's traces agreed on, by table column.
  std::map<int, int> heights;
  std::optional<LegendEntry> legend;
  // The report of the line the finder traced from all the starts, whose
  // heights `heights` are; none where they were joined from several lines.
  std::optional<TraceReport> line;
  // Where the curve begins on the left: its first column with a height.
  int LeftColumn() const { return heights.empty() ? 0 : heights.begin()->first; }
  int LeftHeight() const { return heights.empty() ? 0 : heights.begin()->second; }
};

// The curves of `picture` (as its file holds it: no guides, no lines), in
// legend order where a legend names them (the others after them), else top to
// bottom at their left ends. Reports its progress as trace work, and may stop
// between two traces (EAbort) since it changes nothing. The tracer follows
// each curve as `options` say (by default as "Trace curve" does).
std::vector<FoundCurve> FindCurves(const TBitmap& picture,
                                   const TraceOptions& options = kTraceCurveOptions);

// Traces each curve into its own line, from `firstLine` on in the order given:
// from its clearest start, then again from each further start that the line
// does not reach yet (the heights found steer the trace on). Each line must be
// empty; the table grows to hold the last (raising ETableTooLarge before any
// change). One report a line, its columns covering every trace made into it.
// A curve whose line the finder traced so already (`line`) is written as it
// was traced, the same heights the same trace would give, in a table of the
// picture's columns.
std::vector<TraceReport> TraceFoundCurves(const TBitmap& picture,
                                          const std::vector<FoundCurve>& curves, GridCells& cells,
                                          int firstLine,
                                          const TraceOptions& options = kTraceCurveOptions);

}  // namespace vantrel
