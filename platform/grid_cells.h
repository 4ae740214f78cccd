// The texts of the trace table: cells addressed by column and row from 0, kept
// byte for byte, readable and writable outside the visible extent. The extent
// (ColCount by RowCount, each at least 1) only decides what is shown, drawn and
// saved; shrinking it never erases a cell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

class GridCells {
 public:
  GridCells(int colCount = 5, int rowCount = 5);

  // A negative column or row raises EListIndexError (the row is checked first)
  // and changes nothing. A cell never written reads as the empty text.
  const std::string& Cell(int col, int row) const;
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
  const std::vector<std::string>& StoredRow(int row) const;

  // Sets cells 0 to texts.size() - 1 of `row` at once, leaving the row's other
  // cells as they are; one change notification for the row. Negative row: as
  // SetCell.
  void SetRowCells(int row, std::vector<std::string> texts);

  void SetObserver(GridObserver* observer) { observer_ = observer; }

 private:
  std::vector<std::vector<std::string>> rows_;
  int colCount_;
  int rowCount_;
  GridObserver* observer_ = nullptr;
};

}  // namespace vantrel
