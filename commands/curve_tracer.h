// Tracing a whole curve from one point on it, column by column: the heights of
// the curve's colour at every guide column, walking right and then left from
// the point, each column's run of curve pixels chosen by where the heights
// found so far say the curve goes. No window needed.
#pragma once

#include <cstdint>
#include <vector>

namespace vantrel {

class GridCells;
class TBitmap;
class TCanvas;

struct TraceOptions {
  // Largest colour distance (Euclidean over 0-255 RGB) of a pixel counted as
  // the curve; 0 takes half the distance between the curve's colour and the
  // background around the start, so an anti-aliased edge counts where it is
  // more curve than background.
  int colorTolerance = 0;
  // Largest distance, in pixels, between a run's centre and the predicted
  // height, per column since the last height found.
  int jumpPerColumn = 12;
  // Columns in a row without a height after which that side of the walk ends.
  int missesToStop = 8;
  // Two runs whose distances from the prediction differ by at most this many
  // pixels are too close to tell apart.
  int ambiguityMargin = 2;
};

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
