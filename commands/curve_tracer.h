// SPDX-License-Identifier: GPL-3.0-or-later
// Tracing a whole curve from one point on it: the walk follows the curve's own
// pixels column by column, right and then left from the point, and the height
// at each guide column is where the curve crosses it. A height is taken only
// from pixels joined to the curve found so far, or lying on its course past a
// break; what it cannot tell is left for the user and marked. No window
// needed.
#pragma once

#include <cstdint>
#include <vector>

namespace vantrel {

class GridCells;
class TBitmap;
class TCanvas;

// How the curve is followed.
enum class TraceMethod {
  // The walk, column by column, taking each next run as it meets it.
  Walk,
  // The global path over the pieces of the curve's ink, every way past a
  // break weighed before one is taken, read with the inks around each pixel;
  // the walk reads beside it, and a height the two read apart is unsure.
  Path,
};

struct TraceOptions {
  TraceMethod method = TraceMethod::Walk;
  // Guides in a row where the course of a lost curve crosses open paper,
  // after which that side of the walk ends. Under another ink (a curve on
  // top, a label's letters) the curve is hidden, not gone, and the walk goes
  // on while its course stays in the picture.
  int missesToStop = 8;
};

// How the window's "Trace curve" follows a curve; "Trace all curves" and
// `vantrel --auto` trace the same way.
constexpr TraceOptions kTraceCurveOptions{TraceMethod::Path};

enum class TraceOutcome {
  Filled,   // a height found and written
  Kept,     // the line already had a height here
  Skipped,  // no acceptable run
  Unsure,   // two runs about equally near the prediction
};

struct TracedColumn {
  int col = 0;
  TraceOutcome outcome = TraceOutcome::Skipped;
  // Filled and Kept: the height in the cell. Skipped and Unsure: the height
  // between the nearest traced neighbours, where the mark for the user goes.
  int height = 0;
};

struct TraceReport {
  // The traced span, from the first column with a height to the last, left to
  // right; the columns the walk tried past either end are not part of it.
  std::vector<TracedColumn> columns;
  int filled = 0;
  int skipped = 0;
  int unsure = 0;
};

// The curve's colour at (x, y): of the pixels at most 2 away, the one least
// like the background around them, so that a pointer on an anti-aliased edge
// or beside a thin line still finds the line's own colour.
std::uint32_t CurveColorAt(const TBitmap& picture, int x, int y);

// Traces the curve under (pointerX, pointerY) into row `line` of the table,
// from the pointer's column to the right and then to the left, in the columns
// 1 to ColCount - 1 that lie inside the picture. The line's non-empty cells are
// kept and steer the walk; the table grows to hold the line as a click makes
// it (raising ETableTooLarge before any change). `picture` must be as its file
// has it: guides or lines drawn over it would be taken for curves.
TraceReport TraceCurve(const TBitmap& picture, GridCells& cells, int line, int pointerX,
                       int pointerY, const TraceOptions& options = {});

// The colours of the marks on the columns the trace left for the user.
constexpr std::uint32_t kSkippedMarkColor = 0xFF8000;  // orange
constexpr std::uint32_t kUnsureMarkColor = 0xFF00FF;   // magenta

// Draws a small cross at each skipped or unsure column of the report, at the
// height between its traced neighbours.
void MarkUntracedColumns(TCanvas& canvas, const TraceReport& report, int pictureHeight);

}  // namespace vantrel
