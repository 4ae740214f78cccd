// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/grid_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/errors.h"
#include "support/expect_error.h"
#include "support/row_blocks.h"

namespace vantrel {
namespace {
using testing::ErrorMessage;

// Records every call together with the extent the grid reports at that moment,
// since a Qt model must see the old extent before and the new one after.
class RecordingObserver : public GridObserver {
 public:
  // Keeps only a reference to the grid and does not register itself, so a test must still call
  // SetObserver, and the grid must outlive this object.
  explicit RecordingObserver(const GridCells& grid) : grid_(grid) {}

  // The two numbers passed in are the coming extent, while Describe appends the one the grid still
  // reports. Going from 5x5 to 8 columns therefore records "about 8,5 at 5x5".
  void ExtentAboutToChange(int newColCount, int newRowCount) override {
    calls.push_back(Describe("about", newColCount, newRowCount));
  }
  void ExtentChanged(int oldColCount, int oldRowCount) override {
    calls.push_back(Describe("changed", oldColCount, oldRowCount));
  }
  void CellChanged(int col, int row) override { calls.push_back(Describe("cell", col, row)); }

  // One line per call in the order received, so comparing the whole vector checks order and number
  // of calls as well as their arguments.
  std::vector<std::string> calls;

 private:
  // Reads the extent from the grid at the moment of the call. That is what lets a test tell a
  // notice sent before the change from one sent after it.
  std::string Describe(const char* what, int a, int b) const {
    return std::string(what) + " " + std::to_string(a) + "," + std::to_string(b) + " at " +
           std::to_string(grid_.ColCount()) + "x" + std::to_string(grid_.RowCount());
  }
  const GridCells& grid_;
};

// The constructor and the setters are checked apart: the extent is raised to 7 by 9 first, so the
// later 1 by 1 can only come from the setters' own clamping.
TEST(GridCellsExtent, ValuesBelowOneBecomeOne) {
  GridCells grid(0, -3);
  EXPECT_EQ(grid.ColCount(), 1);
  EXPECT_EQ(grid.RowCount(), 1);
  grid.SetColCount(7);
  grid.SetRowCount(9);
  grid.SetColCount(-1);
  grid.SetRowCount(0);
  EXPECT_EQ(grid.ColCount(), 1);
  EXPECT_EQ(grid.RowCount(), 1);
  // A default grid is 5 by 5.
  EXPECT_EQ(GridCells().ColCount(), 5);
  EXPECT_EQ(GridCells().RowCount(), 5);
}

// Counts below 1 count as 1, as the extent takes them; the product is taken
// in 64 bits and saturates rather than wrapping to a small number.
TEST(GridCellsExtent, CheckTableCellsRefusesTablesPastTheLimitNamingTheirCells) {
  constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
  const struct {
    std::int64_t cols;
    std::int64_t rows;
    // Zero can stand for "allowed" because a refused table has more cells than the limit and so
    // never reports 0.
    std::int64_t refused;  // 0 when allowed
  } cases[] = {
      {10'000, 10'000, 0},
      {10'001, 10'000, 100'010'000},
      {0, 100'000'000, 0},
      {-5, 100'000'001, 100'000'001},
      {100'000'001, -1, 100'000'001},
      {kInt32Max, kInt32Max, kInt32Max * kInt32Max},
      {kInt64Max / 2 + 1, 2, kInt64Max},
  };
  // The cases are built around this limit: 10'000 by 10'000 meets it exactly and passes, and one
  // more column makes 100'010'000 and is refused. The assertion stops the test if the limit moves,
  // before the cases give misleading failures.
  ASSERT_EQ(kMaxTableCells, 100'000'000);
  // The two largest cases differ in kind. The square of the 32-bit maximum still fits in 64 bits
  // and is reported exactly, whereas (kInt64Max / 2 + 1) * 2 is 2^63, one past the maximum, and is
  // reported as kInt64Max.
  for (const auto& c : cases) {
    std::int64_t raised = 0;
    try {
      CheckTableCells(c.cols, c.rows);
    } catch (const ETableTooLarge& e) {
      raised = e.Cells();
    }
    EXPECT_EQ(raised, c.refused) << c.cols << " by " << c.rows;
  }
}

// The extent limits what is shown, not what is stored. Cell (4, 4) stays readable even while the
// grid is 2 by 1, and growing again brings both texts back without a new write.
TEST(GridCellsExtent, ShrinkingKeepsCellsThatShowAgainWhenGrowing) {
  GridCells grid(5, 5);
  grid.SetCell(4, 4, "corner");
  grid.SetCell(1, 1, "inside");
  grid.SetColCount(2);
  grid.SetRowCount(1);
  EXPECT_EQ(grid.Cell(4, 4), "corner");
  grid.SetColCount(5);
  grid.SetRowCount(5);
  EXPECT_EQ(grid.Cell(4, 4), "corner");
  EXPECT_EQ(grid.Cell(1, 1), "inside");
}

// The neighbours at (249, 1000) and (250, 999) catch a column or row that is off by one. Reading
// at (5000, 5000), beyond anything written, gives the empty text and no error; only negative
// indexes raise.
TEST(GridCellsAddressing, CellsOutsideTheExtentKeepTheirTextsAndLeaveTheExtent) {
  GridCells grid(3, 2);
  grid.SetCell(250, 1000, "far");
  EXPECT_EQ(grid.Cell(250, 1000), "far");
  EXPECT_EQ(grid.Cell(249, 1000), "");
  EXPECT_EQ(grid.Cell(250, 999), "");
  EXPECT_EQ(grid.Cell(5000, 5000), "");
  EXPECT_EQ(grid.ColCount(), 3);
  EXPECT_EQ(grid.RowCount(), 2);
}

TEST(GridCellsAddressing, WritingTheEmptyTextEmptiesACell) {
  GridCells grid;
  grid.SetCell(2, 3, "12");
  grid.SetCell(2, 3, "");
  EXPECT_EQ(grid.Cell(2, 3), "");
  grid.SetCell(0, 0, "");  // never written: stays empty
  EXPECT_EQ(grid.Cell(0, 0), "");
}

TEST(GridCellsAddressing, TextsAreKeptByteForByte) {
  GridCells grid;
  // The explicit length of 8 keeps the bytes after the NUL, which a plain C string would drop. The
  // comma and line break could be taken for separators, and the last two bytes are not valid
  // UTF-8, so any parsing or re-encoding on the way would show.
  const std::string bytes("a\0b,\r\n\xff\xfe", 8);
  grid.SetCell(1, 1, bytes);
  EXPECT_EQ(grid.Cell(1, 1), bytes);
}

struct NegativeIndex {
  int col;
  int row;
  // The index the error message must name: the row if it is negative, otherwise the column. For
  // (-3, -4) that is -4, for (-2, 1) it is -2.
  long long reported;
};

class GridCellsNegativeIndex : public ::testing::TestWithParam<NegativeIndex> {
 protected:
  void SetUp() override {
    // Written before the observer is attached, so its list starts empty. This one cell leaves two
    // stored rows, the second with two cells, and ExpectNothingChanged relies on those sizes.
    grid.SetCell(1, 1, "kept");
    grid.SetObserver(&observer);
  }
  // Takes a plain function pointer, so the lambdas passed in cannot capture and get the grid and
  // both indexes as arguments. The whole message is compared, which checks the reported index
  // digit by digit.
  void ExpectListIndexError(void (*action)(GridCells&, int, int)) {
    const NegativeIndex& c = GetParam();
    EXPECT_EQ(ErrorMessage<EListIndexError>([&] { action(grid, c.col, c.row); }),
              "リストのインデックスが範囲を超えています (" + std::to_string(c.reported) + ")")
        << "at (" << c.col << ", " << c.row << ")";
  }
  // Checks the storage sizes as well as the text, since a write that grew the rows before it
  // noticed the bad index would leave the text intact and still have changed the grid.
  void ExpectNothingChanged() {
    EXPECT_TRUE(observer.calls.empty());
    EXPECT_EQ(grid.Cell(1, 1), "kept");
    EXPECT_EQ(grid.StoredRowCount(), 2);
    EXPECT_EQ(grid.StoredRow(1).size(), 2u);
  }

  // Must stay declared before the observer, which binds to it: members are initialised in the
  // order of their declaration.
  GridCells grid;
  RecordingObserver observer{grid};
};

TEST_P(GridCellsNegativeIndex, ReadingRaisesWithTheIndex) {
  ExpectListIndexError([](GridCells& g, int col, int row) { g.Cell(col, row); });
  ExpectNothingChanged();
}

// Emptying a cell must pass the same index check as writing a text. A shortcut for empty texts
// that skipped the check would fail the second call.
TEST_P(GridCellsNegativeIndex, WritingRaisesAndChangesNothing) {
  ExpectListIndexError([](GridCells& g, int col, int row) { g.SetCell(col, row, "x"); });
  ExpectListIndexError([](GridCells& g, int col, int row) { g.SetCell(col, row, ""); });
  ExpectNothingChanged();
}

// The row is checked first, so it is the one reported when both are negative.
INSTANTIATE_TEST_SUITE_P(Cases, GridCellsNegativeIndex,
                         ::testing::Values(NegativeIndex{-1, 0, -1}, NegativeIndex{0, -5, -5},
                                           NegativeIndex{-3, -4, -4}, NegativeIndex{-2, 1, -2},
                                           NegativeIndex{1, -2147483647 - 1, -2147483648LL}));

// An empty text in the list overwrites "b" and does not mean "leave as is". Only cells past the
// end of the list, here "d" and "e", are kept.
TEST(GridCellsRowCells, SetsTheLeadingCellsAndKeepsTheRest) {
  GridCells grid;
  grid.SetRowCells(2, {"a", "b", "c", "d", "e"});
  grid.SetRowCells(2, {"1", "", "3"});
  EXPECT_EQ(grid.Cell(0, 2), "1");
  EXPECT_EQ(grid.Cell(1, 2), "");
  EXPECT_EQ(grid.Cell(2, 2), "3");
  EXPECT_EQ(grid.Cell(3, 2), "d");
  EXPECT_EQ(grid.Cell(4, 2), "e");
  grid.SetRowCells(2, {"x", "y", "z", "w", "v", "u"});  // longer than what is stored
  EXPECT_EQ(grid.Cell(5, 2), "u");
  EXPECT_EQ(grid.Cell(0, 2), "x");
  EXPECT_EQ(grid.Cell(0, 1), "");
  EXPECT_EQ(grid.Cell(0, 3), "");
}

TEST(GridCellsRowCells, RowBeyondTheExtentIsWrittenAndTheExtentStays) {
  GridCells grid(2, 2);
  grid.SetRowCells(40, {"p", "q", "r"});
  EXPECT_EQ(grid.Cell(2, 40), "r");
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.ColCount(), 2);
}

TEST(GridCellsRowCells, NegativeRowRaisesAndChangesNothing) {
  GridCells grid;
  RecordingObserver observer(grid);
  grid.SetObserver(&observer);
  EXPECT_THROW(grid.SetRowCells(-7, {"x"}), EListIndexError);
  // An empty list writes no cells, yet the negative row still raises, so the row is checked before
  // the list is looked at.
  EXPECT_THROW(grid.SetRowCells(-7, {}), EListIndexError);
  EXPECT_EQ(grid.StoredRowCount(), 0);
  EXPECT_TRUE(observer.calls.empty());
}

// The sizes are lower bounds and row 0 may be absent or hold empty cells, so storage may be larger
// than needed. Unlike Cell, StoredRow answers a negative row with an empty result instead of
// raising.
TEST(GridCellsStoredRows, ExposeWhatWasWrittenAndNothingForOtherRows) {
  GridCells grid;
  EXPECT_EQ(grid.StoredRowCount(), 0);
  grid.SetCell(3, 2, "h");
  EXPECT_GE(grid.StoredRowCount(), 3);
  ASSERT_GE(grid.StoredRow(2).size(), 4u);
  EXPECT_EQ(grid.StoredRow(2)[3], "h");
  EXPECT_TRUE(grid.StoredRow(0).empty() || grid.StoredRow(0)[0].empty());
  EXPECT_TRUE(grid.StoredRow(100).empty());
  EXPECT_TRUE(grid.StoredRow(-1).empty());
}

// Rows as a table reader hands them over: each row's cells in one run of
// text, a comma between two cells.
PackedRows Packed(PackedRows storage, const std::vector<std::vector<std::string>>& rows,
                  int fieldCount) {
  // For the cells "a", "bb" and "ccc" the text becomes "a,bb,ccc," and the ends 1, 4 and 8,
  // counted from the row's own start. The last cell has its comma too, so the row's size is 9 and
  // the next row begins at 9.
  std::string text;
  for (const std::vector<std::string>& cells : rows) {
    PackedRows::Row row{text.size(), 0, storage.ends.size(), std::uint32_t(cells.size()), false};
    std::size_t end = 0;
    for (const std::string& cell : cells) {
      text += cell + ",";
      end += cell.size();
      storage.ends.push_back(std::uint32_t(end));
      // Steps over the comma, so that the next cell's end is counted from after it.
      ++end;
    }
    row.size = text.size() - row.begin;
    storage.rows.push_back(row);
  }
  storage.text.resize(text.size());
  std::copy(text.begin(), text.end(), storage.text.data());
  storage.fieldCount = fieldCount;
  return storage;
}

// Takes the grid's spare memory, fills it and hands it back, so repeated calls exercise the reuse
// of that memory.
void Load(GridCells& grid, const std::vector<std::vector<std::string>>& rows, int fieldCount) {
  grid.SetPackedRows(Packed(grid.TakeSpareRows(), rows, fieldCount));
}

TEST(GridCellsPackedRows, WritingACellOfALoadedRowKeepsItsOtherCells) {
  GridCells grid;
  Load(grid, {{"a", "bb", "ccc"}, {"d"}}, 4);
  grid.SetCell(1, 0, "X");
  // Column 5 lies past both the row's single cell and the load's four fields, so the row has to
  // grow while "d" stays in place.
  grid.SetCell(5, 1, "far");
  EXPECT_EQ(grid.Cell(0, 0), "a");
  EXPECT_EQ(grid.Cell(1, 0), "X");
  EXPECT_EQ(grid.Cell(2, 0), "ccc");
  EXPECT_EQ(grid.Cell(3, 0), "");
  EXPECT_EQ(grid.Cell(0, 1), "d");
  EXPECT_EQ(grid.Cell(5, 1), "far");
  grid.SetCell(2, 0, "");
  EXPECT_EQ(grid.Cell(2, 0), "");
  EXPECT_EQ(grid.Cell(0, 0), "a");
}

// A load reuses the memory of the load before the last: rows that later loads
// did not refill, and copies of the grid, must keep their texts.
TEST(GridCellsPackedRows, RowsOfAnEarlierLoadOutliveLaterLoadsAndCopiesAreWhole) {
  GridCells grid;
  Load(grid, {{"r0", "x"}, {"r1", "y"}, {"r2", "z"}}, 2);
  const GridCells copy = grid;
  // This load and the next two bring only row 0. Rows 1 and 2 still show texts from the first
  // load, so its memory must not be refilled while they or the copy use it.
  Load(grid, {{"n0"}}, 2);
  Load(grid, {{"m0", "mm"}}, 2);
  Load(grid, {{"k0", "kk"}}, 2);
  EXPECT_EQ(grid.Cell(0, 0), "k0");
  EXPECT_EQ(grid.Cell(1, 0), "kk");
  EXPECT_EQ(grid.Cell(0, 1), "r1");
  EXPECT_EQ(grid.Cell(1, 2), "z");
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(copy.Cell(0, r), "r" + std::to_string(r));
  }
  EXPECT_EQ(copy.Cell(1, 2), "z");
}

// --- Blocks of rows ---------------------------------------------------------

using testing::RowsBlock;
using testing::RowTexts;
using Rows = std::vector<std::vector<std::string>>;

TEST(GridCellsBlocks, SetRowsWritesTheBlocksColumnsAndKeepsEveryOtherCell) {
  GridCells grid(3, 3);
  grid.SetCell(1, 2, "old");
  grid.SetCell(4, 3, "beyond");  // past the block's columns
  grid.SetCell(0, 5, "below");   // a row past the block
  const SharedRows block = RowsBlock(3, {{"a", "b"}, {"c", "", "d"}, {}});
  // Covers rows 2 to 4 and columns 0 to 2. Cells the block leaves out within that area become
  // empty, while "beyond" in column 4 and "below" in row 5 survive.
  grid.SetRows(2, block);
  EXPECT_EQ(RowTexts(grid, 1, 5, 5), (Rows{{"", "", "", "", ""},
                                           {"a", "b", "", "", ""},
                                           {"c", "", "d", "", "beyond"},
                                           {"", "", "", "", ""},
                                           {"below", "", "", "", ""}}));
  EXPECT_EQ(grid.ColCount(), 3) << "the extent stays";
  EXPECT_EQ(grid.RowCount(), 3);
  // A later write gives that row its own texts; the block and the other rows
  // stay as they were.
  grid.SetCell(1, 2, "e");
  EXPECT_EQ(grid.Cell(0, 2), "a");
  EXPECT_EQ(grid.Cell(1, 2), "e");
  EXPECT_EQ(block->Cells(0)[1], "b");
  EXPECT_EQ(grid.Cell(2, 3), "d");
}

TEST(GridCellsBlocks, CopyRowsGivesBackTheSharedBlockOnlyWhenTheRowsHoldExactlyIt) {
  GridCells grid(3, 3);
  const SharedRows block = RowsBlock(3, {{"a"}, {"b", "c"}});
  grid.SetRows(1, block);
  // Compares the pointers, not the texts: the very same block must come back without a copy.
  EXPECT_EQ(grid.CopyRows(1, 2, 3), block);
  // Each case misses the block in one way: too few rows, a row too many, a column too few, and its
  // second row alone. All must yield a new block with the same texts as the grid.
  for (const auto& [first, count, fields] :
       {std::tuple{1, 1, 3}, std::tuple{0, 3, 3}, std::tuple{1, 2, 2}, std::tuple{2, 1, 3}}) {
    const SharedRows copy = grid.CopyRows(first, std::size_t(count), fields);
    EXPECT_NE(copy, block);
    ASSERT_EQ(copy->RowCount(), std::size_t(count));
    EXPECT_EQ(copy->fieldCount, fields);
    for (int r = 0; r < count; ++r) {
      for (int c = 0; c < fields; ++c) {
        const StoredCells cells = copy->Cells(std::size_t(r));
        // A copied row may hold fewer cells than the field count; a cell it lacks counts as empty.
        EXPECT_EQ(std::size_t(c) < cells.size() ? std::string(cells[std::size_t(c)]) : "",
                  grid.Cell(c, first + r));
      }
    }
  }
  // Empty rows are copied without texts.
  EXPECT_EQ(grid.CopyRows(5, 100, 3)->text.size(), 0u);
  grid.SetCell(0, 2, "x");
  EXPECT_NE(grid.CopyRows(1, 2, 3), block) << "row 2 no longer holds the block";
}

TEST(GridCellsBlocks, TheRecorderHearsOneWriteWithTheRowsBefore) {
  struct Recorder : GridRecorder {
    // Counts single-cell records, so that a block write also split into cells would be noticed.
    void CellWritten(int, int, std::string_view, std::string_view) override { ++cells; }
    void ExtentWritten(int, int, int, int) override {}
    void RowsWritten(int first, const SharedRows& b, const SharedRows& a) override {
      row = first;
      before = b;
      after = a;
    }
    int cells = 0;
    int row = -1;
    SharedRows before;
    SharedRows after;
  } recorder;
  GridCells grid(3, 3);
  grid.SetCell(2, 1, "x");
  grid.SetRecorder(&recorder);
  const SharedRows block = RowsBlock(3, {{"1", "2", "3"}, {"4"}});
  grid.SetRows(1, block);
  EXPECT_EQ(recorder.cells, 0);
  EXPECT_EQ(recorder.row, 1);
  // The recorder gets the block that was passed in, not a copy of it.
  EXPECT_EQ(recorder.after, block);
  EXPECT_TRUE(SameCells(*recorder.before, *RowsBlock(3, {{"", "", "x"}, {}})));
  EXPECT_EQ(std::string(recorder.before->text.data(), recorder.before->text.size()), ",,x,")
      << "an empty row costs no text";
}

// Five repeats after one cell fill the six fields. Three empty repeats, or a text repeated zero
// times, leave a row equal to one without cells. The last two comparisons show that one differing
// text or a different field count is enough to make blocks unequal.
TEST(PackedRowsBuilder, RepeatedCellsAreCellsLikeAnyOther) {
  PackedRowsBuilder repeated(6);
  repeated.AddCell("7");
  repeated.AddRepeated("123", 5);
  repeated.EndRow();
  repeated.AddRepeated("", 3);
  repeated.AddRepeated("x", 0);
  repeated.EndRow();
  const SharedRows block = repeated.Take();
  EXPECT_TRUE(SameCells(*block, *RowsBlock(6, {{"7", "123", "123", "123", "123", "123"}, {}})));
  EXPECT_EQ(block->Cells(0).Joined(6), "7,123,123,123,123,123") << "as the table file holds it";
  EXPECT_FALSE(SameCells(*block, *RowsBlock(6, {{"7", "123", "123", "123", "123", "12"}, {}})));
  EXPECT_FALSE(SameCells(*block, *RowsBlock(5, {{"7", "123", "123", "123", "123"}, {}})));
}

TEST(GridCellsObserver, ExtentChangesAreAnnouncedBeforeAndAfter) {
  GridCells grid(5, 5);
  RecordingObserver observer(grid);
  grid.SetObserver(&observer);
  grid.SetColCount(8);
  // The 0 is raised to 1 before the observer is told, so both notices speak of the extent that
  // really takes effect.
  grid.SetRowCount(0);
  EXPECT_EQ(observer.calls, (std::vector<std::string>{"about 8,5 at 5x5", "changed 5,5 at 8x5",  //
                                                      "about 8,1 at 8x5", "changed 8,5 at 8x1"}));
}

TEST(GridCellsObserver, NoCallWhenTheExtentStaysTheSame) {
  GridCells grid(1, 4);
  RecordingObserver observer(grid);
  grid.SetObserver(&observer);
  grid.SetRowCount(4);
  grid.SetColCount(0);  // becomes 1, which it already is
  grid.SetColCount(1);
  EXPECT_TRUE(observer.calls.empty());
}

TEST(GridCellsObserver, CellWritesAreReported) {
  GridCells grid(2, 2);
  RecordingObserver observer(grid);
  grid.SetObserver(&observer);
  grid.SetCell(1, 0, "10");
  grid.SetCell(9, 9, "outside");
  grid.SetCell(1, 0, "");
  // Three cells are written but one call is expected, naming column 0 of the row. An observer must
  // not take that call to mean that only this cell changed.
  grid.SetRowCells(3, {"a", "b", "c"});
  EXPECT_EQ(observer.calls, (std::vector<std::string>{"cell 1,0 at 2x2", "cell 9,9 at 2x2",
                                                      "cell 1,0 at 2x2", "cell 0,3 at 2x2"}));
  // A null observer detaches the old one; the count of 4 shows that the next write no longer
  // reaches it.
  grid.SetObserver(nullptr);
  grid.SetCell(0, 0, "quiet");
  EXPECT_EQ(observer.calls.size(), 4u);
}

}  // namespace
}  // namespace vantrel
