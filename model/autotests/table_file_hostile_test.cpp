// SPDX-License-Identifier: GPL-3.0-or-later
// Table files as a user may find them beside a picture: huge, with odd line
// breaks, with bytes that are not text, or not files at all. Each is either
// read whole, and saved back without a byte changed, or refused with the
// file-open error that names it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "model/table_file.h"
#include "platform/core/errors.h"
#include "platform/core/grid_cells.h"
#include "support/child_process.h"
#include "support/expect_error.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::ErrorMessage;
using testing::TempDir;
using testing::WriteFile;

// A literal's bytes including any NULs inside it.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// Reads the file into a fresh table as start-up does: the extent from the line
// count, then `fieldCount` fields of every line.
GridCells Load(const std::string& name, int fieldCount) {
  GridCells grid(fieldCount, 5);
  LoadTable(grid, name, fieldCount);
  return grid;
}

// Compares texts too long to print: a failure shows sizes and the first
// differing byte, never megabytes.
::testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) {
    return ::testing::AssertionSuccess();
  }
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
    ++at;
  }
  return ::testing::AssertionFailure() << actual.size() << " bytes instead of " << expected.size()
                                       << ", first difference at byte " << at;
}

TEST(HostileTableFile, AMillionLinesAreReadWholeAndSavedBackUnchanged) {
  constexpr int kLines = 1'000'000;
  constexpr int kFields = 6;  // a picture 40 to 49 pixels wide
  std::string bytes = ",0,10,20,30,40,\r\n";
  bytes.reserve(std::size_t(kLines) * 24);
  for (int r = 1; r < kLines; ++r) {
    const std::string label = std::to_string(r);
    bytes += label + "," + std::to_string(r % 997 + 1) + ",," + std::to_string(r % 13 + 1) + ",," +
             (r % 2 == 0 ? label : "") + ",\r\n";
  }
  TempDir dir;
  const std::string name = (dir / "image.csv").string();
  WriteFile(name, bytes);

  const GridCells grid = Load(name, kFields);

  EXPECT_EQ(grid.RowCount(), kLines);
  EXPECT_EQ(grid.Cell(0, 1), "1");
  EXPECT_EQ(grid.Cell(1, 1), "2");
  EXPECT_EQ(grid.Cell(3, 500'000), std::to_string(500'000 % 13 + 1));
  EXPECT_EQ(grid.Cell(0, kLines - 1), std::to_string(kLines - 1));
  EXPECT_EQ(grid.Cell(1, kLines - 1), std::to_string((kLines - 1) % 997 + 1));
  EXPECT_EQ(grid.Cell(5, kLines - 1), "");
  EXPECT_EQ(grid.Cell(5, kLines - 2), std::to_string(kLines - 2));
  EXPECT_EQ(grid.Cell(0, kLines), "") << "nothing past the last line";
  EXPECT_TRUE(SameBytes(BuildTableText(grid), bytes));
}

// Lines times the picture's columns beyond the cell limit: refused with the
// cells named, before any row reaches the table, which keeps its extent and
// texts. A 16384-pixel-wide picture has 1640 columns; 60,975 lines of them
// are the most the limit allows.
struct TooManyCellsCase {
  const char* name;
  int lines;
  const char* lineEnd;
  bool finalBreak;
  std::int64_t refusedCells;  // 0 when the file is read
};

void PrintTo(const TooManyCellsCase& c, std::ostream* os) {
  *os << c.name;
}

class TooManyCells : public ::testing::TestWithParam<TooManyCellsCase> {};

TEST_P(TooManyCells, RefusedBeforeTheTableChangesWhenLinesTimesColumnsPassTheLimit) {
  constexpr int kColumns = 1640;
  const TooManyCellsCase& c = GetParam();
  std::string bytes;
  for (int i = 0; i < c.lines; ++i) {
    bytes += std::to_string(i) + ",7";
    if (i + 1 < c.lines || c.finalBreak) {
      bytes += c.lineEnd;
    }
  }
  TempDir dir;
  const std::string name = (dir / "image.csv").string();
  WriteFile(name, bytes);
  GridCells grid(kColumns, 5);
  grid.SetRowCells(1, {"1", "300"});
  grid.SetCell(kColumns - 1, 4, "12");

  try {
    EXPECT_EQ(LoadTable(grid, name, kColumns), c.lines);
    EXPECT_EQ(c.refusedCells, 0) << "read although over the limit";
    EXPECT_EQ(grid.RowCount(), c.lines);
    EXPECT_EQ(grid.Cell(0, c.lines - 1), std::to_string(c.lines - 1));
    return;
  } catch (const ETableTooLarge& e) {
    EXPECT_EQ(e.Cells(), c.refusedCells);
  }
  EXPECT_EQ(grid.ColCount(), kColumns);
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.Cell(0, 1), "1");
  EXPECT_EQ(grid.Cell(1, 1), "300");
  EXPECT_EQ(grid.Cell(0, 2), "");
  EXPECT_EQ(grid.Cell(kColumns - 1, 4), "12");
}

INSTANTIATE_TEST_SUITE_P(
    SixteenThousandPixelsWide, TooManyCells,
    ::testing::Values(TooManyCellsCase{"AtTheLimit", 60'975, "\r\n", true, 0},
                      TooManyCellsCase{"OneLinePast", 60'976, "\r\n", true, 100'000'640},
                      // The line past the limit is the last, without a break after it.
                      TooManyCellsCase{"OneLinePastNoFinalBreak", 60'976, "\r", false, 100'000'640},
                      TooManyCellsCase{"AMillionLines", 1'000'000, "\n", true, 1'640'000'000}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr std::size_t k50MB = std::size_t{50} << 20;

struct LongLine {
  std::string bytes;  // the whole file: one line of about 50 MB, no line break
  std::vector<std::string> fields;
};

struct LongLineCase {
  const char* name;
  LongLine (*make)();  // made when the case runs, not kept for the whole run
};

void PrintTo(const LongLineCase& c, std::ostream* os) {
  *os << c.name;
}

class LongLineTest : public ::testing::TestWithParam<LongLineCase> {};

TEST_P(LongLineTest, IsOneRowWithTheFieldsThePictureHasRoomFor) {
  const LongLine line = GetParam().make();
  TempDir dir;
  const std::string name = (dir / "image.csv").string();
  WriteFile(name, line.bytes);

  const GridCells grid = Load(name, 5);

  ASSERT_EQ(grid.RowCount(), 1);
  std::string saved;
  for (int k = 0; k < 5; ++k) {
    EXPECT_TRUE(SameBytes(grid.Cell(k, 0), line.fields[std::size_t(k)])) << "field " << k;
    saved += line.fields[std::size_t(k)] + ",";
  }
  EXPECT_EQ(grid.Cell(5, 0), "") << "fields beyond the picture are not kept";
  EXPECT_TRUE(SameBytes(BuildTableText(grid), saved + "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(FiftyMegabytes, LongLineTest,
                         ::testing::Values(
                             // One field of 50 MB: kept whole, although no redraw could convert it.
                             LongLineCase{
                                 "OneHugeField",
                                 [] {
                                   const std::string digits(k50MB, '7');
                                   return LongLine{"1," + digits + ",", {"1", digits, "", "", ""}};
                                 }},
                             // 25 million fields: the sixth and later are beyond the picture.
                             LongLineCase{"ManyFields",
                                          [] {
                                            std::string fives;
                                            fives.reserve(k50MB);
                                            while (fives.size() < k50MB) {
                                              fives += "5,";
                                            }
                                            return LongLine{fives, {"5", "5", "5", "5", "5"}};
                                          }},
                             LongLineCase{"NoCommaAtAll",
                                          [] {
                                            const std::string digits(k50MB, '7');
                                            return LongLine{digits, {digits, "", "", "", ""}};
                                          }},
                             LongLineCase{"OnlyNuls",
                                          [] {
                                            const std::string nuls(k50MB, '\0');
                                            return LongLine{nuls, {nuls, "", "", "", ""}};
                                          }}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BreakCase {
  const char* name;
  std::string bytes;
  std::string saved;  // what Save writes after reading it
};

void PrintTo(const BreakCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.bytes);
}

const std::string kTableCrLf = ",0,10,\r\n1,5,6,\r\n2,,7,\r\n";

class LineBreaks : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaks, EveryKindEndsALineAndSaveWritesCrLf) {
  TempDir dir;
  const std::string name = (dir / "image.csv").string();
  WriteFile(name, GetParam().bytes);
  EXPECT_EQ(BuildTableText(Load(name, 3)), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LineBreaks,
    ::testing::Values(BreakCase{"CrOnly", ",0,10,\r1,5,6,\r2,,7,\r", kTableCrLf},
                      BreakCase{"CrOnlyNoFinalBreak", ",0,10,\r1,5,6,\r2,,7,", kTableCrLf},
                      BreakCase{"LfOnly", ",0,10,\n1,5,6,\n2,,7,\n", kTableCrLf},
                      BreakCase{"Mixed", ",0,10,\r1,5,6,\n2,,7,\r\n", kTableCrLf},
                      BreakCase{"MixedNoFinalBreak", ",0,10,\n1,5,6,\r\n2,,7,", kTableCrLf},
                      // LF then CR is two breaks, CR CR LF too: an empty row between.
                      BreakCase{"LfCr", ",0,10,\n\r1,5,6,\r\n", ",0,10,\r\n,,,\r\n1,5,6,\r\n"},
                      BreakCase{"CrCrLf", ",0,10,\r\r\n1,5,6,\r\n", ",0,10,\r\n,,,\r\n1,5,6,\r\n"},
                      // Only one final empty line is dropped.
                      BreakCase{"TwoFinalBreaks", ",0,10,\r\r", ",0,10,\r\n,,,\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostileTableFile, NulsAndBytesThatAreNotUtf8AreKeptByteForByte) {
  // Row by row, three fields each; every cell a different kind of hostile text.
  const std::vector<std::vector<std::string>> cells = {
      {"\xEF\xBB\xBF", "0", "10"},  // a byte order mark before the corner
      {Bytes("\0"), Bytes("1\0002"), Bytes("\0\0")},
      {"\x80", "\xC0\x80", "\xED\xA0\x80"},          // lone continuation, overlong NUL, surrogate
      {"\xF4\x90\x80\x80", "\xFF\xFE", "\xE3\x81"},  // beyond U+10FFFF, never UTF-8, cut short
      {"\x82\xA0\x82\xA2", "\xE9t\xE9", "\x1A"},     // Shift_JIS, Latin-1, the DOS end of file
      {"\t\"quoted\"\t", " ", "\x7F"},
  };
  std::string bytes;
  for (const auto& row : cells) {
    for (const std::string& cell : row) {
      bytes += cell + ",";
    }
    bytes += "\r\n";
  }
  TempDir dir;
  const std::string name = (dir / "image.csv").string();
  WriteFile(name, bytes);

  GridCells grid = Load(name, 3);

  ASSERT_EQ(grid.RowCount(), int(cells.size()));
  for (int r = 0; r < grid.RowCount(); ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(grid.Cell(c, r), cells[std::size_t(r)][std::size_t(c)])
          << "cell " << c << ", " << r;
    }
  }
  SaveTable(grid, (dir / "saved.csv").string());
  EXPECT_EQ(testing::ReadFile(dir / "saved.csv"), bytes);
}

struct UnreadableCase {
  const char* name;
  // Makes the thing called image.csv in `dir`.
  void (*make)(const TempDir& dir);
};

void PrintTo(const UnreadableCase& c, std::ostream* os) {
  *os << c.name;
}

// Reads dir/image.csv; "" when it was refused with exactly the file-open error
// naming it, otherwise what happened instead.
std::string RefusalProblem(const TempDir& dir) {
  const std::string name = (dir / "image.csv").string();
  PackedRows table;
  const std::string message = ErrorMessage<EFOpenError>([&] { ReadTable(name, 3, table); });
  if (message == testing::kNothingThrown) {
    return "read " + std::to_string(table.text.size()) + " bytes";
  }
  return message == "ファイル " + name + " は開けません" ? "" : "instead: " + message;
}

class UnreadableTableFile : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableTableFile, IsRefusedAtOnceWithTheOpenErrorNamingIt) {
  TempDir dir;
  GetParam().make(dir);
  EXPECT_EQ(RefusalProblem(dir), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableTableFile,
    ::testing::Values(
        UnreadableCase{"Folder", [](const TempDir& d) { fs::create_directory(d / "image.csv"); }},
        UnreadableCase{"LinkToAFolder",
                       [](const TempDir& d) {
                         fs::create_directory(d / "data");
                         fs::create_symlink(d / "data", d / "image.csv");
                       }},
        // A pipe nobody writes to would block a plain reader forever.
        UnreadableCase{
            "NamedPipe",
            [](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "image.csv").c_str(), 0600), 0); }},
        // Endless bytes: reading them would never end or exhaust memory.
        UnreadableCase{"LinkToDevZero",
                       [](const TempDir& d) { fs::create_symlink("/dev/zero", d / "image.csv"); }},
        UnreadableCase{"LinkLoop",
                       [](const TempDir& d) {
                         fs::create_symlink(d / "loop.csv", d / "image.csv");
                         fs::create_symlink(d / "image.csv", d / "loop.csv");
                       }},
        UnreadableCase{
            "DanglingLink",
            [](const TempDir& d) { fs::create_symlink(d / "gone.csv", d / "image.csv"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnreadableTableFile, FileWithoutReadPermissionIsRefusedToAnOrdinaryUser) {
  TempDir dir;
  WriteFile(dir / "image.csv", ",0,10,\r\n1,5,6,\r\n");
  fs::permissions(dir / "image.csv", fs::perms::none);
  // The folder itself may be entered by anyone: only the file's mode stops the reader.
  fs::permissions(dir.path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // Root reads any file: act as the ordinary user nobody.
  const testing::ChildOutcome outcome =
      testing::RunInChild(testing::ChildUser::kNobody, [&]() -> std::string {
        if (::access((dir / "image.csv").c_str(), R_OK) == 0) {
          throw testing::SkipChild{"cannot become a user without read permission here"};
        }
        return RefusalProblem(dir);
      });
  if (outcome.skipped) {
    GTEST_SKIP() << outcome.skipReason;
  }
  EXPECT_EQ(outcome.problems, "");
}

}  // namespace
}  // namespace vantrel
