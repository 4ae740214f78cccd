// SPDX-License-Identifier: GPL-3.0-or-later
// The traced table in the chart's own values, through the axes' fits: the
// text of NAME-values.csv (one column per table column) and of
// NAME-values-long.csv (one row per point). The layout of the text is here;
// each value's text comes from fit_texts, each cell's height from
// cell_digits. No window.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "model/axes.h"
#include "model/set_labels.h"

namespace vantrel {

class GridCells;
class PointSets;

enum class ValuesForm {
  Short,  // header: X of each column at mid-height; a row per line: label, Y of each cell
  Long,   // header "line,x,y"; a row per filled cell: label, X, Y
};

// Numbers use "." and the shortest text that reads back as the same double;
// lines end in CR LF. `separator` is ',' for the files, '\t' for the clipboard.
struct ValuesOptions {
  ValuesForm form = ValuesForm::Short;
  char separator = ',';
  int pictureHeight = 0;  // heights count from 1 at the bottom row
  // A line's name, where it has one, stands in its label's place (quoted as
  // a spreadsheet reads it where it holds the separator or a quote).
  const SetLabels* lineNames = nullptr;
  // The points layer: where it holds a point, an empty line and a block
  // "set,x,y" follow the lines, one row per point in chart values. Without
  // points the text is as it always was.
  const PointSets* points = nullptr;
};

// Builds the text piece by piece (a few hundred kilobytes each), so a file
// can be written while it is built. Raises EAxesError when an axis has no fit,
// and the table's conversion error for a cell of rows 1 to RowCount - 1,
// columns 1 to ColCount - 1, that is not a number.
class ValuesText {
 public:
  ValuesText(const GridCells& cells, const Calibration& calibration, const ValuesOptions& options);
  ~ValuesText();
  ValuesText(const ValuesText&) = delete;
  ValuesText& operator=(const ValuesText&) = delete;

  // The next piece; empty once everything was given.
  std::string_view Next();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// The whole text at once.
std::string BuildValuesText(const GridCells& cells, const Calibration& calibration,
                            const ValuesOptions& options);

// Writes the text to `fileName` as the table is saved (atomically, nothing
// written when a cell is not a number).
void SaveValues(const GridCells& cells, const Calibration& calibration,
                const ValuesOptions& options, const std::string& fileName);

// NAME-values.csv or NAME-values-long.csv for the table file NAME.csv.
std::string ValuesFileName(std::string_view dataFileName, ValuesForm form);

}  // namespace vantrel
