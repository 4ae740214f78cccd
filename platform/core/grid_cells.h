// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the trace table: cells addressed by column and row from 0, kept
// byte for byte, readable and writable outside the visible extent. The extent
// (ColCount by RowCount, each at least 1) only decides what is shown, drawn and
// saved; shrinking it never erases a cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/raw_buffer.h"

namespace vantrel {

// Told of every change so a view can follow. Extent changes are announced
// before and after (a Qt model needs both); cell writes only say that some
// cell changed, so a view can coalesce thousands of writes into one update.
class GridObserver {
 public:
  virtual ~GridObserver() = default;
  virtual void ExtentAboutToChange(int newColCount, int newRowCount) = 0;
  virtual void ExtentChanged(int oldColCount, int oldRowCount) = 0;
  virtual void CellChanged(int col, int row) = 0;
};

struct PackedRows;
// Rows written at once and shared, never changed again: the grid's rows point
// into them, and a history keeps the same block to make or take back the
// write, so a command that fills millions of cells holds their texts once.
using SharedRows = std::shared_ptr<const PackedRows>;

// Told of every change that alters the table, with what it held before, so a
// history can take it back: a cell whose text changes (not a write of the
// text it already holds) and an extent that changes. Called before the change
// is made; `before` is valid only during the call. The filling of rows at load
// (SetPackedRows) is not reported: it is where a history starts.
class GridRecorder {
 public:
  virtual ~GridRecorder() = default;
  virtual void CellWritten(int col, int row, std::string_view before, std::string_view after) = 0;
  virtual void ExtentWritten(int oldColCount, int oldRowCount, int newColCount,
                             int newRowCount) = 0;
  // Rows firstRow on, cells 0 to after->fieldCount - 1, go from what `before`
  // holds to what `after` holds (the same row and field counts).
  virtual void RowsWritten(int firstRow, const SharedRows& before, const SharedRows& after) = 0;
};

// The stored texts of one row, cheap to copy. Valid until the grid changes.
class StoredCells {
 public:
  StoredCells() = default;
  explicit StoredCells(const std::vector<std::string>* loose) : loose_(loose) {}
  // Cells of a run of text, each ending ends[c] bytes after `text` and
  // beginning one byte after the end of the cell before (at `text` for c = 0).
  StoredCells(const char* text, const std::uint32_t* ends, std::size_t count)
      : text_(text), ends_(ends), count_(count) {}
  StoredCells(const char* text, const std::uint64_t* wideEnds, std::size_t count)
      : text_(text), wideEnds_(wideEnds), count_(count) {}

  std::size_t size() const { return loose_ != nullptr ? loose_->size() : count_; }
  bool empty() const { return size() == 0; }
  // Cells 0 to n - 1 with the commas between them, when they lie that way in
  // one run of text (n from 1 to size()); empty otherwise.
  std::optional<std::string_view> Joined(std::size_t n) const {
    if (loose_ != nullptr || n == 0 || n > count_) {
      return std::nullopt;
    }
    return std::string_view(text_, End(n - 1));
  }
  // For a row that lies in one run of text with 32-bit cell ends, that text
  // and those ends (cell i ends ends[i] bytes after the text); null
  // otherwise. For loops over many cells that keep the two in registers.
  const char* RunText() const { return ends_ != nullptr ? text_ : nullptr; }
  const std::uint32_t* RunEnds() const { return ends_; }
  // i below size().
  std::string_view operator[](std::size_t i) const {
    if (loose_ != nullptr) {
      return (*loose_)[i];
    }
    const std::size_t begin = i == 0 ? 0 : End(i - 1) + 1;
    return {text_ + begin, End(i) - begin};
  }

 private:
  std::size_t End(std::size_t i) const {
    return wideEnds_ != nullptr ? static_cast<std::size_t>(wideEnds_[i]) : ends_[i];
  }

  const std::vector<std::string>* loose_ = nullptr;
  const char* text_ = nullptr;
  const std::uint32_t* ends_ = nullptr;
  const std::uint64_t* wideEnds_ = nullptr;
  std::size_t count_ = 0;
};

// Rows filled at once from one text (a table file read into memory): each
// row is a run of `text` holding its cells, a comma between two cells. Cell ends are kept in 32
// bits, or in 64 bits for a row too long for that (`wide`). Cells from cellCount on are empty.
struct PackedRows {
  struct Row {
    std::size_t begin = 0;     // the row's first byte in `text`
    std::size_t size = 0;      // the row's bytes, trailing cells and separators included
    std::size_t firstEnd = 0;  // cell 0's end in `ends`, or in `wideEnds` for a wide row
    std::uint32_t cellCount = 0;
    bool wide = false;
  };

  RawBuffer<char> text;
  RawBuffer<std::uint32_t> ends;
  RawBuffer<std::uint64_t> wideEnds;
  RawBuffer<Row> rows;
  // The rows' cells from fieldCount on are not part of this text: a grid
  // keeps the ones it holds.
  int fieldCount = 0;

  std::size_t RowCount() const { return rows.size(); }
  std::string_view Line(std::size_t row) const {
    return {text.data() + rows[row].begin, rows[row].size};
  }
  StoredCells Cells(std::size_t row) const {
    const Row& r = rows[row];
    return r.wide ? StoredCells(text.data() + r.begin, wideEnds.data() + r.firstEnd, r.cellCount)
                  : StoredCells(text.data() + r.begin, ends.data() + r.firstEnd, r.cellCount);
  }
  // Empties everything and keeps the memory.
  void Clear() {
    text.clear();
    ends.clear();
    wideEnds.clear();
    rows.clear();
    fieldCount = 0;
  }
};

// True when both hold the same field and row counts and every row the same
// texts in cells 0 to fieldCount - 1, a missing cell counting as empty.
bool SameCells(const PackedRows& a, const PackedRows& b);

// Builds the rows of a block cell by cell, each cell followed by a comma as
// in the table file, so that a save copies a row as one run of bytes.
class PackedRowsBuilder {
 public:
  // Rows of cells 0 to fieldCount - 1; room for the texts and cells told.
  explicit PackedRowsBuilder(int fieldCount, std::size_t rows = 0, std::size_t textBytes = 0,
                             std::size_t cells = 0);
  void AddCell(std::string_view text);
  // The same text in `count` cells one after another.
  void AddRepeated(std::string_view text, std::size_t count);
  // Ends the row; cells past the last one added are empty.
  void EndRow();
  std::size_t RowCount() const { return rows_.rows.size(); }
  SharedRows Take();

 private:
  PackedRows rows_;
  std::size_t rowBegin_ = 0;
  std::size_t firstEnd_ = 0;
  std::uint32_t cells_ = 0;
};

// The most cells a table may span, ColCount times RowCount. Commands that
// would grow the table beyond it are refused before they change anything:
// a table of this size already takes a few gigabytes once its cells are
// written one by one (a mirror, reference lines).
constexpr std::int64_t kMaxTableCells = 100'000'000;

// Raises ETableTooLarge when a table of colCount by rowCount (each counted as
// at least 1, as the extent does) would exceed kMaxTableCells.
void CheckTableCells(std::int64_t colCount, std::int64_t rowCount);

class GridCells {
 public:
  GridCells(int colCount = 5, int rowCount = 5);

  // A negative column or row raises EListIndexError (the row is checked first)
  // and changes nothing. A cell never written reads as the empty text. The
  // text stays valid until the grid changes.
  std::string_view Cell(int col, int row) const;
  void SetCell(int col, int row, std::string text);

  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  // Values below 1 become 1.
  void SetColCount(int count);
  void SetRowCount(int count);

  // Number of rows that hold storage (at least every row ever written); lets
  // fast paths walk rows without addressing cells one by one.
  int StoredRowCount() const { return static_cast<int>(rows_.size()); }
  // The stored texts of a row, possibly shorter than ColCount (missing cells
  // are empty) or longer (cells outside the extent). Empty for unstored rows.
  StoredCells StoredRow(int row) const;

  // Sets cells 0 to texts.size() - 1 of `row` at once, leaving the row's other
  // cells as they are; one change notification for the row. Negative row: as
  // SetCell.
  void SetRowCells(int row, std::vector<std::string> texts);

  // Sets cells 0 to rows->fieldCount - 1 of rows firstRow to firstRow +
  // rows->RowCount() - 1 from `rows` (a cell past a row's last one empty),
  // leaving the rows' other cells as they are; the rows keep a share of the
  // block instead of copies. One change notification per row; the recorder
  // hears of one RowsWritten, with the rows' texts before as a block (the
  // same block when the rows hold exactly one). Negative row: as SetCell.
  void SetRows(int firstRow, const SharedRows& rows);
  // What rows firstRow to firstRow + count - 1 hold in cells 0 to fieldCount
  // - 1, as a block: the one they share when they hold exactly one, else a
  // copy of their texts (an empty row costs no text).
  SharedRows CopyRows(int firstRow, std::size_t count, int fieldCount) const;

  // Loading a whole table: takes storage whose memory a reader may fill
  // (empty, but possibly with room from an earlier load), then gives the
  // filled rows back. Row i of `rows` sets cells 0 to rows.fieldCount - 1 of
  // row i; the rows' other cells, the other rows and the extent stay as they
  // are. One change notification per row, as SetRowCells.
  PackedRows TakeSpareRows();
  void SetPackedRows(PackedRows rows);

  void SetObserver(GridObserver* observer) { observer_ = observer; }
  void SetRecorder(GridRecorder* recorder) { recorder_ = recorder; }

 private:
  // A row's cells live in `loose` (written one by one), or, when `packed`,
  // in packed_ at the same row index, or in row blockRow of `block`.
  struct Row {
    std::vector<std::string> loose;
    bool packed = false;
    SharedRows block;
    std::uint32_t blockRow = 0;
  };

  // Gives a packed row its own texts, before it is written or its text reused.
  void Loosen(std::size_t row);
  std::vector<std::string>& LooseRow(std::size_t row);
  // Both counts at least 1; the observer hears of a change before and after.
  void SetExtent(int colCount, int rowCount);

  std::vector<Row> rows_;
  PackedRows packed_;
  PackedRows spare_;
  int colCount_;
  int rowCount_;
  GridObserver* observer_ = nullptr;
  GridRecorder* recorder_ = nullptr;
};

}  // namespace vantrel
