// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/table_edits.h"

#include <algorithm>

#include "model/conventions.h"
#include "platform/core/errors.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "platform/core/progress.h"

namespace vantrel {

void InterpolateSegment(GridCells& cells, CellRef begin, CellRef end) {
  const std::int64_t b = CellToInt(cells.Cell(begin.col, begin.row), begin.col, begin.row);
  const std::int64_t e = CellToInt(cells.Cell(end.col, end.row), end.col, end.row);
  const double slope = DivideToDouble(e - b, std::int64_t{end.col} - begin.col);
  for (int c = begin.col + 1; c <= end.col - 1; ++c) {
    cells.SetCell(c, end.row, IntToStr(ExtendedLinearRounded(c - begin.col, slope, b)));
  }
}

void FillReferenceLines(GridCells& cells, int pictureHeight, std::int32_t step) {
  if (step == 0) {
    throw EDivByZero();
  }
  const std::int64_t n = pictureHeight / step;
  CheckTableCells(cells.ColCount(), n + 2);
  cells.SetRowCount(static_cast<int>(n + 2));
  // One block of rows, each its label and one height repeated: the table and
  // its history share it, and the rows that were empty cost nothing more.
  // Column 1 is written also when the table has one column.
  // A step beyond minus the height leaves n + 1 at or below 0: no line.
  const auto lines = static_cast<std::size_t>(std::max<std::int64_t>(0, n + 1));
  const int fields = std::max(cells.ColCount(), 2);
  const auto heights = static_cast<std::size_t>(fields - 1);
  std::size_t textBytes = 0;
  for (std::int64_t r = 1; r <= n + 1; ++r) {
    textBytes += IntToStr(r).size() + 1 + (IntToStr((r - 1) * step + 1).size() + 1) * heights;
  }
  PackedRowsBuilder block(fields, lines, textBytes, lines * std::size_t(fields));
  for (std::int64_t r = 1; r <= n + 1; ++r) {
    ReportProgress(Work::kReferenceLines, std::uint64_t(r), lines);
    block.AddCell(IntToStr(r));
    block.AddRepeated(IntToStr((r - 1) * step + 1), heights);
    block.EndRow();
  }
  cells.SetRows(1, block.Take());
}

void CheckHorizontalMirrorFits(const GridCells& cells) {
  CheckTableCells(2 * std::int64_t{cells.ColCount()} - 1, cells.RowCount());
}

void CheckVerticalMirrorFits(const GridCells& cells) {
  CheckTableCells(cells.ColCount(), 2 * std::int64_t{cells.RowCount()} - 1);
}

// The mirrors write whole rows as one block each, which the table and the
// history share: a mirror of a large table holds its texts once more, packed,
// instead of two texts per cell.
void MirrorHorizontally(GridCells& cells) {
  CheckHorizontalMirrorFits(cells);
  const int oldCols = cells.ColCount();
  const int newCols = 2 * oldCols - 1;
  const int rowCount = cells.RowCount();
  cells.SetColCount(newCols);
  const auto width = std::size_t(std::max(newCols, oldCols + 1));
  PackedRowsBuilder block(newCols, std::size_t(rowCount));
  std::vector<std::string> row(width);
  for (int r = 0; r <= rowCount - 1; ++r) {
    ReportProgress(Work::kMirror, std::uint64_t(r), std::uint64_t(rowCount));
    for (std::size_t c = 0; c < width; ++c) {
      row[c] = cells.Cell(int(c), r);
    }
    if (r == 0) {
      for (int c = 1; c <= 2 * oldCols - 2; ++c) {
        row[std::size_t(c)] = IntToStr(ColumnX(c));
      }
    } else {
      // Old columns 1..C move to C-1..2C-2; walking down never reads a
      // column that was already overwritten.
      for (int j = 2 * oldCols - 2; j >= oldCols - 1; --j) {
        row[std::size_t(j)] = row[std::size_t(j - oldCols + 2)];
      }
      for (int j = oldCols - 2; j >= 1; --j) {
        row[std::size_t(j)] = row[std::size_t(2 * oldCols - 2 - j)];
      }
    }
    for (int c = 0; c < newCols; ++c) {
      block.AddCell(row[std::size_t(c)]);
    }
    block.EndRow();
  }
  cells.SetRows(0, block.Take());
}

void MirrorVertically(GridCells& cells, int pictureHeight) {
  CheckVerticalMirrorFits(cells);
  const int oldRows = cells.RowCount();
  const int colCount = cells.ColCount();
  // Convert everything before changing anything, so a bad cell leaves the
  // table whole.
  for (int r = 1; r <= oldRows - 1; ++r) {
    for (int c = 1; c <= colCount - 1; ++c) {
      const std::string_view text = cells.Cell(c, r);
      if (!text.empty()) {
        CellToInt(text, c, r);
      }
    }
  }
  cells.SetRowCount(2 * oldRows - 1);
  // Rows 1..R-1 raised by the picture height, rows R..2R-2 reflected below
  // them; a cell whose source is empty keeps what it holds.
  PackedRowsBuilder block(colCount, std::size_t(2 * oldRows - 2));
  for (int r = 1; r <= 2 * oldRows - 2; ++r) {
    ReportProgress(Work::kMirror, std::uint64_t(r), std::uint64_t(2 * oldRows - 2));
    const bool reflected = r >= oldRows;
    const int source = reflected ? r - oldRows + 1 : r;
    block.AddCell(IntToStr(r));
    for (int c = 1; c <= colCount - 1; ++c) {
      const std::string_view text = cells.Cell(c, source);
      if (text.empty()) {
        block.AddCell(cells.Cell(c, r));
        continue;
      }
      const std::int64_t a = CellToInt(text, c, source);
      block.AddCell(IntToStr(reflected ? pictureHeight - a : pictureHeight + a));
    }
    block.EndRow();
  }
  cells.SetRows(1, block.Take());
}

void GrowToHoldRow(GridCells& cells, int row) {
  const int oldRows = cells.RowCount();
  if (row < oldRows) {
    return;
  }
  CheckTableCells(cells.ColCount(), std::int64_t{row} + 1);
  cells.SetRowCount(row + 1);
  for (int r = oldRows; r <= row; ++r) {
    cells.SetCell(0, r, IntToStr(r));
  }
}

void HeadColumns(GridCells& cells, int width) {
  const int columns = ColumnCountForWidth(width);
  cells.SetColCount(columns);
  for (int k = 1; k <= columns - 1; ++k) {
    cells.SetCell(k, 0, IntToStr(ColumnX(k)));
  }
}

MirrorBackup::MirrorBackup(const GridCells& cells, int firstRow, int rowCount, int fieldCount)
    : colCount_(cells.ColCount()),
      rowCount_(cells.RowCount()),
      firstRow_(firstRow),
      rows_(cells.CopyRows(firstRow, std::size_t(std::max(0, rowCount)), fieldCount)) {}

MirrorBackup MirrorBackup::BeforeHorizontal(const GridCells& cells) {
  // Every row's columns up to 2C - 2: the header, the lines and, with a
  // single column, the labels.
  return MirrorBackup(cells, 0, cells.RowCount(), 2 * cells.ColCount() - 1);
}

MirrorBackup MirrorBackup::BeforeVertical(const GridCells& cells) {
  // The labels and every other column of rows 1 to 2R - 2.
  return MirrorBackup(cells, 1, 2 * cells.RowCount() - 2, cells.ColCount());
}

void MirrorBackup::Restore(GridCells& cells) const {
  cells.SetRows(firstRow_, rows_);
  cells.SetColCount(colCount_);
  cells.SetRowCount(rowCount_);
}

}  // namespace vantrel
