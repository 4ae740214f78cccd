// SPDX-License-Identifier: GPL-3.0-or-later
// "Trace all curves" without a window: every curve the finder sees traced
// into consecutive lines, each line given its curve's colour (and its
// legend's words, where they are read). The window's command and the command
// line share it. No window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/curve_finder.h"
#include "model/auto_report.h"
#include "model/axes.h"
#include "model/set_labels.h"

namespace vantrel {

class GridCells;
class TBitmap;
class TextReader;
struct Blob;
struct ChartLightness;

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
// nothing, so a stop before the traces leaves `cells` as they were. With a
// `reader`, each line found in the legend is named by the legend's words.
TracedCurves TraceAllCurves(const TBitmap& picture, GridCells& cells, int firstLine,
                            TextReader* reader = nullptr);

// The words of a legend's entry: the print of its text's box beside the
// sample (`blobs`, the chart's SmallBlobs), from the word nearest the sample
// on, read by the reader; a frame's edge or a marker's rest read at the ends
// cut; empty where no letter or digit is read.
std::string LegendWords(const ChartLightness& chart, const std::vector<Blob>& blobs,
                        const LegendEntry& entry, TextReader& reader);

// Whether any of lines first to last holds a height: what Trace all curves
// would write over.
bool LinesHoldHeights(const GridCells& cells, int first, int last);

// The calibration's worst residual in pixels, over both axes' points.
double WorstResidual(const Calibration& calibration);

}  // namespace vantrel
