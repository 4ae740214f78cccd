// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/grid_cells.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/core/errors.h"

namespace vantrel {

namespace {

// Stores the texts of a table's cells and changes them one by one, by row or in blocks. A stored
// row has its texts in one of three places: strings of its own, the packed rows that the grid
// holds, or a shared block made by the builder. Reads find the place through StoredRow, and a
// write to single cells first gives the row its own strings through Loosen. The recorder hears of
// cell and block writes while the old texts are still there, the observer once the new ones are
// in. Only negative indexes are refused; the extent does not limit what is stored.
void CheckIndex(int col, int row) {
  if (row < 0) {
    throw EListIndexError(row);
  }
  if (col < 0) {
    throw EListIndexError(col);
  }
}

}  // namespace

// A count below 1 is taken as 1, as the grid's own extent is, so 0 columns by 5 rows counts as 5
// cells.
void CheckTableCells(std::int64_t colCount, std::int64_t rowCount) {
  std::int64_t cells = 0;
  if (__builtin_mul_overflow(std::max<std::int64_t>(1, colCount),
                             std::max<std::int64_t>(1, rowCount), &cells)) {
    // A product too large for 64 bits becomes the largest value, so it fails the test below
    // instead of wrapping round to a small number.
    cells = std::numeric_limits<std::int64_t>::max();
  }
  if (cells > kMaxTableCells) {
    throw ETableTooLarge(cells, kMaxTableCells);
  }
}

// Compares by what a reader would see: a cell missing at the end of a row equals a stored empty
// one, so a row "5" matches a row "5","". The field counts must still be equal, and cells past
// them are not compared.
bool SameCells(const PackedRows& a, const PackedRows& b) {
  if (a.fieldCount != b.fieldCount || a.RowCount() != b.RowCount()) {
    return false;
  }
  const std::size_t fields = static_cast<std::size_t>(std::max(0, a.fieldCount));
  for (std::size_t r = 0; r < a.RowCount(); ++r) {
    const StoredCells x = a.Cells(r);
    const StoredCells y = b.Cells(r);
    for (std::size_t c = 0; c < fields; ++c) {
      const std::string_view p = c < x.size() ? x[c] : std::string_view();
      const std::string_view q = c < y.size() ? y[c] : std::string_view();
      if (p != q) {
        return false;
      }
    }
  }
  return true;
}

PackedRowsBuilder::PackedRowsBuilder(int fieldCount, std::size_t rows, std::size_t textBytes,
                                     std::size_t cells) {
  rows_.fieldCount = fieldCount;
  rows_.rows.reserve(rows);
  rows_.text.reserve(textBytes);
  rows_.ends.reserve(cells);
}

// Each text is followed by a comma, and its end is kept relative to the row's start. "12" and "7"
// in a fresh row give the text "12,7," with the ends 2 and 4.
void PackedRowsBuilder::AddCell(std::string_view text) {
  const std::size_t at = rows_.text.size();
  rows_.text.resize(at + text.size() + 1);
  if (!text.empty()) {
    std::memcpy(rows_.text.data() + at, text.data(), text.size());
  }
  rows_.text[at + text.size()] = ',';
  // Rows of blocks are far below 4 GB: a table's rows are cut from files
  // and commands' texts of digits.
  rows_.ends.push_back(static_cast<std::uint32_t>(at + text.size() - rowBegin_));
  ++cells_;
}

// Gives the same result as calling AddCell `count` times with one text.
void PackedRowsBuilder::AddRepeated(std::string_view text, std::size_t count) {
  if (count == 0) {
    return;
  }
  const std::size_t at = rows_.text.size();
  const std::size_t cell = text.size() + 1;
  rows_.text.resize(at + cell * count);
  char* out = rows_.text.data() + at;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = ',';
  // Doubling copies: a few memcpy calls for a row of a thousand cells.
  for (std::size_t done = 1; done < count;) {
    const std::size_t copy = std::min(done, count - done);
    std::memcpy(out + done * cell, out, copy * cell);
    done += copy;
  }
  const std::size_t firstEnd = rows_.ends.size();
  rows_.ends.resize(firstEnd + count);
  std::uint32_t* ends = rows_.ends.data() + firstEnd;
  // Ends lie one cell width apart: "0" repeated three times at the start of a row gives 1, 3, 5.
  auto end = static_cast<std::uint32_t>(at + text.size() - rowBegin_);
  for (std::size_t i = 0; i < count; ++i, end += static_cast<std::uint32_t>(cell)) {
    ends[i] = end;
  }
  cells_ += static_cast<std::uint32_t>(count);
}

// Cells belong to no row until this call. After "12" and "7" the first row has begin 0, size 5 and
// two cells, and the next starts at text offset 5 and end index 2. A row without cells is allowed
// and has size 0.
void PackedRowsBuilder::EndRow() {
  PackedRows::Row row;
  row.begin = rowBegin_;
  row.size = rows_.text.size() - rowBegin_;
  row.firstEnd = firstEnd_;
  row.cellCount = cells_;
  rows_.rows.push_back(row);
  rowBegin_ = rows_.text.size();
  firstEnd_ = rows_.ends.size();
  cells_ = 0;
}

// Ends the builder's use: the rows are moved out, while rowBegin_ and firstEnd_ keep their old
// offsets and would not fit a second set.
SharedRows PackedRowsBuilder::Take() {
  return std::make_shared<const PackedRows>(std::move(rows_));
}

GridCells::GridCells(int colCount, int rowCount)
    : colCount_(std::max(1, colCount)), rowCount_(std::max(1, rowCount)) {}

// The view points into the row's storage, so it must not be kept across a write to the grid.
std::string_view GridCells::Cell(int col, int row) const {
  CheckIndex(col, row);
  const StoredCells cells = StoredRow(row);
  return std::size_t(col) < cells.size() ? cells[std::size_t(col)] : std::string_view();
}

// Gives a packed or block row its own strings; a row that has them already is left alone. `row`
// must be below rows_.size().
void GridCells::Loosen(std::size_t row) {
  Row& stored = rows_[row];
  if (!stored.packed && !stored.block) {
    return;
  }
  const StoredCells cells = StoredRow(static_cast<int>(row));
  stored.loose.assign(cells.size(), std::string());
  for (std::size_t c = 0; c < cells.size(); ++c) {
    stored.loose[c] = cells[c];
  }
  // Let go only after the copy: `cells` views the packed text or the block, and this row may be
  // the block's last holder.
  stored.packed = false;
  stored.block.reset();
}

// The reference lasts only until rows_ grows again, as that can move the rows.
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
    // `before` views the stored text, so the recorder must be called ahead of the assignment
    // below.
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

// Writes the columns from 0 on and keeps those past the new texts: three texts into a row of five
// leave cells 3 and 4 as they were. The observer gets one call for the row, with column 0.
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

// Rows that are exactly one whole block come back as that same block, without copying a text.
// Cells at or past `fieldCount` are left out of a copy.
SharedRows GridCells::CopyRows(int firstRow, std::size_t count, int fieldCount) const {
  CheckIndex(0, firstRow);
  // The rows back as one whole block: what an undo of that block meets.
  const auto first = std::size_t(firstRow);
  if (first < rows_.size() && rows_[first].block && rows_[first].blockRow == 0) {
    const SharedRows& block = rows_[first].block;
    bool whole = block->RowCount() == count && block->fieldCount == fieldCount &&
                 first + count <= rows_.size();
    for (std::size_t i = 0; whole && i < count; ++i) {
      whole = rows_[first + i].block == block && rows_[first + i].blockRow == i;
    }
    if (whole) {
      return block;
    }
  }
  // Otherwise a copy of the texts, nothing for an empty row.
  const std::size_t fields = std::size_t(std::max(0, fieldCount));
  PackedRowsBuilder before(fieldCount, count);
  for (std::size_t i = 0; i < count; ++i) {
    const StoredCells cells = StoredRow(static_cast<int>(first + i));
    std::size_t used = std::min(cells.size(), fields);
    // Trailing empty cells are dropped, since a missing cell reads as empty: "5","","7","" is kept
    // as three cells.
    while (used > 0 && cells[used - 1].empty()) {
      --used;
    }
    for (std::size_t c = 0; c < used; ++c) {
      before.AddCell(cells[c]);
    }
    before.EndRow();
  }
  return before.Take();
}

void GridCells::SetRows(int firstRow, const SharedRows& rows) {
  CheckIndex(0, firstRow);
  const std::size_t count = rows->RowCount();
  if (count == 0) {
    return;
  }
  const std::size_t fields = std::size_t(std::max(0, rows->fieldCount));
  if (recorder_ != nullptr) {
    // CopyRows has to run before any row is changed, as it reads the old texts from the rows
    // themselves.
    recorder_->RowsWritten(firstRow, CopyRows(firstRow, count, rows->fieldCount), rows);
  }
  const auto first = std::size_t(firstRow);
  if (rows_.size() < first + count) {
    rows_.resize(first + count);
  }
  for (std::size_t i = 0; i < count; ++i) {
    Row& stored = rows_[first + i];
    const StoredCells old = StoredRow(static_cast<int>(first + i));
    bool keepsMore = false;
    // Only a non-empty text at or past `fields` forces a copy; otherwise the row just points at
    // its line of the block.
    for (std::size_t c = fields; c < old.size() && !keepsMore; ++c) {
      keepsMore = !old[c].empty();
    }
    if (!keepsMore) {
      std::vector<std::string>().swap(stored.loose);
      stored.packed = false;
      stored.block = rows;
      stored.blockRow = static_cast<std::uint32_t>(i);
      continue;
    }
    // Cells past the block stay: the row gets texts of its own.
    Loosen(first + i);
    const StoredCells texts = rows->Cells(i);
    for (std::size_t c = 0; c < fields; ++c) {
      // The index is in range: keepsMore means the old row had more than `fields` cells, and
      // Loosen keeps them all.
      stored.loose[c] = c < texts.size() ? std::string(texts[c]) : std::string();
    }
  }
  if (observer_ != nullptr) {
    for (std::size_t i = 0; i < count; ++i) {
      observer_->CellChanged(0, static_cast<int>(first + i));
    }
  }
}

// The block is tested first, then the row's own strings. A packed row is read from packed_ at its
// own row number, so packed rows cannot be shifted without being loosened.
StoredCells GridCells::StoredRow(int row) const {
  if (row < 0 || std::size_t(row) >= rows_.size()) {
    return {};
  }
  const Row& stored = rows_[std::size_t(row)];
  if (stored.block) {
    return stored.block->Cells(stored.blockRow);
  }
  if (!stored.packed) {
    return StoredCells(&stored.loose);
  }
  return packed_.Cells(std::size_t(row));
}

// Hands out the packed rows that SetPackedRows last retired, emptied, so that they can be filled
// and passed back to it.
PackedRows GridCells::TakeSpareRows() {
  PackedRows rows = std::move(spare_);
  rows.Clear();
  return rows;
}

// Refills the rows from 0 on and leaves later rows their texts. The observer is told of each
// refilled row; the recorder is not called.
void GridCells::SetPackedRows(PackedRows rows) {
  const std::size_t count = rows.RowCount();
  const std::size_t fields = static_cast<std::size_t>(std::max(0, rows.fieldCount));
  // Everything that may fail comes first, so that a failure leaves every row
  // whole. Rows that keep texts from the current packed rows need their own
  // copy before that memory goes: rows not refilled, and rows with cells
  // beyond the fields refilled. Rows of a block are refilled as loose ones.
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    if (rows_[r].block && r < count) {
      // The test for surplus cells further down looks only at the row's own strings, so a block's
      // texts must be there by then.
      Loosen(r);
    }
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
    // New rows with more cells than `fields` are not packed either, because StoredRow would show
    // the surplus; the loop below cuts them off.
    if (!keepsMore && texts.size() <= fields) {
      // Only noted for now: until packed_ is replaced, a row marked as packed would read the old
      // texts.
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

// Counts below 1 become 1, and an unchanged extent tells nobody. Stored rows are not cut here, so
// texts outside a smaller extent are still there when it grows again.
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
    // The observer is called on both sides of the change: here with the new counts while the old
    // ones still hold, afterwards with the old counts.
    observer_->ExtentAboutToChange(colCount, rowCount);
  }
  colCount_ = colCount;
  rowCount_ = rowCount;
  if (observer_ != nullptr) {
    observer_->ExtentChanged(oldColCount, oldRowCount);
  }
}

}  // namespace vantrel
