#include "commands/table_edits.h"

#include <algorithm>

#include "model/conventions.h"
#include "platform/core/errors.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"

namespace vantrel {

void InterpolateSegment(GridCells& cells, CellRef begin, CellRef end) {
  const std::int64_t b = StrToInt(cells.Cell(begin.col, begin.row));
  const std::int64_t e = StrToInt(cells.Cell(end.col, end.row));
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
  for (std::int64_t r = 1; r <= n + 1; ++r) {
    const int row = static_cast<int>(r);
    cells.SetCell(0, row, IntToStr(r));
    cells.SetCell(1, row, IntToStr((r - 1) * step + 1));
    const int colCount = cells.ColCount();
    for (int c = 2; c <= colCount - 1; ++c) {
      cells.SetCell(c, row, std::string(cells.Cell(c - 1, row)));
    }
  }
}

void CheckHorizontalMirrorFits(const GridCells& cells) {
  CheckTableCells(2 * std::int64_t{cells.ColCount()} - 1, cells.RowCount());
}

void CheckVerticalMirrorFits(const GridCells& cells) {
  CheckTableCells(cells.ColCount(), 2 * std::int64_t{cells.RowCount()} - 1);
}

void MirrorHorizontally(GridCells& cells) {
  CheckHorizontalMirrorFits(cells);
  const int oldCols = cells.ColCount();
  cells.SetColCount(2 * oldCols - 1);
  for (int c = 1; c <= 2 * oldCols - 2; ++c) {
    cells.SetCell(c, 0, IntToStr(ColumnX(c)));
  }
  const int rowCount = cells.RowCount();
  for (int r = 1; r <= rowCount - 1; ++r) {
    // Old columns 1..C move to C-1..2C-2; walking down never reads a column
    // that was already overwritten.
    for (int j = 2 * oldCols - 2; j >= oldCols - 1; --j) {
      cells.SetCell(j, r, std::string(cells.Cell(j - oldCols + 2, r)));
    }
    for (int j = oldCols - 2; j >= 1; --j) {
      cells.SetCell(j, r, std::string(cells.Cell(2 * oldCols - 2 - j, r)));
    }
  }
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
        StrToInt(text);
      }
    }
  }
  cells.SetRowCount(2 * oldRows - 1);
  for (int r = 1; r <= 2 * oldRows - 2; ++r) {
    cells.SetCell(0, r, IntToStr(r));
  }
  for (int r = 1; r <= oldRows - 1; ++r) {
    for (int c = 1; c <= colCount - 1; ++c) {
      const std::string_view text = cells.Cell(c, r);
      if (text.empty()) {
        continue;
      }
      const std::int64_t a = StrToInt(text);
      cells.SetCell(c, oldRows + r - 1, IntToStr(pictureHeight - a));
      cells.SetCell(c, r, IntToStr(pictureHeight + a));
    }
  }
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

MirrorBackup::MirrorBackup(const GridCells& cells, int firstCol, int lastCol, int firstRow,
                           int lastRow)
    : colCount_(cells.ColCount()),
      rowCount_(cells.RowCount()),
      firstCol_(firstCol),
      lastCol_(lastCol),
      firstRow_(firstRow),
      lastRow_(lastRow) {
  if (lastCol < firstCol || lastRow < firstRow) {
    return;
  }
  ends_.reserve(std::size_t(lastCol - firstCol + 1) * std::size_t(lastRow - firstRow + 1));
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int c = firstCol; c <= lastCol; ++c) {
      texts_.append(cells.Cell(c, r));
      ends_.push_back(texts_.size());
    }
  }
}

MirrorBackup MirrorBackup::BeforeHorizontal(const GridCells& cells) {
  // The header of columns 1 to 2C - 2 and the lines in the same columns; with
  // a single column the lines' column 0 (the labels) is written instead.
  const int oldCols = cells.ColCount();
  return MirrorBackup(cells, std::min(1, oldCols - 1), 2 * oldCols - 2, 0, cells.RowCount() - 1);
}

MirrorBackup MirrorBackup::BeforeVertical(const GridCells& cells) {
  // The labels and every other column of rows 1 to 2R - 2.
  return MirrorBackup(cells, 0, cells.ColCount() - 1, 1, 2 * cells.RowCount() - 2);
}

void MirrorBackup::Restore(GridCells& cells) const {
  std::size_t i = 0;
  std::size_t begin = 0;
  for (int r = firstRow_; r <= lastRow_; ++r) {
    for (int c = firstCol_; c <= lastCol_; ++c, ++i) {
      const std::string_view text(texts_.data() + begin, ends_[i] - begin);
      begin = ends_[i];
      // Cells the mirror left alone are not written again.
      if (cells.Cell(c, r) != text) {
        cells.SetCell(c, r, std::string(text));
      }
    }
  }
  cells.SetColCount(colCount_);
  cells.SetRowCount(rowCount_);
}

}  // namespace vantrel
