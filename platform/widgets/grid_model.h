// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt item model over GridCells that the table view shows.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <string_view>

#include "platform/core/grid_cells.h"

namespace vantrel {

// A cell's 8-bit text as shown: UTF-8, its first 1024 bytes at most.
QString CellText(std::string_view bytes);

// Shows the whole extent of a GridCells: model row r and column c are cell
// (c, r), row 0 and column 0 included. Cell texts are 8-bit bytes, shown as
// UTF-8. Extent changes become row and column insertions and removals; cell
// writes only mark the model dirty and post one update, so a bulk load costs
// one dataChanged however many cells it writes.
class GridModel : public QAbstractTableModel, private GridObserver {
  Q_OBJECT

 public:
  explicit GridModel(GridCells& cells, QObject* parent = nullptr);
  ~GridModel() override;

  GridCells& Cells() { return cells_; }
  const GridCells& Cells() const { return cells_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Horizontal section c is cell (c, 0), vertical section r is cell (0, r):
  // the texts of the fixed row and column when headers show them.
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Emits the pending update now rather than from the event loop; does
  // nothing when no cell was written since the last update.
  void FlushChanges();

 signals:
  // After the rows or columns were inserted or removed.
  void ExtentUpdated(int oldColCount, int oldRowCount);

 private:
  enum class Pending { kNone, kInsertRows, kRemoveRows, kInsertCols, kRemoveCols, kReset };

  void ExtentAboutToChange(int newColCount, int newRowCount) override;
  void ExtentChanged(int oldColCount, int oldRowCount) override;
  void CellChanged(int col, int row) override;

  GridCells& cells_;
  Pending pending_ = Pending::kNone;
  bool dirty_ = false;
};

}  // namespace vantrel
