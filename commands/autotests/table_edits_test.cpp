// SPDX-License-Identifier: GPL-3.0-or-later
// The table edits, each with its errors and limits. One file, as every edit
// is checked against the same table snapshot and size-limit cases.
#include "commands/table_edits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "model/journal.h"
#include "model/table_file.h"
#include "platform/core/edit_history.h"
#include "platform/core/errors.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "support/expect_error.h"

namespace vantrel {
namespace {
using testing::ErrorMessage;

using Texts = std::vector<std::string>;

// Texts of `row` from column `from` to column `to`, inclusive.
Texts RowTexts(const GridCells& cells, int row, int from, int to) {
  Texts texts;
  for (int c = from; c <= to; ++c) {
    texts.emplace_back(cells.Cell(c, row));
  }
  return texts;
}

// Every cell of columns 0..cols-1 and rows 0..rows-1, extent included, to
// show that a failed edit changed nothing anywhere.
struct Snapshot {
  int colCount;
  int rowCount;
  std::vector<Texts> rows;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const GridCells& cells, int cols, int rows) {
  Snapshot snapshot{cells.ColCount(), cells.RowCount(), {}};
  for (int r = 0; r < rows; ++r) {
    snapshot.rows.push_back(RowTexts(cells, r, 0, cols - 1));
  }
  return snapshot;
}

// --- Segment interpolation -------------------------------------------------

struct FillCase {
  const char* name;
  int beginCol;
  std::string begin;
  int endCol;
  std::string end;
  Texts between;  // columns beginCol + 1 .. endCol - 1 afterwards
  friend void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }
};

class InterpolateFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(InterpolateFill, FillsOnlyTheCellsBetweenTheMarks) {
  const FillCase& fill = GetParam();
  GridCells cells(14, 4);
  cells.SetCell(fill.beginCol, 2, fill.begin);
  cells.SetCell(fill.endCol, 2, fill.end);
  cells.SetCell(0, 2, "2");

  InterpolateSegment(cells, {fill.beginCol, 2}, {fill.endCol, 2});

  EXPECT_EQ(RowTexts(cells, 2, fill.beginCol + 1, fill.endCol - 1), fill.between);
  EXPECT_EQ(cells.Cell(fill.beginCol, 2), fill.begin);
  EXPECT_EQ(cells.Cell(fill.endCol, 2), fill.end);
  EXPECT_EQ(cells.Cell(0, 2), "2");
  if (fill.beginCol > 1) {
    EXPECT_EQ(cells.Cell(fill.beginCol - 1, 2), "") << "nothing left of Begin";
  }
  EXPECT_EQ(cells.Cell(fill.endCol + 1, 2), "") << "nothing right of End";
  EXPECT_EQ(RowTexts(cells, 1, 0, 13), Texts(14)) << "other lines untouched";
  EXPECT_EQ(RowTexts(cells, 3, 0, 13), Texts(14));
}

INSTANTIATE_TEST_SUITE_P(
    Segments, InterpolateFill,
    ::testing::Values(
        FillCase{"Rising", 2, "100", 6, "120", {"105", "110", "115"}},
        FillCase{"Falling", 2, "120", 6, "100", {"115", "110", "105"}},
        // 100.5 and 101.5: exact halves go to the even neighbour.
        FillCase{"HalfDown", 1, "100", 3, "101", {"100"}},
        FillCase{"HalfUp", 1, "101", 3, "102", {"102"}},
        // slope 0.1 is stored as a double slightly above 0.1; 5 * that is
        // 0.50000000000000002776 in extended precision (rounds to 1), but
        // exactly 0.5 in double precision (which would round to 0).
        FillCase{
            "ExtendedPrecision", 1, "0", 11, "1", {"0", "0", "0", "0", "1", "1", "1", "1", "1"}},
        // The height difference needs more than 32 bits.
        FillCase{"ExtremeHeights", 1, "-2147483648", 3, "2147483647", {"0"}},
        FillCase{"HexMarks", 2, "$64", 4, "0x6E", {"105"}},
        FillCase{"Adjacent", 4, "100", 5, "200", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InterpolateSegment, EndLeftOfBeginFillsNothing) {
  GridCells cells(10, 3);
  cells.SetCell(6, 1, "100");
  cells.SetCell(2, 1, "120");
  const Snapshot before = Take(cells, 10, 3);
  InterpolateSegment(cells, {6, 1}, {2, 1});
  EXPECT_EQ(Take(cells, 10, 3), before);
}

struct FailCase {
  const char* name;
  int beginCol;
  std::string begin;
  int endCol;
  std::string end;
  std::string message;
  // One column on one line is one cell, whose heights are always equal; a
  // non-zero difference over no columns needs the End on another line.
  int endRow = 1;
  friend void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }
};

class InterpolateFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(InterpolateFailure, ReportsAndFillsNothing) {
  const FailCase& fail = GetParam();
  GridCells cells(10, 3);
  for (int c = 1; c <= 9; ++c) {
    cells.SetCell(c, 1, "7");
  }
  cells.SetCell(fail.beginCol, 1, fail.begin);
  cells.SetCell(fail.endCol, fail.endRow, fail.end);
  const Snapshot before = Take(cells, 10, 3);
  EXPECT_EQ(ErrorMessage<Exception>([&] {
              InterpolateSegment(cells, {fail.beginCol, 1}, {fail.endCol, fail.endRow});
            }),
            fail.message);
  EXPECT_EQ(Take(cells, 10, 3), before);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, InterpolateFailure,
    ::testing::Values(
        FailCase{"SameColumn", 3, "100", 3, "120", "0 による浮動小数点数除算", 2},
        FailCase{"SameColumnFalling", 3, "120", 3, "100", "0 による浮動小数点数除算", 2},
        FailCase{"SameColumnSameHeight", 3, "100", 3, "100", "不正な浮動小数点数演算命令"},
        FailCase{"EmptyBegin", 2, "", 6, "120", "'' は整数ではありません"},
        FailCase{"EmptyEnd", 2, "100", 6, "", "'' は整数ではありません"},
        FailCase{"DecimalEnd", 2, "100", 6, "1.5", "'1.5' は整数ではありません"},
        // Begin is read first, so its text is the one reported.
        FailCase{"BothBad", 2, "abc", 6, "12 ", "'abc' は整数ではありません"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Reference lines --------------------------------------------------------

struct LinesCase {
  const char* name;
  int height;
  int step;
  int rowCount;  // afterwards
  int lines;     // lines written, at heights 1, step + 1, ...
  friend void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }
};

class ReferenceLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ReferenceLines, WritesEvenlySpacedLinesAcrossEveryColumn) {
  const LinesCase& lines = GetParam();
  GridCells cells(6, 5);
  cells.SetCell(3, 1, "old");  // overwritten when a line is written on row 1
  cells.SetCell(6, 1, "outside");

  FillReferenceLines(cells, lines.height, lines.step);

  EXPECT_EQ(cells.RowCount(), lines.rowCount);
  EXPECT_EQ(cells.ColCount(), 6);
  for (int r = 1; r <= lines.lines; ++r) {
    const std::string height = IntToStr(std::int64_t{r - 1} * lines.step + 1);
    EXPECT_EQ(RowTexts(cells, r, 0, 5),
              (Texts{IntToStr(r), height, height, height, height, height}))
        << "line " << r;
  }
  EXPECT_EQ(cells.Cell(6, 1), "outside") << "columns past the extent stay";
  if (lines.lines == 0) {
    EXPECT_EQ(cells.Cell(3, 1), "old") << "no line written";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReferenceLines,
    ::testing::Values(LinesCase{"Height305Step10", 305, 10, 32, 31},
                      // The last line, at 301, lies above the picture.
                      LinesCase{"Height300Step15", 300, 15, 22, 21},
                      LinesCase{"StepOfTheHeight", 305, 305, 3, 2},
                      LinesCase{"StepAboveTheHeight", 305, 306, 2, 1},
                      // H div s truncates toward zero: -305 / 306 is 0, not -1.
                      LinesCase{"StepBelowMinusTheHeight", 305, -306, 2, 1},
                      LinesCase{"StepOfMinusTheHeight", 305, -305, 1, 0},
                      LinesCase{"StepMinusOne", 305, -1, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReferenceLinesZeroStep, RaisesIntegerDivisionAndChangesNothing) {
  GridCells cells(6, 5);
  cells.SetCell(2, 2, "40");
  const Snapshot before = Take(cells, 7, 8);
  EXPECT_EQ(ErrorMessage<EDivByZero>([&] { FillReferenceLines(cells, 305, 0); }), "ゼロによる除算");
  EXPECT_EQ(Take(cells, 7, 8), before);
}

// --- What the history and the journal keep of a large command --------------

// A command over a large table is one block of rows in the history, shared
// with the table; rows that were empty cost nothing; undo, redo and the
// journal's replay give back exactly the tables before and after.
TEST(LargeCommands, AreOneSharedBlockUndoneRedoneAndReplayedExactly) {
  struct Case {
    const char* name;
    int cols;
    int rows;
    std::function<void(GridCells&)> command;
    bool filledEmptyRows;  // so the step keeps no texts from before
  };
  auto traced = [](GridCells& g) {
    for (int r = 1; r < g.RowCount(); ++r) {
      for (int c = 1; c < g.ColCount(); c += 3) {
        g.SetCell(c, r, IntToStr(r + c));
      }
    }
  };
  const Case cases[] = {
      {"ReferenceLines", 1000, 5, [](GridCells& g) { FillReferenceLines(g, 1998, 1); }, true},
      {"ReferenceLinesOfTen", 300, 5, [](GridCells& g) { FillReferenceLines(g, 1000, 10); }, true},
      {"MirrorVertically", 300, 400,
       [&](GridCells& g) {
         traced(g);
         MirrorVertically(g, 1000);
       },
       false},
      {"MirrorHorizontally", 300, 400,
       [&](GridCells& g) {
         traced(g);
         MirrorHorizontally(g);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fresh = [&c](GridCells& g) {
      for (int r = 1; r <= 4; ++r) {
        g.SetCell(0, r, IntToStr(r));  // the labels of a new picture's table
      }
      g.SetCell(2, c.rows + 3, "hidden");  // a cell past the extent
    };
    GridCells cells(c.cols, c.rows);
    fresh(cells);
    auto text = [](const GridCells& g) {
      return BuildTableText(g) + "|" + std::string(g.Cell(2, g.RowCount() + 3));
    };
    EditHistory history(cells);
    // The mirrors' tracing is a step of its own.
    history.BeginAction();
    if (!c.filledEmptyRows) {
      traced(cells);
    }
    history.EndAction();
    const std::string start = text(cells);

    history.BeginAction();
    c.command(cells);
    const std::span<const TableChange> written = history.EndAction();
    const TableStep step(written.begin(), written.end());
    const std::string done = text(cells);

    std::size_t blocks = 0;
    std::size_t beforeBytes = 0;
    for (const TableChange& change : step) {
      EXPECT_NE(change.kind, TableChange::Kind::kCell) << "a text per cell";
      if (change.kind == TableChange::Kind::kRows) {
        ++blocks;
        beforeBytes += change.beforeRows->text.size();
        EXPECT_EQ(change.afterRows, cells.CopyRows(change.row, change.afterRows->RowCount(),
                                                   change.afterRows->fieldCount))
            << "the block is the table's own";
      }
    }
    EXPECT_EQ(blocks, 1u);
    if (c.filledEmptyRows) {
      EXPECT_LT(beforeBytes, 32u) << "only the labels were there";
      EXPECT_LT(EncodeJournalRecord(step).size(), done.size() * 11 / 10);
    }

    GridCells replayed(c.cols, c.rows);
    fresh(replayed);
    if (!c.filledEmptyRows) {
      traced(replayed);
    }
    EditHistory replayHistory(replayed);
    const JournalContents journal =
        ReadJournal(EncodeJournalHeader("image.csv") + EncodeJournalRecord(step), "image.csv");
    ASSERT_EQ(journal.steps.size(), 1u);
    replayHistory.Replay(journal.steps[0]);
    EXPECT_EQ(text(replayed), done);

    history.BeginAction();
    history.Undo();
    history.EndAction();
    EXPECT_EQ(text(cells), start);
    history.BeginAction();
    history.Redo();
    history.EndAction();
    EXPECT_EQ(text(cells), done);
  }
}

// --- Left-right mirror ------------------------------------------------------

TEST(MirrorHorizontally, SmallTableReflectsAboutTheFirstColumn) {
  // C = 4: columns x 0, 10, 20 hold a, b, c; old column 4 (outside) holds d.
  GridCells cells(4, 3);
  cells.SetCell(0, 1, "1");
  cells.SetCell(1, 1, "a");
  cells.SetCell(2, 1, "b");
  cells.SetCell(3, 1, "c");
  cells.SetCell(4, 1, "d");
  cells.SetCell(0, 0, "corner");

  MirrorHorizontally(cells);

  EXPECT_EQ(cells.ColCount(), 7);
  EXPECT_EQ(RowTexts(cells, 0, 0, 6), (Texts{"corner", "0", "10", "20", "30", "40", "50"}));
  EXPECT_EQ(RowTexts(cells, 1, 0, 6), (Texts{"1", "c", "b", "a", "b", "c", "d"}));
  EXPECT_EQ(RowTexts(cells, 2, 0, 6), Texts(7));
}

TEST(MirrorHorizontally, FortyEightColumnsBecomeNinetyFive) {
  GridCells cells(48, 3);
  auto a = [](int k) { return "a" + std::to_string(k); };
  for (int k = 1; k <= 47; ++k) {
    cells.SetCell(k, 2, a(k));
  }
  cells.SetCell(0, 2, "label");

  MirrorHorizontally(cells);

  ASSERT_EQ(cells.ColCount(), 95);
  ASSERT_EQ(cells.RowCount(), 3);
  for (int c = 1; c <= 94; ++c) {
    EXPECT_EQ(cells.Cell(c, 0), IntToStr(std::int64_t{c - 1} * 10)) << "header " << c;
  }
  Texts expected{"label"};
  for (int k = 47; k >= 2; --k) {
    expected.push_back(a(k));  // columns 1 to 46
  }
  expected.push_back(a(1));  // column 47, the axis
  for (int k = 2; k <= 47; ++k) {
    expected.push_back(a(k));  // columns 48 to 93
  }
  expected.push_back("");  // column 94
  EXPECT_EQ(RowTexts(cells, 2, 0, 94), expected);
}

// --- Top-bottom mirror ------------------------------------------------------

TEST(MirrorVertically, RaisesLinesByTheHeightAndAppendsTheirReflection) {
  GridCells cells(4, 5);
  cells.SetCell(2, 2, "100");
  cells.SetCell(3, 2, "");
  cells.SetCell(3, 6, "keep");  // the mirror of an empty cell is not written
  cells.SetCell(1, 1, "305");
  cells.SetCell(3, 4, "$A");
  cells.SetCell(1, 4, "-5");
  cells.SetCell(0, 3, "label");
  cells.SetCell(2, 0, "header");

  MirrorVertically(cells, 305);

  EXPECT_EQ(cells.RowCount(), 9);
  EXPECT_EQ(cells.ColCount(), 4);
  EXPECT_EQ(RowTexts(cells, 0, 0, 3), (Texts{"", "", "header", ""}));
  EXPECT_EQ(RowTexts(cells, 1, 0, 3), (Texts{"1", "610", "", ""}));
  EXPECT_EQ(RowTexts(cells, 2, 0, 3), (Texts{"2", "", "405", ""}));
  EXPECT_EQ(RowTexts(cells, 3, 0, 3), (Texts{"3", "", "", ""}));
  EXPECT_EQ(RowTexts(cells, 4, 0, 3), (Texts{"4", "300", "", "315"}));
  EXPECT_EQ(RowTexts(cells, 5, 0, 3), (Texts{"5", "0", "", ""}));
  EXPECT_EQ(RowTexts(cells, 6, 0, 3), (Texts{"6", "", "205", "keep"}));
  EXPECT_EQ(RowTexts(cells, 7, 0, 3), (Texts{"7", "", "", ""}));
  EXPECT_EQ(RowTexts(cells, 8, 0, 3), (Texts{"8", "310", "", "295"}));
}

TEST(MirrorVertically, KeepsHeightsBeyondThirtyTwoBits) {
  GridCells cells(2, 2);
  cells.SetCell(1, 1, "2147483647");
  MirrorVertically(cells, 1000);
  EXPECT_EQ(cells.Cell(1, 1), "2147484647");
  EXPECT_EQ(cells.Cell(1, 2), "-2147482647");
}

TEST(MirrorVertically, ABadCellAnywhereLeavesTheTableAsItWas) {
  // The bad cell comes after good ones, on the last line and column, so a
  // mirror that converts as it goes would already have rewritten the rest.
  for (const std::string bad : {" ", "1.5", "abc", "12 "}) {
    GridCells cells(4, 5);
    cells.SetCell(2, 2, "100");
    cells.SetCell(1, 1, "7");
    cells.SetCell(3, 4, bad);
    cells.SetCell(1, 0, "not a header number");  // row 0 and column 0 are never converted
    cells.SetCell(0, 2, "x");
    const Snapshot before = Take(cells, 5, 10);
    EXPECT_EQ(ErrorMessage<EConvertError>([&] { MirrorVertically(cells, 305); }),
              "'" + bad + "' は整数ではありません");
    EXPECT_EQ(Take(cells, 5, 10), before) << "bad cell '" << bad << "'";
  }
}

TEST(MirrorVertically, CellsOutsideTheExtentAreNotConverted) {
  GridCells cells(3, 3);
  cells.SetCell(1, 1, "10");
  cells.SetCell(3, 1, "abc");  // column 3 lies outside ColCount 3
  cells.SetCell(1, 3, "abc");  // row 3 becomes a mirrored row and is overwritten
  MirrorVertically(cells, 100);
  EXPECT_EQ(cells.Cell(1, 1), "110");
  EXPECT_EQ(cells.Cell(1, 3), "90");
  EXPECT_EQ(cells.Cell(3, 1), "abc");
}

// --- Growing to hold a row --------------------------------------------------

struct GrowCase {
  const char* name;
  int rowCount;
  int row;
  int grownRowCount;
};

void PrintTo(const GrowCase& c, std::ostream* os) {
  *os << c.name;
}

class GrowToHoldRowTest : public ::testing::TestWithParam<GrowCase> {};

TEST_P(GrowToHoldRowTest, RowsUpToTheOneAskedForAreAddedAndLabelled) {
  const GrowCase& c = GetParam();
  GridCells cells(6, c.rowCount);
  cells.SetCell(0, c.rowCount - 1, "old label");  // the last row is not relabelled
  cells.SetCell(3, c.row < 0 ? 1 : c.row, "250");
  cells.SetCell(0, c.row < 0 ? 1 : c.row + 1, "beyond");

  GrowToHoldRow(cells, c.row);

  EXPECT_EQ(cells.ColCount(), 6);
  EXPECT_EQ(cells.RowCount(), c.grownRowCount);
  EXPECT_EQ(cells.Cell(0, c.rowCount - 1), "old label");
  for (int r = c.rowCount; r < c.grownRowCount; ++r) {
    EXPECT_EQ(cells.Cell(0, r), std::to_string(r)) << "row " << r;
  }
  EXPECT_EQ(cells.Cell(3, c.row < 0 ? 1 : c.row), "250");
  EXPECT_EQ(cells.Cell(0, c.row < 0 ? 1 : c.row + 1), "beyond");
}

INSTANTIATE_TEST_SUITE_P(Rows, GrowToHoldRowTest,
                         ::testing::Values(GrowCase{"OneRowTableLineOne", 1, 1, 2},
                                           GrowCase{"SevenRowsLineNinetyNine", 7, 99, 100},
                                           GrowCase{"TheRowJustPastTheTable", 5, 5, 6},
                                           GrowCase{"LastRowOfTheTable", 5, 4, 5},
                                           GrowCase{"TheHeader", 5, 0, 5},
                                           GrowCase{"NegativeRow", 5, -5, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The cell limit ---------------------------------------------------------

// An edit that would take the table past the cell limit. The tables are wide
// or long but nearly empty, so an edit that checked too late would spend
// minutes or gigabytes writing cells instead of failing at once.
struct OverLimitCase {
  const char* name;
  int cols;
  int rows;
  std::function<void(GridCells&)> edit;
  std::int64_t cells;  // the table the edit would need
};

void PrintTo(const OverLimitCase& c, std::ostream* os) {
  *os << c.name;
}

class OverTheCellLimit : public ::testing::TestWithParam<OverLimitCase> {};

TEST_P(OverTheCellLimit, RaisesNamingTheCellsAndChangesNothing) {
  const OverLimitCase& c = GetParam();
  GridCells cells(c.cols, c.rows);
  cells.SetCell(1, 1, "100");
  cells.SetCell(0, 2, "2");
  cells.SetCell(c.cols - 1, c.rows - 1, "7");
  const Snapshot before = Take(cells, 6, 6);

  try {
    c.edit(cells);
    FAIL() << "no error raised";
  } catch (const ETableTooLarge& e) {
    EXPECT_EQ(e.Cells(), c.cells);
  }

  EXPECT_EQ(Take(cells, 6, 6), before);
  EXPECT_EQ(cells.Cell(c.cols - 1, c.rows - 1), "7");
  EXPECT_EQ(cells.Cell(0, c.rows), "");
}

INSTANTIATE_TEST_SUITE_P(
    Edits, OverTheCellLimit,
    ::testing::Values(
        // A picture 1 pixel wide and as tall as the pixel limit allows, answer 1.
        OverLimitCase{"ReferenceLinesOnTheTallestPicture", 2, 5,
                      [](GridCells& g) { FillReferenceLines(g, 268'435'456, 1); },
                      std::int64_t{2} * 268'435'458},
        // n + 2 does not fit in 32 bits.
        OverLimitCase{"ReferenceLinesOnAHeightOfInt32Max", 2, 5,
                      [](GridCells& g) {
                        FillReferenceLines(g, std::numeric_limits<std::int32_t>::max(), 1);
                      },
                      std::int64_t{2} * 2'147'483'649},
        // A 16384-pixel-wide picture with a million lines: 2C - 1 columns by R rows.
        OverLimitCase{"MirrorHorizontallyAMillionLines", 1640, 1'000'000,
                      [](GridCells& g) { MirrorHorizontally(g); }, std::int64_t{3279} * 1'000'000},
        OverLimitCase{"MirrorHorizontallyJustPast", 50'001, 1000,
                      [](GridCells& g) { MirrorHorizontally(g); }, 100'001'000},
        // C columns by 2R - 1 rows.
        OverLimitCase{"MirrorVerticallyFortyThousandLines", 1640, 40'000,
                      [](GridCells& g) { MirrorVertically(g, 305); }, std::int64_t{1640} * 79'999},
        OverLimitCase{"MirrorVerticallyJustPast", 1000, 50'001,
                      [](GridCells& g) { MirrorVertically(g, 305); }, 100'001'000},
        // A picture a million pixels wide, a click on line 999.
        OverLimitCase{"GrowToHoldLine999", 100'002, 8, [](GridCells& g) { GrowToHoldRow(g, 999); },
                      100'002'000}),
    [](const auto& info) { return std::string(info.param.name); });

// Tables exactly at the limit are allowed; one cell more is not.
TEST(MirrorFits, UpToTheLimitExactly) {
  struct Case {
    int cols;
    int rows;
    std::int64_t horizontal;  // cells refused, 0 when the mirror fits
    std::int64_t vertical;
  };
  const Case cases[] = {
      {100'000'000, 1, 199'999'999, 0},  // 2C - 1 by 1; C by 1
      {1, 50'000'000, 0, 0},             // 1 by R; 1 by 99,999,999
      {1, 50'000'001, 0, 100'000'001},   // 1 by 2R - 1
      {50'001, 1000, 100'001'000, 0},    // 99,951,999 vertically
      {1000, 50'001, 0, 100'001'000},    // 99,951,999 horizontally
      {1640, 30'488, 0, 0},              // 99,970,152 and 99,999,000
  };
  for (const Case& c : cases) {
    const GridCells cells(c.cols, c.rows);
    for (const auto& [check, refused] : {std::pair{&CheckHorizontalMirrorFits, c.horizontal},
                                         std::pair{&CheckVerticalMirrorFits, c.vertical}}) {
      std::int64_t raised = 0;
      try {
        check(cells);
      } catch (const ETableTooLarge& e) {
        raised = e.Cells();
      }
      EXPECT_EQ(raised, refused) << c.cols << " by " << c.rows;
    }
  }
}

// A backup taken before a mirror and restored after it gives back every cell
// the mirror wrote, inside the extent or outside it, and the extent. Every
// cell around the table holds its own number, in a text the vertical mirror
// rewrites ("007" style), so any cell the backup missed shows.
TEST(MirrorBackup, RestoresEveryCellEitherMirrorWroteAndTheExtent) {
  struct Mirror {
    const char* name;
    MirrorBackup (*backup)(const GridCells&);
    void (*mirror)(GridCells&);
  };
  const Mirror mirrors[] = {
      {"horizontal", MirrorBackup::BeforeHorizontal, [](GridCells& g) { MirrorHorizontally(g); }},
      {"vertical", MirrorBackup::BeforeVertical, [](GridCells& g) { MirrorVertically(g, 305); }},
  };
  // A single column makes the horizontal mirror write the labels.
  const std::pair<int, int> extents[] = {{1, 4}, {2, 2}, {4, 2}, {6, 5}, {11, 7}};
  for (const Mirror& m : mirrors) {
    for (const auto& [cols, rows] : extents) {
      GridCells cells(cols, rows);
      for (int r = 0; r <= 2 * rows + 1; ++r) {
        for (int c = 0; c <= 2 * cols + 1; ++c) {
          cells.SetCell(c, r, "00" + std::to_string(c * 100 + r));
        }
      }
      const Snapshot before = Take(cells, 2 * cols + 2, 2 * rows + 2);
      const MirrorBackup backup = m.backup(cells);
      m.mirror(cells);
      ASSERT_NE(Take(cells, 2 * cols + 2, 2 * rows + 2), before)
          << m.name << " " << cols << "x" << rows << ": the mirror changed nothing";

      backup.Restore(cells);

      EXPECT_EQ(Take(cells, 2 * cols + 2, 2 * rows + 2), before)
          << m.name << " " << cols << "x" << rows;
    }
  }
}

}  // namespace
}  // namespace vantrel
