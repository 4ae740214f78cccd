// SPDX-License-Identifier: GPL-3.0-or-later
// Edits of the trace table that need no window: segment interpolation,
// reference lines and the two mirrors. Each raises the platform's errors and,
// where noted, changes nothing when it fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/grid_cells.h"

namespace vantrel {

struct CellRef {
  int col = 0;
  int row = 0;
};

// Fills the cells strictly between `begin` and `end` on end's row with the
// straight line through the two marks' heights (slope as a double, each value
// evaluated in extended precision and rounded half-to-even). Raises the
// conversion error for a mark that is not a number, and the floating-point
// division errors when both marks share a column; nothing is filled then.
void InterpolateSegment(GridCells& cells, CellRef begin, CellRef end);

// Replaces the table by n + 1 horizontal lines, n = pictureHeight div step, at
// heights 1, step + 1, ..., each across every column; RowCount becomes n + 2.
// A zero step raises the integer division error, and n + 2 rows of ColCount
// cells beyond the cell limit raise ETableTooLarge; nothing is changed then.
void FillReferenceLines(GridCells& cells, int pictureHeight, std::int32_t step);

// Raise ETableTooLarge, changing nothing, when the mirror's table (2C - 1 by R,
// or C by 2R - 1) would exceed the cell limit. The mirror commands call them
// before their first save; the mirrors below check too.
void CheckHorizontalMirrorFits(const GridCells& cells);
void CheckVerticalMirrorFits(const GridCells& cells);

// Left-right mirror about the first column: ColCount C becomes 2C - 1, the
// header is relabelled, and each line's columns are reflected so that the old
// first column becomes the axis at column C - 1.
void MirrorHorizontally(GridCells& cells);

// Top-bottom mirror about the picture's bottom edge: RowCount R becomes 2R - 1,
// rows 1..R-1 are raised by the picture height and rows R..2R-2 hold them
// reflected. Every cell to convert is checked first: a cell that is not a
// number raises the conversion error and leaves the table as it was.
void MirrorVertically(GridCells& cells, int pictureHeight);

// Makes `row` part of the table: when it lies at or past RowCount, RowCount
// becomes row + 1 and each new row r is labelled with the text of r in
// column 0. Rows beyond the cell limit raise ETableTooLarge and change
// nothing; a row inside the table changes nothing either.
void GrowToHoldRow(GridCells& cells, int row);

// The columns of a picture `width` pixels wide (ColumnCountForWidth), each
// headed by its x, as the load sizes the table and the redraw heads it.
void HeadColumns(GridCells& cells, int width);

// What a mirror is about to overwrite, so that the table can be put back
// exactly when the mirrored table cannot be stored: the extent and the texts
// of the rows and columns the mirror writes, outside the old extent too,
// packed as one block. The rest of the table is not copied.
class MirrorBackup {
 public:
  // Taken right before MirrorHorizontally or MirrorVertically on `cells`.
  static MirrorBackup BeforeHorizontal(const GridCells& cells);
  static MirrorBackup BeforeVertical(const GridCells& cells);
  // Every copied cell and the extent back as they were.
  void Restore(GridCells& cells) const;

 private:
  MirrorBackup(const GridCells& cells, int firstRow, int rowCount, int fieldCount);

  int colCount_;
  int rowCount_;
  int firstRow_;
  // The rows' texts in the columns the mirror writes.
  SharedRows rows_;
};

}  // namespace vantrel
