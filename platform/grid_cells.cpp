/*
 * Stores cell texts in rows of uneven length that grow on demand, and answers reads beyond them
 * with shared empty objects instead of growing. The column and row counts are separate numbers
 * that no read or write of a cell consults, so changing them leaves the stored rows alone. A
 * single optional observer hears of a cell write after the text is in place, and of a count change
 * once before and once after it.
 */
#include "platform/grid_cells.h"

#include <algorithm>

#include "platform/errors.h"

namespace vantrel {

namespace {

const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

const std::vector<std::string>& EmptyRow() {
  static const std::vector<std::string> empty;
  return empty;
}

void CheckIndex(int col, int row) {
  if (row < 0) {
    throw EListIndexError(row);
  }
  if (col < 0) {
    throw EListIndexError(col);
  }
}

}  // namespace

GridCells::GridCells(int colCount, int rowCount)
    : colCount_(std::max(1, colCount)), rowCount_(std::max(1, rowCount)) {}

const std::string& GridCells::Cell(int col, int row) const {
  CheckIndex(col, row);
  // CheckIndex has already refused negative values, so the cast to an unsigned type cannot wrap.
  if (std::size_t(row) >= rows_.size()) {
    return EmptyText();
  }
  const std::vector<std::string>& cells = rows_[std::size_t(row)];
  return std::size_t(col) < cells.size() ? cells[std::size_t(col)] : EmptyText();
}

void GridCells::SetCell(int col, int row, std::string text) {
  CheckIndex(col, row);
  if (std::size_t(row) >= rows_.size()) {
    if (text.empty()) {
      return;  // an unstored cell already reads as empty
    }
    rows_.resize(std::size_t(row) + 1);
  }
  std::vector<std::string>& cells = rows_[std::size_t(row)];
  if (std::size_t(col) >= cells.size()) {
    if (text.empty()) {
      return;
    }
    // Writing column 7 of a row that holds 3 texts grows it to 8, with columns 3 to 6 empty.
    cells.resize(std::size_t(col) + 1);
  }
  cells[std::size_t(col)] = std::move(text);
  if (observer_ != nullptr) {
    observer_->CellChanged(col, row);
  }
}

void GridCells::SetRowCells(int row, std::vector<std::string> texts) {
  CheckIndex(0, row);
  if (texts.empty()) {
    return;
  }
  if (std::size_t(row) >= rows_.size()) {
    rows_.resize(std::size_t(row) + 1);
  }
  std::vector<std::string>& cells = rows_[std::size_t(row)];
  if (cells.size() <= texts.size()) {
    // Nothing stored beyond the new texts: take them whole.
    cells = std::move(texts);
  } else {
    // With 4 stored texts and 2 new ones, columns 0 and 1 are replaced while 2 and 3 stay.
    std::move(texts.begin(), texts.end(), cells.begin());
  }
  if (observer_ != nullptr) {
    observer_->CellChanged(0, row);
  }
}

const std::vector<std::string>& GridCells::StoredRow(int row) const {
  if (row < 0 || std::size_t(row) >= rows_.size()) {
    return EmptyRow();
  }
  return rows_[std::size_t(row)];
}

void GridCells::SetColCount(int count) {
  count = std::max(1, count);
  if (count == colCount_) {
    return;
  }
  const int old = colCount_;
  if (observer_ != nullptr) {
    // Runs while ColCount still returns the old value, so the observer can compare both.
    observer_->ExtentAboutToChange(count, rowCount_);
  }
  colCount_ = count;
  if (observer_ != nullptr) {
    observer_->ExtentChanged(old, rowCount_);
  }
}

void GridCells::SetRowCount(int count) {
  count = std::max(1, count);
  if (count == rowCount_) {
    return;
  }
  const int old = rowCount_;
  if (observer_ != nullptr) {
    observer_->ExtentAboutToChange(colCount_, count);
  }
  rowCount_ = count;
  if (observer_ != nullptr) {
    observer_->ExtentChanged(colCount_, old);
  }
}

}  // namespace vantrel
