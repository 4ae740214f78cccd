// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/grid_model.h"

#include <QMetaObject>
#include <algorithm>
#include <utility>

namespace vantrel {

// Puts a Qt table model in front of a GridCells and turns its observer calls into model signals.
// An extent change arrives as a pair, ExtentAboutToChange() before and ExtentChanged() after, with
// pending_ carrying the begun operation from one to the other. Cell writes set dirty_ and queue
// one FlushChanges(), which announces the whole table at once.
QString CellText(std::string_view bytes) {
  // A cell is a few characters wide: laying out more of a huge text (a table
  // file line of many megabytes read into one cell) would only stall the view.
  constexpr std::size_t kShownBytes = 1024;
  return QString::fromUtf8(bytes.data(),
                           static_cast<qsizetype>(std::min(bytes.size(), kShownBytes)));
}

GridModel::GridModel(GridCells& cells, QObject* parent)
    : QAbstractTableModel(parent), cells_(cells) {
  cells_.SetObserver(this);
}

GridModel::~GridModel() {
  // The cells are held by reference, so they must outlive the model; clearing the observer keeps
  // them from calling a destroyed one.
  cells_.SetObserver(nullptr);
}

int GridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cells_.RowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cells_.ColCount();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
    return {};
  }
  // Cell() takes the column first, while a model index is made with the row first.
  return CellText(cells_.Cell(index.column(), index.row()));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const int count = orientation == Qt::Horizontal ? cells_.ColCount() : cells_.RowCount();
  if (role != Qt::DisplayRole || section < 0 || section >= count) {
    return {};
  }
  return CellText(orientation == Qt::Horizontal ? cells_.Cell(section, 0)
                                                : cells_.Cell(0, section));
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void GridModel::FlushChanges() {
  if (!dirty_) {
    return;
  }
  // Cleared before the signals, so that a cell written by a slot queues another update instead of
  // being missed.
  dirty_ = false;
  const int cols = cells_.ColCount();
  const int rows = cells_.RowCount();
  emit dataChanged(index(0, 0), index(rows - 1, cols - 1), {Qt::DisplayRole});
  emit headerDataChanged(Qt::Horizontal, 0, cols - 1);
  emit headerDataChanged(Qt::Vertical, 0, rows - 1);
}

void GridModel::ExtentAboutToChange(int newColCount, int newRowCount) {
  const int cols = cells_.ColCount();
  const int rows = cells_.RowCount();
  // A begin call describes rows or columns, not both, so a change of both is announced as a reset.
  // Growing from 10 to 12 rows alone gives beginInsertRows(10, 11); shrinking back gives
  // beginRemoveRows(10, 11).
  if (newColCount != cols && newRowCount != rows) {
    pending_ = Pending::kReset;
    beginResetModel();
  } else if (newRowCount > rows) {
    pending_ = Pending::kInsertRows;
    beginInsertRows(QModelIndex(), rows, newRowCount - 1);
  } else if (newRowCount < rows) {
    pending_ = Pending::kRemoveRows;
    beginRemoveRows(QModelIndex(), newRowCount, rows - 1);
  } else if (newColCount > cols) {
    pending_ = Pending::kInsertCols;
    beginInsertColumns(QModelIndex(), cols, newColCount - 1);
  } else if (newColCount < cols) {
    pending_ = Pending::kRemoveCols;
    beginRemoveColumns(QModelIndex(), newColCount, cols - 1);
  } else {
    pending_ = Pending::kNone;
  }
}

void GridModel::ExtentChanged(int oldColCount, int oldRowCount) {
  const Pending done = std::exchange(pending_, Pending::kNone);
  switch (done) {
    case Pending::kNone:
      return;
    case Pending::kInsertRows:
      endInsertRows();
      break;
    case Pending::kRemoveRows:
      endRemoveRows();
      break;
    case Pending::kInsertCols:
      endInsertColumns();
      break;
    case Pending::kRemoveCols:
      endRemoveColumns();
      break;
    case Pending::kReset:
      endResetModel();
      break;
  }
  // Sent after the end call, when the views already know the new counts.
  emit ExtentUpdated(oldColCount, oldRowCount);
}

void GridModel::CellChanged(int, int) {
  if (dirty_) {
    return;
  }
  dirty_ = true;
  // If FlushChanges() is called directly first, the queued call finds dirty_ false and does
  // nothing.
  QMetaObject::invokeMethod(this, &GridModel::FlushChanges, Qt::QueuedConnection);
}

}  // namespace vantrel
