// SPDX-License-Identifier: GPL-3.0-or-later
// GridModel: the table model the grid shows, kept consistent with the cells
// through extent changes and writes.
#include "platform/widgets/grid_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

// Passes the length along, because a string_view need not end in a null byte.
QString Utf8(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Every shown cell and header must read as the stored bytes decoded as UTF-8.
void ExpectModelShowsCells(const GridModel& model, const GridCells& cells) {
  // The extents must match before the cells are compared, as the loops take their bounds from the
  // cells and ask the model for those same indexes. A mismatch leaves this helper only, not the
  // test that called it.
  ASSERT_EQ(model.rowCount(), cells.RowCount());
  ASSERT_EQ(model.columnCount(), cells.ColCount());
  for (int r = 0; r < cells.RowCount(); ++r) {
    for (int c = 0; c < cells.ColCount(); ++c) {
      // The order of the arguments differs: the model's index takes row then column, Cell takes
      // column then row.
      EXPECT_EQ(model.data(model.index(r, c)).toString(), Utf8(cells.Cell(c, r)))
          << "cell " << c << "," << r;
    }
    // Row headers repeat the texts of column 0, and the column headers below those of row 0.
    EXPECT_EQ(model.headerData(r, Qt::Vertical).toString(), Utf8(cells.Cell(0, r)));
  }
  for (int c = 0; c < cells.ColCount(); ++c) {
    EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), Utf8(cells.Cell(c, 0)));
  }
}

TEST(GridModel, StaysConsistentThroughExtentChangesAndWrites) {
  GridCells cells(5, 5);
  GridModel model(cells);
  // Fatal: any inconsistency the tester finds aborts the test binary.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

  struct Step {
    const char* what;
    // A plain function pointer is enough because none of the steps captures anything.
    void (*apply)(GridCells&);
  };
  // The steps build on each other. "far" goes to column 7, row 8 while the extent is 5 by 5; 12
  // rows and 9 columns bring it into view, the shrinking steps hide it, and the last step shows it
  // again.
  const std::vector<Step> steps = {
      {"write inside", [](GridCells& g) { g.SetCell(2, 3, "300"); }},
      {"write outside", [](GridCells& g) { g.SetCell(7, 8, "far"); }},
      {"grow rows", [](GridCells& g) { g.SetRowCount(12); }},
      {"grow cols", [](GridCells& g) { g.SetColCount(9); }},
      {"write a whole row",
       [](GridCells& g) {
         g.SetRowCells(10, {"10", "1", "2", "3"});
       }},
      {"shrink rows", [](GridCells& g) { g.SetRowCount(2); }},
      {"shrink cols", [](GridCells& g) { g.SetColCount(3); }},
      {"eight-bit text", [](GridCells& g) { g.SetCell(1, 1, "\xE6\x97\xA5\xE6\x9C\xAC"); }},
      {"one row", [](GridCells& g) { g.SetRowCount(1); }},
      {"one column", [](GridCells& g) { g.SetColCount(1); }},
      {"erase", [](GridCells& g) { g.SetCell(0, 0, ""); }},
      {"grow both again",
       [](GridCells& g) {
         g.SetColCount(10);
         g.SetRowCount(11);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.apply(cells);
    // Lets the model send the update it holds back after cell writes, so the tester sees that
    // signal at each step too.
    QCoreApplication::processEvents();
    ExpectModelShowsCells(model, cells);
  }
  // Cells left outside the shrunk extent came back unchanged.
  EXPECT_EQ(model.data(model.index(8, 7)).toString(), "far");
  // Row 10 was written whole as four texts, so column 3 holds the last of them. The final 11 rows
  // just reach it.
  EXPECT_EQ(model.data(model.index(10, 3)).toString(), "3");
  EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString::fromUtf8("日本"));
}

TEST(GridModel, ExtentChangesMapToRowAndColumnInsertionsAndRemovals) {
  GridCells cells(5, 5);
  GridModel model(cells);
  // The spies record only what is sent after they are made, so they come before the first change.
  QSignalSpy rowsInserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy rowsRemoved(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy colsInserted(&model, &QAbstractItemModel::columnsInserted);
  QSignalSpy colsRemoved(&model, &QAbstractItemModel::columnsRemoved);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

  cells.SetRowCount(8);
  cells.SetRowCount(3);
  cells.SetColCount(6);
  cells.SetColCount(2);
  cells.SetColCount(2);  // unchanged: no signal

  ASSERT_EQ(rowsInserted.count(), 1);
  // Arguments 1 and 2 are the first and last row concerned, both included. Growing from 5 to 8
  // rows inserts 5 to 7; shrinking from 8 to 3 removes 3 to 7.
  EXPECT_EQ(rowsInserted[0][1].toInt(), 5);
  EXPECT_EQ(rowsInserted[0][2].toInt(), 7);
  ASSERT_EQ(rowsRemoved.count(), 1);
  EXPECT_EQ(rowsRemoved[0][1].toInt(), 3);
  EXPECT_EQ(rowsRemoved[0][2].toInt(), 7);
  ASSERT_EQ(colsInserted.count(), 1);
  EXPECT_EQ(colsInserted[0][1].toInt(), 5);
  // One column added to 5 is column 5 alone, so first and last are equal. Going from 6 to 2
  // removes columns 2 to 5.
  EXPECT_EQ(colsInserted[0][2].toInt(), 5);
  ASSERT_EQ(colsRemoved.count(), 1);
  EXPECT_EQ(colsRemoved[0][1].toInt(), 2);
  EXPECT_EQ(colsRemoved[0][2].toInt(), 5);
  // A reset would also leave the model correct, but views drop their selection and current item on
  // one.
  EXPECT_EQ(resets.count(), 0);
}

TEST(GridModel, BulkWritesGiveOneDataChangedOverTheExtent) {
  GridCells cells(100, 2000);
  GridModel model(cells);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy headersChanged(&model, &QAbstractItemModel::headerDataChanged);

  cells.SetCell(1, 1, "first");
  ASSERT_EQ(changed.count(), 0) << "writes must not signal one by one";
  // 200,000 writes without a return to the event loop, all of which must end up in a single
  // signal.
  for (int r = 0; r < 2000; ++r) {
    for (int c = 0; c < 100; ++c) {
      cells.SetCell(c, r, std::to_string(r + c));
    }
  }
  EXPECT_EQ(changed.count(), 0);
  QCoreApplication::processEvents();
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex(), model.index(0, 0));
  // The last index of each direction: 2000 rows end at 1999 and 100 columns at 99.
  EXPECT_EQ(changed[0][1].toModelIndex(), model.index(1999, 99));
  EXPECT_EQ(headersChanged.count(), 2);  // the fixed row and the fixed column
  // The cell holds row plus column, 1999 + 99.
  EXPECT_EQ(model.data(model.index(1999, 99)).toString(), "2098");

  // Once flushed, the next batch gets its own single update.
  cells.SetCell(5, 5, "a");
  cells.SetCell(6, 6, "b");
  // Sends the pending update at once. The event loop then runs with nothing left to send, so the
  // count goes from 1 to 2 and not to 3.
  model.FlushChanges();
  QCoreApplication::processEvents();
  EXPECT_EQ(changed.count(), 2);
}

}  // namespace
}  // namespace vantrel
