// "Trace all curves" without a window: every curve the finder sees traced
// into consecutive lines, each line given its curve's colour (and its
// legend's words, where they are read), and what a run of `vantrel --auto`
// tells about a picture. The window's command and the command line share it.
// No window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/curve_finder.h"
#include "model/axes.h"
#include "model/set_labels.h"

namespace vantrel {

class GridCells;
class TBitmap;

struct TracedCurves {
  std::vector<FoundCurve> curves;    // in the order of their lines
  std::vector<TraceReport> reports;  // one a line
  int filled = 0;
  int unsure = 0;
  std::vector<int> unsureLines;  // lines with unsure guides, ascending
  // Each line's colour (and name, where the legend gives one), by line.
  SetLabels labels;
};

// Finds the curves of `picture` (as its file holds it) and traces them into
// lines `firstLine` on of `cells`, which must be empty there (the table grows
// to hold the last). May stop between traces with EAbort; the finder changes
// nothing, so a stop before the traces leaves `cells` as they were.
TracedCurves TraceAllCurves(const TBitmap& picture, GridCells& cells, int firstLine);

// Whether any of lines first to last holds a height: what Trace all curves
// would write over.
bool LinesHoldHeights(const GridCells& cells, int first, int last);

// The calibration's worst residual in pixels, over both axes' points.
double WorstResidual(const Calibration& calibration);

// Why `vantrel --auto` leaves a picture to a person. The words are ui/texts'
// (AutoLine).
enum class AutoProblem {
  None,
  PictureUnreadable,  // `detail`: why, as the error box would say
  TableHoldsLines,    // its table already holds traced lines: nothing written
  AxesUnreadable,     // its axes file (or --axes-from's) is damaged: `detail`
  NoAxes,             // no NAME.axes and no --axes-from
  AxisNotFitted,      // an axis without a fit: `detail` says why
  NoCurves,           // no curve found: nothing written
  Unsure,             // guides left unsure, on `unsureLines`
  LooseAxes,          // a reference point missed by more than kLooseResidual
  NotWritten,         // a file could not be written: `detail`
};

// A calibration missing a point by more than this many pixels wants a look.
constexpr double kLooseResidual = 1.0;

struct AutoReport {
  std::string picture;  // as given on the command line
  AutoProblem problem = AutoProblem::None;
  std::string detail;
  bool calibrated = false;
  int curves = 0;
  int filled = 0;
  int unsure = 0;
  std::vector<int> unsureLines;
  double worstResidual = 0;
  std::vector<std::string> written;  // the files written, as named beside the picture
};

}  // namespace vantrel
