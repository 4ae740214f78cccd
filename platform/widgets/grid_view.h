// SPDX-License-Identifier: GPL-3.0-or-later
// The table view: the grid widget that the window shows under the picture,
// over GridModel. It shows cells it is given (the session's), which outlive
// it; every change to them shows.
#pragma once

#include <QPoint>
#include <QTableView>
#include <memory>
#include <string>

#include "platform/core/grid_cells.h"
#include "platform/widgets/grid_model.h"

class QContextMenuEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace vantrel {

// The string grid: of fresh 5 by 5 cells, first row and column fixed (shown
// in the headers, so they stay in view while the body scrolls), not editable.
// The selected cell is the grid's current cell; SelectCell is emitted
// synchronously, after Col() and Row() have moved, whenever the user selects
// a cell (left press, navigation keys, wheel) or an extent change pushes the
// selection back inside the table. Setting RowCount (ColCount) to 1 ends the
// fixed row (column) for good.
class TStringGrid : public QTableView {
  Q_OBJECT

 public:
  // A cell's size as the class library counts it; every cell also has a grid
  // line of kGridLineWidth on its right and bottom, so columns are 33 px
  // apart and rows 17.
  static constexpr int kColWidth = 32;
  static constexpr int kRowHeight = 16;
  static constexpr int kGridLineWidth = 1;

  // `cells` as a table starts (5 by 5); they outlive the view.
  explicit TStringGrid(GridCells& cells, QWidget* parent = nullptr);
  ~TStringGrid() override;

  GridCells& Cells() { return *cells_; }
  const GridCells& Cells() const { return *cells_; }

  std::string_view Cell(int col, int row) const { return cells_->Cell(col, row); }
  void SetCell(int col, int row, std::string text) { cells_->SetCell(col, row, std::move(text)); }
  int ColCount() const { return cells_->ColCount(); }
  int RowCount() const { return cells_->RowCount(); }
  void SetColCount(int count) { cells_->SetColCount(count); }
  void SetRowCount(int count) { cells_->SetRowCount(count); }

  // The selected cell.
  int Col() const { return col_; }
  int Row() const { return row_; }
  // 1 while the first column (row) is fixed, 0 once it has become ordinary.
  int FixedCols() const { return fixedCol_ ? 1 : 0; }
  int FixedRows() const { return fixedRow_ ? 1 : 0; }

  // Typing never searches for a cell.
  void keyboardSearch(const QString& search) override;

 signals:
  void SelectCell(int col, int row);
  // A right click (or the menu key) anywhere on the grid; never selects.
  void ContextMenuRequested(QPoint globalPos);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  void FollowExtent();
  // Selects (col, row), moving the anchor of the highlighted range with it
  // unless told otherwise, and emits SelectCell.
  void MoveCurrent(int col, int row, bool moveAnchor);
  void MoveAnchor(int col, int row);
  void ShowSelection();
  // The cell under a viewport point, pulled into the viewport first when
  // `clampToViewport`; false when no cell is there.
  bool CellAt(QPoint pos, bool clampToViewport, int& col, int& row) const;
  int FullyVisibleRows() const;
  int LastFullyVisibleRow() const;
  int FirstCol() const { return FixedCols(); }
  int FirstRow() const { return FixedRows(); }

  GridCells* cells_;
  std::unique_ptr<GridModel> model_;
  QWidget* corner_ = nullptr;
  int col_ = 1;
  int row_ = 1;
  int anchorCol_ = 1;
  int anchorRow_ = 1;
  bool fixedRow_ = true;
  bool fixedCol_ = true;
  bool dragging_ = false;
  int wheelDelta_ = 0;
};

}  // namespace vantrel
