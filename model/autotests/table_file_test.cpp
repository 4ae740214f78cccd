#include "model/table_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A literal's bytes including any NULs inside it.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

std::vector<std::string> Lines(const TableText& text) {
  return {text.lines.begin(), text.lines.end()};
}

// Reads a file into a fresh grid the way the load sequence does.
GridCells LoadTable(const std::string& name, int fieldCount) {
  const TableText text = ReadTableText(name);
  GridCells grid(fieldCount, 5);
  grid.SetRowCount(static_cast<int>(text.lines.size()));
  FillTable(grid, text.lines, fieldCount);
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
  EXPECT_EQ(Lines(ReadTableText((dir / "image.csv").string())), GetParam().lines);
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

TEST(ReadTableText, FinalLineBreakDoesNotChangeTheRowCount) {
  TempDir dir;
  WriteFile(dir / "with.csv", ",0,10,\r\n1,5,,\r\n2,,7,\r\n");
  WriteFile(dir / "without.csv", ",0,10,\r\n1,5,,\r\n2,,7,");
  const GridCells with = LoadTable((dir / "with.csv").string(), 3);
  const GridCells without = LoadTable((dir / "without.csv").string(), 3);
  EXPECT_EQ(with.RowCount(), 3);
  EXPECT_EQ(without.RowCount(), 3);
  EXPECT_EQ(BuildTableText(with), BuildTableText(without));
}

TEST(ReadTableText, UnreadableFileRaisesOpenError) {
  TempDir dir;
  fs::create_directory(dir / "image.csv");  // as root, only a folder cannot be read
  EXPECT_THROW(ReadTableText((dir / "image.csv").string()), EFOpenError);
  EXPECT_THROW(ReadTableText((dir / "missing.csv").string()), EFOpenError);
}

TEST(ReadTableText, LinesStayWithTheirBytesWhenCopiedOrMoved) {
  TempDir dir;
  WriteFile(dir / "short.csv", "a,\r\nb,");  // short enough to sit inside the string object
  TableText original = ReadTableText((dir / "short.csv").string());
  const TableText copy = original;
  TableText moved = std::move(original);
  original = TableText();
  TableText assigned;
  assigned = std::move(moved);
  for (const TableText* text : {&copy, static_cast<const TableText*>(&assigned)}) {
    EXPECT_EQ(Lines(*text), (std::vector<std::string>{"a,", "b,"}));
    for (const std::string_view line : text->lines) {
      EXPECT_GE(line.data(), text->bytes.data());
      EXPECT_LE(line.data() + line.size(), text->bytes.data() + text->bytes.size());
    }
  }
}

struct FieldCase {
  std::string line;
  int fieldCount;
  std::vector<std::string> fields;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.line) << " into " << c.fieldCount;
}

class SplitFieldsCase : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SplitFieldsCase, GivesExactlyTheFieldCount) {
  EXPECT_EQ(SplitFields(GetParam().line, GetParam().fieldCount), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitFieldsCase,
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

TEST(SplitFields, LongLinesAreReadWhole) {
  const std::string first(5000, '1');
  const std::string second(70000, '2');
  EXPECT_EQ(SplitFields(first + "," + second + ",", 3),
            (std::vector<std::string>{first, second, ""}));
}

TEST(FillTable, WritesOnlyTheFieldCountAndOneNotificationPerRow) {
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
  const std::vector<std::string_view> lines = {"a,b,c,d,", "e,f,"};
  FillTable(grid, lines, 3);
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
    try {
      SaveTable(SmallTable(), name.string());
      ADD_FAILURE() << "saved " << name;
    } catch (const EFCreateError& e) {
      EXPECT_EQ(e.Message(), "ファイル " + name.string() + " を作成できません");
    }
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
  const pid_t child = ::fork();
  if (child == 0) {
    // A file size limit the new table exceeds; without SIGXFSZ the write fails with EFBIG.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &small);
    GridCells big(66, 2000);
    for (int r = 0; r < 2000; ++r) {
      big.SetCell(1, r, std::to_string(r));
    }
    try {
      SaveTable(big, name);
    } catch (const EFCreateError&) {
      ::_exit(0);
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved anyway, 2: another failure";
  EXPECT_EQ(ReadFile(name), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace vantrel
