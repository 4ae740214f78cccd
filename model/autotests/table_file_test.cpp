// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving the table file. One file, as loading and saving share
// the table builders and round trips check both at once.
#include "model/table_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "support/expect_error.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::ErrorMessage;
using testing::FileSizeLimit;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A literal's bytes including any NULs inside it.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

std::vector<std::string> Lines(const PackedRows& table) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < table.RowCount(); ++i) {
    lines.emplace_back(table.Line(i));
  }
  return lines;
}

PackedRows Cut(std::string_view bytes, int fieldCount) {
  PackedRows table;
  table.text.resize(bytes.size());
  std::copy(bytes.begin(), bytes.end(), table.text.data());
  CutTable(table, fieldCount);
  return table;
}

// Reads a file into a fresh grid the way the load sequence does.
GridCells LoadTable(const std::string& name, int fieldCount) {
  GridCells grid(fieldCount, 5);
  LoadTable(grid, name, fieldCount);
  return grid;
}

// Four columns, two rows: the header row and line 1 with a gap.
GridCells SmallTable() {
  GridCells grid(4, 2);
  grid.SetRowCells(0, {"", "0", "10", "20"});
  grid.SetRowCells(1, {"1", "300", "", "298"});
  return grid;
}

TEST(BuildTableText, FollowsEveryCellWithACommaAndEndsLinesWithCrLf) {
  EXPECT_EQ(BuildTableText(SmallTable()), ",0,10,20,\r\n1,300,,298,\r\n");
}

TEST(BuildTableText, WritesExactlyTheExtent) {
  GridCells grid(2, 3);
  grid.SetCell(0, 0, "a");
  grid.SetCell(1, 2, "b");
  grid.SetCell(2, 0, "right of the extent");
  grid.SetCell(0, 3, "below the extent");
  EXPECT_EQ(BuildTableText(grid), "a,,\r\n,,\r\n,b,\r\n");
  grid.SetColCount(3);
  grid.SetRowCount(4);
  EXPECT_EQ(BuildTableText(grid),
            "a,,right of the extent,\r\n,,,\r\n,b,,\r\nbelow the extent,,,\r\n");
}

// Rows loaded from a file are written as one run each; the bytes must be the
// ones the same cells give when typed in one by one, whatever the extent.
TEST(BuildTableText, LoadedRowsWriteAsTheSameCellsTypedIn) {
  TempDir dir;
  WriteFile(dir / "image.csv", ",0,10,20,\r\n1,5,,7\r\n\r\n3,x\r\n4,a,b,c,d,e,f\r\n");
  for (const int fieldCount : {0, 1, 3, 4, 6}) {
    for (const int colCount : {1, 2, 4, 5, 9}) {
      GridCells loaded(colCount, 1);
      LoadTable(loaded, (dir / "image.csv").string(), fieldCount);
      loaded.SetColCount(colCount);
      loaded.SetCell(2, 3, "edited");
      GridCells typed(colCount, loaded.RowCount());
      for (int r = 0; r < loaded.RowCount(); ++r) {
        for (int c = 0; c < 10; ++c) {
          typed.SetCell(c, r, std::string(loaded.Cell(c, r)));
        }
      }
      EXPECT_EQ(BuildTableText(loaded), BuildTableText(typed))
          << fieldCount << " fields, " << colCount << " columns";
    }
  }
}

// A picture's table before anything is entered: the x of each column and
// the line numbers, any of them empty; anything else is an entry.
TEST(HoldsOnlyLabels, IsTrueForTheLabelsTheProgramWritesOnly) {
  const auto labelled = [] {
    GridCells grid(4, 3);
    grid.SetRowCells(0, {"", "0", "10", "20"});
    grid.SetCell(0, 1, "1");
    grid.SetCell(0, 2, "2");
    return grid;
  };
  struct Case {
    const char* name;
    int col, row;
    const char* text;
    bool onlyLabels;
  };
  const Case cases[] = {
      {"as labelled", 1, 1, "", true},
      {"a height", 3, 2, "5", false},
      {"a height of 0", 1, 1, "0", false},
      {"a label emptied", 0, 2, "", true},
      {"an x emptied", 2, 0, "", true},
      {"a line's own name", 0, 1, "upper", false},
      {"another line's number", 0, 1, "2", false},
      {"another x", 2, 0, "20", false},
      {"the corner", 0, 0, "0", false},
      {"right of the extent", 4, 1, "5", true},
      {"below the extent", 1, 3, "5", true},
  };
  for (const Case& c : cases) {
    GridCells grid = labelled();
    grid.SetCell(c.col, c.row, c.text);
    EXPECT_EQ(HoldsOnlyLabels(grid), c.onlyLabels) << c.name;
  }
  GridCells rows(4, 1);
  rows.SetRowCells(0, {"", "0", "10", "20"});
  for (int r = 1; r < 2000; ++r) {
    rows.SetRowCount(r + 1);
    rows.SetCell(0, r, std::to_string(r));
  }
  EXPECT_TRUE(HoldsOnlyLabels(rows)) << "rows added by the current line";
  rows.SetCell(3, 1999, "7");
  EXPECT_FALSE(HoldsOnlyLabels(rows));
}

// Equal for the tables that write the same file, whatever their cells beyond
// the extent; a changed cell or extent changes it.
TEST(FingerprintOf, TellsApartTheTablesThatWriteDifferentFiles) {
  const GridCells table = SmallTable();
  const std::string text = BuildTableText(table);
  EXPECT_EQ(FingerprintOf(table).size, text.size());
  GridCells same = SmallTable();
  same.SetCell(7, 0, "beyond the extent");
  EXPECT_EQ(FingerprintOf(same), FingerprintOf(table));
  GridCells cell = SmallTable();
  cell.SetCell(2, 1, "299");
  GridCells extent = SmallTable();
  extent.SetRowCount(3);
  GridCells swapped = SmallTable();
  swapped.SetRowCells(1, {"1", "298", "", "300"});
  for (const GridCells* other : {&cell, &extent, &swapped}) {
    EXPECT_NE(FingerprintOf(*other), FingerprintOf(table)) << BuildTableText(*other);
  }
}

TEST(BuildTableText, ATableOfCColumnsWritesCCommasOnEveryLine) {
  for (const int columns : {1, 2, 66, 401}) {
    GridCells grid(columns, 7);
    for (int r = 0; r < 7; r += 2) {
      for (int c = 0; c < columns; c += 3) {
        grid.SetCell(c, r, std::to_string(r * 1000 + c));
      }
    }
    const std::string text = BuildTableText(grid);
    std::size_t lines = 0;
    for (std::size_t start = 0; start < text.size(); ++lines) {
      const std::size_t end = text.find("\r\n", start);
      ASSERT_NE(end, std::string::npos);
      const std::string_view line(text.data() + start, end - start);
      EXPECT_EQ(std::count(line.begin(), line.end(), ','), columns) << line;
      EXPECT_EQ(line.back(), ',');
      start = end + 2;
    }
    EXPECT_EQ(lines, 7u);
  }
}

struct LineCase {
  std::string bytes;
  std::vector<std::string> lines;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.bytes);
}

class ReadTableLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadTableLines, SplitsAtEveryKindOfLineBreak) {
  TempDir dir;
  WriteFile(dir / "image.csv", GetParam().bytes);
  PackedRows table;
  ReadTable((dir / "image.csv").string(), 1, table);
  EXPECT_EQ(Lines(table), GetParam().lines);
}

// The reader stops cutting at a row limit and counts the lines instead, to
// name them in its refusal: both must agree with the cut on every kind of
// break.
TEST_P(ReadTableLines, RowLimitStopsTheCutAtTheFirstRowPastItAndCountLinesAgrees) {
  const std::string& bytes = GetParam().bytes;
  const std::size_t lines = GetParam().lines.size();
  EXPECT_EQ(CountLines(bytes), lines);
  PackedRows table = Cut(bytes, 1);
  CutOptions options;
  options.maxRows = lines;
  EXPECT_TRUE(CutTable(table, 1, options));
  EXPECT_EQ(Lines(table), GetParam().lines);
  if (lines > 0) {
    options.maxRows = lines - 1;
    EXPECT_FALSE(CutTable(table, 1, options));
    EXPECT_EQ(table.RowCount(), 0u);
  }
}

// Every line and every cell of a cut text, rows that keep 64-bit ends marked.
struct CutResult {
  std::vector<std::string> lines;
  std::vector<std::vector<std::string>> cells;
  std::size_t wideRows = 0;
  bool operator==(const CutResult&) const = default;
};

CutResult CutWith(const std::string& text, int fieldCount, const CutOptions& options) {
  PackedRows table;
  table.text.resize(text.size());
  std::copy(text.begin(), text.end(), table.text.data());
  CutTable(table, fieldCount, options);
  CutResult result;
  result.lines = Lines(table);
  for (std::size_t r = 0; r < table.RowCount(); ++r) {
    const StoredCells cells = table.Cells(r);
    result.cells.emplace_back();
    for (std::size_t c = 0; c < cells.size(); ++c) {
      result.cells.back().emplace_back(cells[c]);
    }
    result.wideRows += table.rows[r].wide ? 1 : 0;
  }
  return result;
}

using Kernels = CutOptions::Kernels;

// The vector versions look at sixteen or sixty-four bytes at a time: a line
// break or comma at every position of a block, a CR LF split across two
// blocks, and rows with more or fewer commas than fields must cut exactly as
// the byte-at-a-time version does.
TEST(CutTable, EveryVersionCutsAsThePortableOne) {
  std::mt19937 random(2024);
  const std::string alphabet = ",,,,\r\n0123456789x";
  for (int round = 0; round < 400; ++round) {
    std::string text(random() % 300, ' ');
    for (char& c : text) {
      c = alphabet[random() % alphabet.size()];
    }
    for (const int fieldCount : {0, 1, 3, 8, 70}) {
      const CutResult portable = CutWith(text, fieldCount, {Kernels::Portable});
      EXPECT_EQ(CutWith(text, fieldCount, {Kernels::UpToSse}), portable)
          << ::testing::PrintToString(text) << " into " << fieldCount;
      EXPECT_EQ(CutWith(text, fieldCount, {Kernels::Fastest}), portable)
          << ::testing::PrintToString(text) << " into " << fieldCount;
    }
  }
}

TEST(CutTable, BreaksAndCommasCutAlikeAtEveryPositionOfABlock) {
  for (std::size_t pad = 0; pad < 140; ++pad) {
    const std::string head(pad, 'x');
    for (const std::string_view lineEnd : {"\r\n", "\r", "\n"}) {
      const std::string text = head + ",1" + std::string(lineEnd) + "2,3";
      const CutResult expected{{head + ",1", "2,3"}, {{head, "1"}, {"2", "3"}}, 0};
      for (const Kernels kernels : {Kernels::Fastest, Kernels::UpToSse, Kernels::Portable}) {
        EXPECT_EQ(CutWith(text, 2, {kernels}), expected)
            << "pad " << pad << " break " << ::testing::PrintToString(std::string(lineEnd));
      }
    }
  }
}

// Rows too long for 32-bit cell ends (4 GiB) take another path; lowering the
// limit sends short rows there, which must give the same cells.
TEST(CutTable, RowsTooLongForNarrowEndsGiveTheSameCells) {
  const std::string text = "a,bb,ccc,\r\n" + std::string(200, 'y') + "," + std::string(90, 'z') +
                           "\r\n,,\nshort\r" + std::string(100, 'w') + ",v";
  for (const int fieldCount : {1, 2, 4}) {
    for (const Kernels kernels : {Kernels::Fastest, Kernels::UpToSse, Kernels::Portable}) {
      CutResult wide = CutWith(text, fieldCount, {kernels, 8});
      EXPECT_EQ(wide.wideRows, 3u);  // the first, the second and the last row
      wide.wideRows = 0;
      EXPECT_EQ(wide, CutWith(text, fieldCount, {kernels})) << "into " << fieldCount;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTableLines,
    ::testing::Values(LineCase{"", {}}, LineCase{"a", {"a"}}, LineCase{"a\r\n", {"a"}},
                      LineCase{"a\r\n\r\n", {"a", ""}}, LineCase{"\r\n", {""}},
                      LineCase{"\n\n\n", {"", "", ""}}, LineCase{"a\rb\r", {"a", "b"}},
                      LineCase{"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
                      LineCase{"a\n\rb", {"a", "", "b"}},  // LF then CR: two breaks
                      LineCase{"a\r\r\nb", {"a", "", "b"}},
                      LineCase{Bytes("x\0y\n\0"), {Bytes("x\0y"), Bytes("\0")}}));

TEST(LoadTable, FinalLineBreakDoesNotChangeTheRowCount) {
  TempDir dir;
  WriteFile(dir / "with.csv", ",0,10,\r\n1,5,,\r\n2,,7,\r\n");
  WriteFile(dir / "without.csv", ",0,10,\r\n1,5,,\r\n2,,7,");
  const GridCells with = LoadTable((dir / "with.csv").string(), 3);
  const GridCells without = LoadTable((dir / "without.csv").string(), 3);
  EXPECT_EQ(with.RowCount(), 3);
  EXPECT_EQ(without.RowCount(), 3);
  EXPECT_EQ(BuildTableText(with), BuildTableText(without));
}

TEST(LoadTable, UnreadableFileRaisesOpenErrorAndLeavesTheGridAsItWas) {
  TempDir dir;
  fs::create_directory(dir / "image.csv");  // as root, only a folder cannot be read
  WriteFile(dir / "good.csv", "a,b,\r\nc,d,\r\n");
  GridCells grid(3, 1);
  LoadTable(grid, (dir / "good.csv").string(), 2);
  const std::string before = BuildTableText(grid);
  EXPECT_THROW(LoadTable(grid, (dir / "image.csv").string(), 2), EFOpenError);
  EXPECT_THROW(LoadTable(grid, (dir / "missing.csv").string(), 2), EFOpenError);
  EXPECT_EQ(BuildTableText(grid), before);
  EXPECT_EQ(grid.Cell(1, 1), "d");
}

// Loading the bytes from memory is loading the file: the same rows, cells and
// RowCount, into a fresh grid and into one that earlier loads and edits used.
TEST(LoadTable, FromMemoryGivesWhatTheFileGives) {
  TempDir dir;
  struct Case {
    std::string text;
    int fieldCount;
  };
  const std::vector<Case> cases = {
      {",0,10,\r\n1,5,,\r\n2,,7,\r\n", 3},
      {"a,b\rc\nd,e,f,g,\r\n\r\n", 2},
      {Bytes("x,\0,y,\r\n\0\r\n"), 4},
      {"no comma", 1},
      {"", 3},
      {"1,2,3,\r\n", 0},
  };
  GridCells usedByFile(6, 2);
  GridCells usedByText(6, 2);
  for (GridCells* grid : {&usedByFile, &usedByText}) {
    grid->SetCell(5, 0, "kept");
    grid->SetRowCells(3, {"p", "q", "r", "s", "t"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" with " << c.fieldCount);
    WriteFile(dir / "image.csv", c.text);
    const std::string name = (dir / "image.csv").string();
    GridCells fromFile(c.fieldCount, 5);
    GridCells fromText(c.fieldCount, 5);
    EXPECT_EQ(LoadTableText(fromText, c.text, c.fieldCount),
              LoadTable(fromFile, name, c.fieldCount));
    EXPECT_EQ(fromText.RowCount(), fromFile.RowCount());
    EXPECT_EQ(BuildTableText(fromText), BuildTableText(fromFile));

    EXPECT_EQ(LoadTableText(usedByText, c.text, c.fieldCount),
              LoadTable(usedByFile, name, c.fieldCount));
    EXPECT_EQ(usedByText.RowCount(), usedByFile.RowCount());
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 6; ++col) {
        EXPECT_EQ(usedByText.Cell(col, row), usedByFile.Cell(col, row)) << col << ", " << row;
      }
    }
  }
}

// Each load reuses the memory of the one before: the cells of a load must be
// the new file's whatever the earlier files held, rows not in the new file
// included.
TEST(LoadTable, LoadingAgainGivesTheNewFileWhateverCameBefore) {
  TempDir dir;
  WriteFile(dir / "long.csv", "1,22,333,\r\n4,55,666,\r\n7,88,999,\r\n");
  WriteFile(dir / "short.csv", "a,b,\r\n");
  WriteFile(dir / "wide.csv", "p,q,r,s,t,\r\n");
  GridCells grid(3, 1);
  EXPECT_EQ(LoadTable(grid, (dir / "long.csv").string(), 3), 3);
  EXPECT_EQ(LoadTable(grid, (dir / "short.csv").string(), 3), 1);
  EXPECT_EQ(LoadTable(grid, (dir / "wide.csv").string(), 3), 1);
  EXPECT_EQ(LoadTable(grid, (dir / "short.csv").string(), 2), 1);
  // Row 0: a, b from the last load, cell 2 from the one before it.
  EXPECT_EQ(grid.Cell(0, 0), "a");
  EXPECT_EQ(grid.Cell(1, 0), "b");
  EXPECT_EQ(grid.Cell(2, 0), "r");
  EXPECT_EQ(grid.Cell(3, 0), "");
  // Rows beyond the later files keep what the first load put there.
  EXPECT_EQ(grid.Cell(2, 1), "666");
  EXPECT_EQ(grid.Cell(1, 2), "88");
  EXPECT_EQ(grid.RowCount(), 1);
}

struct FieldCase {
  std::string line;
  int fieldCount;
  std::vector<std::string> fields;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.line) << " into " << c.fieldCount;
}

// The cells a line gives a grid that held other texts in every cell before.
std::vector<std::string> FieldsOf(const std::string& line, int fieldCount) {
  GridCells grid(1, 1);
  for (int c = 0; c <= fieldCount; ++c) {
    grid.SetCell(c, 0, "old");
  }
  grid.SetPackedRows(Cut(line + "\r\n", fieldCount));
  std::vector<std::string> fields;
  for (int c = 0; c < fieldCount; ++c) {
    fields.emplace_back(grid.Cell(c, 0));
  }
  EXPECT_EQ(grid.Cell(fieldCount, 0), "old") << "the cell after the fields changed";
  return fields;
}

class LineFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(LineFields, GivesExactlyTheFieldCount) {
  EXPECT_EQ(FieldsOf(GetParam().line, GetParam().fieldCount), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineFields,
    ::testing::Values(FieldCase{",0,10,20,", 4, {"", "0", "10", "20"}},
                      FieldCase{"1,300,,298,", 4, {"1", "300", "", "298"}},
                      // a last field without its comma is still read
                      FieldCase{"1,300,,298", 4, {"1", "300", "", "298"}},
                      FieldCase{"1,300", 4, {"1", "300", "", ""}},
                      FieldCase{"label", 3, {"label", "", ""}}, FieldCase{"", 2, {"", ""}},
                      // fields beyond the count are ignored, missing ones are empty
                      FieldCase{"a,b,c,d,e,", 3, {"a", "b", "c"}},
                      FieldCase{"a,b,", 4, {"a", "b", "", ""}}, FieldCase{",,,", 2, {"", ""}},
                      FieldCase{"x,y", 1, {"x"}}, FieldCase{"x,y", 0, {}},
                      FieldCase{Bytes("\0,\xff\xfe,"), 2, {Bytes("\0"), "\xff\xfe"}}));

TEST(LineFieldsLong, LongLinesAreReadWhole) {
  const std::string first(5000, '1');
  const std::string second(70000, '2');
  EXPECT_EQ(FieldsOf(first + "," + second + ",", 3), (std::vector<std::string>{first, second, ""}));
}

TEST(SetPackedRows, WritesOnlyTheFieldCountAndOneNotificationPerRow) {
  struct Counter : GridObserver {
    void ExtentAboutToChange(int, int) override { ++extent; }
    void ExtentChanged(int, int) override { ++extent; }
    void CellChanged(int, int) override { ++cells; }
    int extent = 0;
    int cells = 0;
  } counter;
  GridCells grid(3, 2);
  grid.SetCell(3, 0, "beyond the fields");
  grid.SetCell(0, 5, "beyond the lines");
  grid.SetObserver(&counter);
  grid.SetPackedRows(Cut("a,b,c,d,\r\ne,f,", 3));
  EXPECT_EQ(counter.cells, 2);
  EXPECT_EQ(counter.extent, 0);
  EXPECT_EQ(grid.ColCount(), 3);
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cell(2, 0), "c");
  EXPECT_EQ(grid.Cell(3, 0), "beyond the fields");
  EXPECT_EQ(grid.Cell(2, 1), "");
  EXPECT_EQ(grid.Cell(0, 5), "beyond the lines");
}

TEST(TableFileRoundTrip, SavedTableReadsBackCellForCell) {
  TempDir dir;
  GridCells grid(66, 9);
  for (int c = 1; c < 66; ++c) {
    grid.SetCell(c, 0, std::to_string((c - 1) * 10));
  }
  for (int r = 1; r < 9; ++r) {
    grid.SetCell(0, r, std::to_string(r));
    for (int c = 1; c < 66; c += r) {
      grid.SetCell(c, r, std::to_string(480 - r * c));
    }
  }
  grid.SetCell(70, 3, "outside");  // not written, so not read back
  const std::string name = (dir / "image.csv").string();
  SaveTable(grid, name);
  EXPECT_EQ(ReadFile(name), BuildTableText(grid));

  const GridCells back = LoadTable(name, 66);
  EXPECT_EQ(back.RowCount(), 9);
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 66; ++c) {
      EXPECT_EQ(back.Cell(c, r), grid.Cell(c, r)) << "cell (" << c << ", " << r << ")";
    }
  }
  EXPECT_EQ(back.Cell(70, 3), "");
}

TEST(TableFileRoundTrip, FileReadAndSavedAgainIsByteForByteTheSame) {
  TempDir dir;
  // NULs, bytes that are not UTF-8, Japanese text, a line longer than 4096.
  const std::string bytes = Bytes(",0,10,\r\n1,\0x\0,\xff\xfe\x80,\r\n") +
                            "\xE7\x94\xBB\xE5\x83\x8F," + std::string(5000, '9') + ",,\r\n";
  WriteFile(dir / "image.csv", bytes);
  const GridCells grid = LoadTable((dir / "image.csv").string(), 3);
  EXPECT_EQ(grid.Cell(1, 1), Bytes("\0x\0"));
  EXPECT_EQ(grid.Cell(2, 1), "\xff\xfe\x80");
  SaveTable(grid, (dir / "again.csv").string());
  EXPECT_EQ(ReadFile(dir / "again.csv"), bytes);
}

TEST(TableFileRoundTrip, ACellHoldingACommaSplitsAndShiftsTheRow) {
  TempDir dir;
  GridCells grid(4, 2);
  grid.SetRowCells(1, {"1", "1,2", "3", "4"});
  const std::string name = (dir / "image.csv").string();
  SaveTable(grid, name);
  EXPECT_EQ(ReadFile(name), ",,,,\r\n1,1,2,3,4,\r\n");
  const GridCells back = LoadTable(name, 4);
  EXPECT_EQ(back.Cell(1, 1), "1");
  EXPECT_EQ(back.Cell(2, 1), "2");
  EXPECT_EQ(back.Cell(3, 1), "3");  // the row's last field, "4", is lost
}

TEST(TableFileRoundTrip, EmptyFileGivesNoLinesAndOneRow) {
  TempDir dir;
  WriteFile(dir / "image.csv", "");
  const GridCells grid = LoadTable((dir / "image.csv").string(), 3);
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(BuildTableText(grid), ",,,\r\n");
}

TEST(SaveTable, FailureRaisesCreateErrorAndWritesNothing) {
  TempDir dir;
  fs::create_directory(dir / "folder.csv");
  for (const fs::path& name : {dir / "missing" / "image.csv", dir / "folder.csv"}) {
    EXPECT_EQ(ErrorMessage<EFCreateError>([&] { SaveTable(SmallTable(), name.string()); }),
              "ファイル " + name.string() + " を作成できません");
  }
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_TRUE(fs::is_empty(dir / "folder.csv"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SaveTable, FailureHalfwayKeepsTheOldFileByteForByte) {
  TempDir dir;
  const std::string name = (dir / "image.csv").string();
  const std::string old = ",0,10,\r\n1,\xff,7,\r\n";
  WriteFile(name, old);
  GridCells big(66, 2000);
  for (int r = 0; r < 2000; ++r) {
    big.SetCell(1, r, std::to_string(r));
  }
  {
    // A file size limit the new table exceeds: a write beyond it fails with EFBIG.
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok());
    EXPECT_THROW(SaveTable(big, name), EFCreateError);
  }
  EXPECT_EQ(ReadFile(name), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace vantrel
