#include "platform/core/grid_cells.h"

#include <algorithm>
#include <limits>

#include "platform/core/errors.h"

namespace vantrel {

namespace {

void CheckIndex(int col, int row) {
  if (row < 0) {
    throw EListIndexError(row);
  }
  if (col < 0) {
    throw EListIndexError(col);
  }
}

}  // namespace

void CheckTableCells(std::int64_t colCount, std::int64_t rowCount) {
  std::int64_t cells = 0;
  if (__builtin_mul_overflow(std::max<std::int64_t>(1, colCount),
                             std::max<std::int64_t>(1, rowCount), &cells)) {
    cells = std::numeric_limits<std::int64_t>::max();
  }
  if (cells > kMaxTableCells) {
    throw ETableTooLarge(cells, kMaxTableCells);
  }
}

GridCells::GridCells(int colCount, int rowCount)
    : colCount_(std::max(1, colCount)), rowCount_(std::max(1, rowCount)) {}

std::string_view GridCells::Cell(int col, int row) const {
  CheckIndex(col, row);
  const StoredCells cells = StoredRow(row);
  return std::size_t(col) < cells.size() ? cells[std::size_t(col)] : std::string_view();
}

void GridCells::Loosen(std::size_t row) {
  Row& stored = rows_[row];
  if (!stored.packed) {
    return;
  }
  const StoredCells cells = StoredRow(static_cast<int>(row));
  stored.loose.assign(cells.size(), std::string());
  for (std::size_t c = 0; c < cells.size(); ++c) {
    stored.loose[c] = cells[c];
  }
  stored.packed = false;
}

std::vector<std::string>& GridCells::LooseRow(std::size_t row) {
  if (row >= rows_.size()) {
    rows_.resize(row + 1);
  }
  Loosen(row);
  return rows_[row].loose;
}

void GridCells::SetCell(int col, int row, std::string text) {
  CheckIndex(col, row);
  if (text.empty() && std::size_t(col) >= StoredRow(row).size()) {
    return;  // an unstored cell already reads as empty
  }
  if (recorder_ != nullptr) {
    const std::string_view before = Cell(col, row);
    if (before != text) {
      recorder_->CellWritten(col, row, before, text);
    }
  }
  std::vector<std::string>& cells = LooseRow(std::size_t(row));
  if (std::size_t(col) >= cells.size()) {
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
  if (recorder_ != nullptr) {
    for (std::size_t c = 0; c < texts.size(); ++c) {
      const std::string_view before = Cell(int(c), row);
      if (before != texts[c]) {
        recorder_->CellWritten(int(c), row, before, texts[c]);
      }
    }
  }
  std::vector<std::string>& cells = LooseRow(std::size_t(row));
  if (cells.size() <= texts.size()) {
    // Nothing stored beyond the new texts: take them whole.
    cells = std::move(texts);
  } else {
    std::move(texts.begin(), texts.end(), cells.begin());
  }
  if (observer_ != nullptr) {
    observer_->CellChanged(0, row);
  }
}

StoredCells GridCells::StoredRow(int row) const {
  if (row < 0 || std::size_t(row) >= rows_.size()) {
    return {};
  }
  const Row& stored = rows_[std::size_t(row)];
  if (!stored.packed) {
    return StoredCells(&stored.loose);
  }
  return packed_.Cells(std::size_t(row));
}

PackedRows GridCells::TakeSpareRows() {
  PackedRows rows = std::move(spare_);
  rows.Clear();
  return rows;
}

void GridCells::SetPackedRows(PackedRows rows) {
  const std::size_t count = rows.RowCount();
  const std::size_t fields = static_cast<std::size_t>(std::max(0, rows.fieldCount));
  // Everything that may fail comes first, so that a failure leaves every row
  // whole. Rows that keep texts from the current packed rows need their own
  // copy before that memory goes: rows not refilled, and rows with cells
  // beyond the fields refilled.
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    if (rows_[r].packed && (r >= count || StoredRow(static_cast<int>(r)).size() > fields)) {
      Loosen(r);
    }
  }
  if (rows_.size() < count) {
    rows_.resize(count);
  }
  std::vector<bool> packs(count);
  for (std::size_t r = 0; r < count; ++r) {
    Row& stored = rows_[r];
    const StoredCells texts = rows.Cells(r);
    const bool keepsMore =
        std::any_of(stored.loose.begin() + std::ptrdiff_t(std::min(fields, stored.loose.size())),
                    stored.loose.end(), [](const std::string& t) { return !t.empty(); });
    if (!keepsMore && texts.size() <= fields) {
      packs[r] = true;
      continue;
    }
    // Cells beyond the refilled ones stay: write the new texts one by one.
    stored.packed = false;
    std::vector<std::string>& cells = stored.loose;
    if (cells.size() < fields) {
      cells.resize(fields);
    }
    for (std::size_t c = 0; c < fields; ++c) {
      cells[c] = c < texts.size() ? std::string(texts[c]) : std::string();
    }
  }
  spare_ = std::move(packed_);
  spare_.Clear();
  packed_ = std::move(rows);
  for (std::size_t r = 0; r < count; ++r) {
    if (packs[r]) {
      std::vector<std::string>().swap(rows_[r].loose);
      rows_[r].packed = true;
    }
  }
  if (observer_ != nullptr) {
    for (std::size_t r = 0; r < count; ++r) {
      observer_->CellChanged(0, static_cast<int>(r));
    }
  }
}

void GridCells::SetColCount(int count) {
  SetExtent(count, rowCount_);
}

void GridCells::SetRowCount(int count) {
  SetExtent(colCount_, count);
}

void GridCells::SetExtent(int colCount, int rowCount) {
  colCount = std::max(1, colCount);
  rowCount = std::max(1, rowCount);
  if (colCount == colCount_ && rowCount == rowCount_) {
    return;
  }
  const int oldColCount = colCount_;
  const int oldRowCount = rowCount_;
  if (recorder_ != nullptr) {
    recorder_->ExtentWritten(oldColCount, oldRowCount, colCount, rowCount);
  }
  if (observer_ != nullptr) {
    observer_->ExtentAboutToChange(colCount, rowCount);
  }
  colCount_ = colCount;
  rowCount_ = rowCount;
  if (observer_ != nullptr) {
    observer_->ExtentChanged(oldColCount, oldRowCount);
  }
}

}  // namespace vantrel
