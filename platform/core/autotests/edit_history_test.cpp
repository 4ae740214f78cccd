// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/edit_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/grid_cells.h"
#include "support/row_blocks.h"

namespace vantrel {
namespace {

// Every cell of the extent and one past it each way, with the extent.
std::vector<std::string> Snapshot(const GridCells& grid) {
  std::vector<std::string> cells{std::to_string(grid.ColCount()) + "x" +
                                 std::to_string(grid.RowCount())};
  for (int r = 0; r <= grid.RowCount(); ++r) {
    for (int c = 0; c <= grid.ColCount(); ++c) {
      cells.emplace_back(grid.Cell(c, r));
    }
  }
  return cells;
}

class EditHistoryTest : public ::testing::Test {
 protected:
  EditHistoryTest() : grid_(4, 3), history_(grid_) {
    grid_.SetCell(1, 1, "10");  // before any action: not recorded
    grid_.SetCell(2, 1, "20");
  }

  // Runs `edit` as one user action and returns what it left unsaved.
  template <class Edit>
  TableStep Act(Edit edit) {
    history_.BeginAction();
    edit();
    const std::span<const TableChange> unsaved = history_.EndAction();
    return TableStep(unsaved.begin(), unsaved.end());
  }

  GridCells grid_;
  EditHistory history_;
};

TEST_F(EditHistoryTest, EachActionIsOneStepUndoneAndRedoneWhole) {
  const auto start = Snapshot(grid_);
  Act([&] {
    grid_.SetCell(1, 1, "11");
    grid_.SetCell(3, 2, "33");
    grid_.SetCell(1, 1, "12");
  });
  const auto afterFirst = Snapshot(grid_);
  Act([&] { grid_.SetCell(2, 1, {}); });
  const auto afterSecond = Snapshot(grid_);
  EXPECT_EQ(history_.UndoCount(), 2u);

  Act([&] { EXPECT_TRUE(history_.Undo()); });
  EXPECT_EQ(Snapshot(grid_), afterFirst);
  Act([&] { EXPECT_TRUE(history_.Undo()); });
  EXPECT_EQ(Snapshot(grid_), start);
  Act([&] { EXPECT_FALSE(history_.Undo()); });
  EXPECT_EQ(Snapshot(grid_), start);

  Act([&] { EXPECT_TRUE(history_.Redo()); });
  EXPECT_EQ(Snapshot(grid_), afterFirst);
  Act([&] { EXPECT_TRUE(history_.Redo()); });
  EXPECT_EQ(Snapshot(grid_), afterSecond);
  Act([&] { EXPECT_FALSE(history_.Redo()); });
  // Undo and redo made no steps of their own.
  EXPECT_EQ(history_.UndoCount(), 2u);
  EXPECT_EQ(history_.RedoCount(), 0u);
}

TEST_F(EditHistoryTest, NestedActionsBelongToTheOutermost) {
  Act([&] {
    grid_.SetCell(1, 2, "a");
    Act([&] { grid_.SetCell(2, 2, "b"); });
    grid_.SetCell(3, 2, "c");
  });
  EXPECT_EQ(history_.UndoCount(), 1u);
  Act([&] { history_.Undo(); });
  EXPECT_EQ(grid_.Cell(1, 2), "");
  EXPECT_EQ(grid_.Cell(2, 2), "");
  EXPECT_EQ(grid_.Cell(3, 2), "");
}

TEST_F(EditHistoryTest, EachStepKeepsTheNameOfTheOutermostActionThroughUndoAndRedo) {
  auto named = [&](const char* name, auto edit) {
    history_.BeginAction(name);
    edit();
    history_.EndAction();
  };
  EXPECT_EQ(history_.UndoName(), "");
  named("Image1", [&] { grid_.SetCell(1, 1, "11"); });
  named("TraceCurve1", [&] {
    grid_.SetCell(1, 2, "a");
    named("SpinEdit1", [&] { grid_.SetCell(2, 2, "b"); });
  });
  named("Panel7", [] {});  // no change, no step: the names stay
  EXPECT_EQ(history_.UndoName(), "TraceCurve1");
  EXPECT_EQ(history_.RedoName(), "");
  named("Undo1", [&] { history_.Undo(); });
  EXPECT_EQ(history_.UndoName(), "Image1");
  EXPECT_EQ(history_.RedoName(), "TraceCurve1");
  named("Undo1", [&] { history_.Undo(); });
  EXPECT_EQ(history_.UndoName(), "");
  EXPECT_EQ(history_.RedoName(), "Image1");
  named("Redo1", [&] { history_.Redo(); });
  EXPECT_EQ(history_.UndoName(), "Image1");
  EXPECT_EQ(history_.RedoName(), "TraceCurve1");
  // A new step drops the redo branch and its names; a replayed one is named
  // as given.
  named("Clear1", [&] { grid_.SetCell(3, 1, "c"); });
  EXPECT_EQ(history_.RedoName(), "");
  history_.Replay({TableChange{TableChange::Kind::kCell, 3, 2, 0, 0, "", "r"}}, "journal");
  EXPECT_EQ(history_.UndoName(), "journal");
  named("Undo1", [&] { history_.Undo(); });
  EXPECT_EQ(history_.UndoName(), "Clear1");
}

TEST_F(EditHistoryTest, AnActionThatChangesNothingMakesNoStepAndKeepsTheRedo) {
  Act([&] { grid_.SetCell(1, 1, "11"); });
  Act([&] { history_.Undo(); });
  ASSERT_TRUE(history_.CanRedo());
  // Writing the text a cell holds, writing nothing, keeping the extent.
  Act([&] {
    grid_.SetCell(1, 1, "10");
    grid_.SetCell(3, 9, {});
    grid_.SetRowCount(grid_.RowCount());
  });
  Act([] {});
  EXPECT_EQ(history_.UndoCount(), 0u);
  EXPECT_TRUE(history_.CanRedo());
}

TEST_F(EditHistoryTest, ANewStepAfterAnUndoDropsTheRedoBranch) {
  Act([&] { grid_.SetCell(1, 1, "11"); });
  Act([&] { grid_.SetCell(1, 1, "12"); });
  Act([&] { history_.Undo(); });
  Act([&] { grid_.SetCell(2, 2, "new"); });
  EXPECT_FALSE(history_.CanRedo());
  Act([&] { EXPECT_FALSE(history_.Redo()); });
  EXPECT_EQ(grid_.Cell(1, 1), "11");
  Act([&] { history_.Undo(); });
  Act([&] { history_.Undo(); });
  EXPECT_EQ(grid_.Cell(2, 2), "");
  EXPECT_EQ(grid_.Cell(1, 1), "10");
}

TEST_F(EditHistoryTest, AStepHoldsEachCellOnceAndNothingThatEndedWhereItBegan) {
  // Written twice, written and put back, the extent grown and shrunk back.
  const TableStep unsaved = Act([&] {
    grid_.SetCell(1, 1, "11");
    grid_.SetCell(3, 2, "x");
    grid_.SetRowCount(8);
    grid_.SetCell(1, 1, "12");
    grid_.SetCell(3, 2, "");
    grid_.SetRowCount(3);
  });
  ASSERT_EQ(unsaved.size(), 1u);
  EXPECT_EQ(unsaved[0], (TableChange{TableChange::Kind::kCell, 1, 1, 0, 0, "10", "12"}));
  // Everything put back: no step at all.
  EXPECT_TRUE(Act([&] {
                grid_.SetCell(2, 2, "y");
                grid_.SetColCount(9);
                grid_.SetCell(2, 2, "");
                grid_.SetColCount(4);
              }).empty());
  EXPECT_EQ(history_.UndoCount(), 1u);
}

// Compacting a step whose cells come in row order (as a fill row by row
// writes them) or against it cannot find a cell written twice; a step out of
// order must still merge its rewrites and drop what ended where it began.
TEST(CompactStep, CellsInOrderAgainstItOrOutOfItGiveTheSameStep) {
  using Kind = TableChange::Kind;
  const TableChange grown{Kind::kExtent, 4, 3, 4, 5, "", ""};
  const TableChange a{Kind::kCell, 1, 1, 0, 0, "10", "11"};
  const TableChange unchanged{Kind::kCell, 2, 1, 0, 0, "20", "20"};
  const TableChange b{Kind::kCell, 0, 2, 0, 0, "", "b"};
  const TableChange c{Kind::kCell, 3, 4, 0, 0, "", "c"};
  const TableChange aAgain{Kind::kCell, 1, 1, 0, 0, "11", "12"};
  const TableChange aBack{Kind::kCell, 1, 1, 0, 0, "11", "10"};
  const TableChange aTwice{Kind::kCell, 1, 1, 0, 0, "10", "12"};
  const TableChange bAgain{Kind::kCell, 0, 2, 0, 0, "b", "b2"};
  const TableChange bTwice{Kind::kCell, 0, 2, 0, 0, "", "b2"};
  struct Case {
    const char* name;
    TableStep step;
    TableStep compacted;
  };
  const Case cases[] = {
      {"in row order", {grown, a, unchanged, b, c}, {grown, a, b, c}},
      {"against row order", {grown, c, b, unchanged, a}, {grown, c, b, a}},
      {"a cell written again after others", {grown, a, b, c, aAgain}, {grown, aTwice, b, c}},
      {"a cell put back after others", {a, b, aBack}, {b}},
      {"a cell written twice in a row", {grown, a, b, bAgain, c}, {grown, a, bTwice, c}},
      {"the extent between cells", {a, grown, b}, {a, grown, b}},
      {"one cell", {unchanged}, {}},
  };
  for (const Case& c : cases) {
    TableStep step = c.step;
    Compact(step);
    EXPECT_EQ(step, c.compacted) << c.name;
  }
}

TEST_F(EditHistoryTest, ExtentChangesAreUndoneWithTheCells) {
  const auto start = Snapshot(grid_);
  Act([&] {
    grid_.SetRowCount(6);
    grid_.SetCell(0, 5, "5");
    grid_.SetColCount(2);
    grid_.SetCell(1, 4, "44");
  });
  const auto after = Snapshot(grid_);
  Act([&] { history_.Undo(); });
  EXPECT_EQ(Snapshot(grid_), start);
  Act([&] { history_.Redo(); });
  EXPECT_EQ(Snapshot(grid_), after);
}

TEST_F(EditHistoryTest, WritesWhilePausedAreNotRecorded) {
  Act([&] {
    const EditHistory::Pause pause(history_);
    grid_.SetCell(1, 1, "loaded");
    grid_.SetRowCount(9);
  });
  EXPECT_EQ(history_.UndoCount(), 0u);
  // Outside any action, as the load before the first handler.
  grid_.SetCell(2, 1, "outside");
  EXPECT_EQ(history_.UndoCount(), 0u);
}

TEST_F(EditHistoryTest, AStepKeepsOnlyTheCellsItChanged) {
  GridCells big(1000, 2000);
  EditHistory history(big);
  for (int r = 0; r < 2000; ++r) {
    big.SetRowCells(r, std::vector<std::string>(1000, "7"));
  }
  history.BeginAction();
  big.SetCell(500, 1000, "8");
  big.SetCell(3, 3, "7");  // the same text: no change
  const std::span<const TableChange> unsaved = history.EndAction();
  ASSERT_EQ(unsaved.size(), 1u);
  EXPECT_EQ(unsaved[0], (TableChange{TableChange::Kind::kCell, 500, 1000, 0, 0, "7", "8"}));
}

TEST_F(EditHistoryTest, SetRowCellsRecordsEachChangedCell) {
  Act([&] { grid_.SetRowCells(1, {"1", "10", "21", "x"}); });
  Act([&] { history_.Undo(); });
  EXPECT_EQ(grid_.Cell(2, 1), "20");
  EXPECT_EQ(grid_.Cell(3, 1), "");
  EXPECT_EQ(grid_.Cell(0, 1), "");
}

TEST_F(EditHistoryTest, WhatEndActionReturnsIsWhatChangedSinceTheLastSave) {
  // Changes, a save, more changes: only the last are beyond the file.
  const TableStep unsaved = Act([&] {
    grid_.SetCell(1, 1, "a");
    history_.MarkSaved();
    grid_.SetCell(1, 1, "b");
  });
  ASSERT_EQ(unsaved.size(), 1u);
  EXPECT_EQ(unsaved[0].before, "a");
  EXPECT_EQ(unsaved[0].after, "b");
  // The step itself is whole: an undo goes back before the save.
  const TableStep undo = Act([&] { history_.Undo(); });
  EXPECT_EQ(grid_.Cell(1, 1), "10");
  // An undo's writes are changes beyond the file as well; the step holds the
  // cell once, from its first text to its last.
  ASSERT_EQ(undo.size(), 1u);
  EXPECT_EQ(undo[0].before, "b");
  EXPECT_EQ(undo[0].after, "10");
  EXPECT_TRUE(Act([&] {
                grid_.SetCell(2, 2, "x");
                history_.MarkSaved();
              }).empty());
}

TEST_F(EditHistoryTest, ReplayedStepsApplyAndCanBeUndone) {
  TableStep step{{TableChange::Kind::kExtent, 4, 3, 4, 5, {}, {}},
                 {TableChange::Kind::kCell, 1, 4, 0, 0, "", "44"}};
  history_.Replay(step);
  EXPECT_EQ(grid_.RowCount(), 5);
  EXPECT_EQ(grid_.Cell(1, 4), "44");
  EXPECT_EQ(history_.UndoCount(), 1u);
  const TableStep undo = Act([&] { history_.Undo(); });
  EXPECT_EQ(grid_.RowCount(), 3);
  EXPECT_EQ(grid_.Cell(1, 4), "");
  EXPECT_EQ(undo.size(), 2u);  // the cell, then the rows back
}

// --- Blocks of rows ---------------------------------------------------------

using testing::RowsBlock;

// `rows` rows of `fields` cells each, "r.c" in every cell.
SharedRows Filled(int rows, int fields = 4) {
  std::vector<std::vector<std::string>> texts;
  for (int r = 1; r <= rows; ++r) {
    texts.push_back({});
    for (int c = 0; c < fields; ++c) {
      texts.back().push_back(std::to_string(r) + "." + std::to_string(c));
    }
  }
  return RowsBlock(fields, texts);
}

// A fill of rows that were empty keeps the table's own block and nothing of
// the empty rows; undo keeps no copy either, and both directions are exact.
TEST_F(EditHistoryTest, AFillOfEmptyRowsIsOneBlockSharedWithTheTable) {
  const auto start = Snapshot(grid_);
  const SharedRows block = Filled(7);
  const TableStep step = Act([&] {
    grid_.SetRowCount(9);
    grid_.SetRows(1, block);
  });
  const auto filled = Snapshot(grid_);
  ASSERT_EQ(step.size(), 2u);
  EXPECT_EQ(step[0].kind, TableChange::Kind::kExtent);
  ASSERT_EQ(step[1].kind, TableChange::Kind::kRows);
  EXPECT_EQ(step[1].row, 1);
  EXPECT_EQ(step[1].afterRows, block) << "the table's block, not a copy";
  EXPECT_EQ(std::string(step[1].beforeRows->text.data(), step[1].beforeRows->text.size()),
            ",10,20,")
      << "the texts of row 1 only: rows 2 to 7 were empty";

  const TableStep undo = Act([&] { EXPECT_TRUE(history_.Undo()); });
  EXPECT_EQ(Snapshot(grid_), start);
  ASSERT_EQ(undo.size(), 2u);
  EXPECT_EQ(undo[0].kind, TableChange::Kind::kRows);
  EXPECT_EQ(undo[0].beforeRows, block) << "what undo took away is the same block";
  Act([&] { EXPECT_TRUE(history_.Redo()); });
  EXPECT_EQ(Snapshot(grid_), filled);
  Act([&] { EXPECT_TRUE(history_.Undo()); });
  EXPECT_EQ(Snapshot(grid_), start);
}

// Cells written alone and blocks over them in one step: nothing is merged
// across a block, so undo and redo pass through them in order.
TEST_F(EditHistoryTest, CellsAndBlocksOfOneStepAreTakenBackInTheirOrder) {
  const auto start = Snapshot(grid_);
  Act([&] {
    grid_.SetCell(1, 1, "a");
    grid_.SetRows(1, RowsBlock(3, {{"", "b", "c"}}));
    grid_.SetCell(1, 1, "d");
    grid_.SetCell(3, 1, "e");
    grid_.SetRows(1, RowsBlock(2, {{"f"}}));
    grid_.SetCell(1, 1, "10");  // back to its text before the step, yet written in between
  });
  const auto after = Snapshot(grid_);
  EXPECT_EQ(grid_.Cell(0, 1), "f");
  EXPECT_EQ(grid_.Cell(1, 1), "10");
  EXPECT_EQ(grid_.Cell(2, 1), "c");
  EXPECT_EQ(grid_.Cell(3, 1), "e");
  Act([&] { history_.Undo(); });
  EXPECT_EQ(Snapshot(grid_), start);
  Act([&] { history_.Redo(); });
  EXPECT_EQ(Snapshot(grid_), after);
}

// A command that writes a block and then puts the same rows back (a mirror
// whose file cannot be written) changed nothing: no step. A cell past the
// block's columns gives its row texts of its own, so the rows written back
// are copies, not the block itself.
TEST_F(EditHistoryTest, ABlockPutBackByItsOwnRowsIsNoStep) {
  Act([&] {
    grid_.SetCell(0, 2, "kept");
    grid_.SetCell(9, 1, "beyond");
  });
  const auto start = Snapshot(grid_);
  const std::size_t steps = history_.UndoCount();
  EXPECT_TRUE(Act([&] {
                const SharedRows backup = grid_.CopyRows(0, 3, 7);
                grid_.SetColCount(7);
                grid_.SetRows(0, Filled(3, 7));
                grid_.SetRows(0, backup);
                grid_.SetColCount(4);
              }).empty());
  EXPECT_EQ(history_.UndoCount(), steps);
  EXPECT_EQ(Snapshot(grid_), start);
  // Put back with other texts, it is a step.
  EXPECT_FALSE(Act([&] {
                 grid_.SetRows(0, Filled(3, 7));
                 grid_.SetRows(0, RowsBlock(7, {{}, {}, {}}));
               }).empty());
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

std::vector<PixelPoint> PointsOf(const PointSets& points) {
  return {points.Points().begin(), points.Points().end()};
}

// Points added, moved and removed are steps like the cells' and come back in
// order with them; a drag back to its start, and a point added and removed
// in one action, make no step.
TEST(EditHistoryPointsTest, PointChangesAreUndoneAndRedoneWithTheCells) {
  GridCells grid(4, 3);
  PointSets points;
  EditHistory history(grid, &points);
  points.Add({1, 500, 500});  // before any action: the load, not recorded
  auto act = [&history](auto edit) {
    history.BeginAction();
    edit();
    history.EndAction();
  };
  act([&] {
    points.Add({1, 1234, 5678});
    grid.SetCell(1, 1, "7");
  });
  const std::vector<PixelPoint> added = PointsOf(points);
  act([&] {  // a move
    points.Remove({1, 1234, 5678});
    points.Add({1, 1300, 5600});
  });
  const std::vector<PixelPoint> moved = PointsOf(points);
  act([&] {
    points.Remove({1, 1300, 5600});
    points.Add({1, 1300, 5600});
    points.Add({2, 1, 1});
    points.Remove({2, 1, 1});
  });
  EXPECT_EQ(history.UndoCount(), 2u);
  act([&] { history.Undo(); });
  EXPECT_EQ(PointsOf(points), added);
  act([&] { history.Undo(); });
  EXPECT_EQ(PointsOf(points), (std::vector<PixelPoint>{{1, 500, 500}}));
  EXPECT_EQ(grid.Cell(1, 1), "");
  act([&] { history.Redo(); });
  act([&] { history.Redo(); });
  EXPECT_EQ(PointsOf(points), moved);
  EXPECT_EQ(grid.Cell(1, 1), "7");

  // A journal's step replayed in a new run.
  PointSets restored;
  GridCells other(4, 3);
  EditHistory again(other, &restored);
  TableChange add;
  add.kind = TableChange::Kind::kPointAdded;
  add.point = {3, 1, 2};
  again.Replay({add});
  EXPECT_EQ(PointsOf(restored), (std::vector<PixelPoint>{{3, 1, 2}}));
}

}  // namespace
}  // namespace vantrel
