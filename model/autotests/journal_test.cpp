// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/byte_fields.h"
#include "platform/core/crc32.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "support/child_process.h"
#include "support/row_blocks.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using Kind = TableChange::Kind;

// The values fill TableChange by position, so a change in the order of its fields must be followed
// here. The two zeros are the places where Extent puts the new size.
TableChange Cell(int col, int row, std::string before, std::string after) {
  return {Kind::kCell, col, row, 0, 0, std::move(before), std::move(after)};
}

// An extent change keeps its old size in the fields that hold the column and row of a cell.
TableChange Extent(int cols, int rows, int newCols, int newRows) {
  return {Kind::kExtent, cols, rows, newCols, newRows, {}, {}};
}

// Three steps whose texts hold every byte value, commas, line breaks and
// NUL bytes included, and an extent change.
std::vector<TableStep> Steps() {
  // With every byte value in a text, no byte can serve as an end mark in the journal: a reader
  // that looked for one would stop inside this cell.
  std::string allBytes;
  for (int b = 0; b < 256; ++b) {
    allBytes.push_back(static_cast<char>(b));
  }
  // The length 2 is given for "\0x" because a string made from the bare literal would end at its
  // NUL and be empty.
  return {
      {Cell(1, 1, "", "120"), Cell(2, 1, "7", "")},
      {Extent(5, 5, 5, 6), Cell(0, 5, "", "5"), Cell(3, 5, "", allBytes)},
      {Cell(4, 2, "a,b\r\n", std::string("\0x", 2)), Extent(5, 6, 9, 1)},
  };
}

// The expected bytes of a journal: one header, then the records one after another with nothing
// between them. The tests compare files with this byte for byte.
std::string Journal(const std::vector<TableStep>& steps) {
  std::string bytes = EncodeJournalHeader("image.csv");
  for (const TableStep& step : steps) {
    bytes += EncodeJournalRecord(step);
  }
  return bytes;
}

TEST(JournalTest, NameSitsBesideTheTableHidden) {
  EXPECT_EQ(JournalFileName("image.csv"), ".image.csv.journal");
  EXPECT_EQ(JournalFileName("/work/a/H_image.csv"), "/work/a/.H_image.csv.journal");
}

TEST(JournalTest, RoundTripKeepsEveryStepByteForByte) {
  const std::vector<TableStep> steps = Steps();
  const std::string bytes = Journal(steps);
  const JournalContents read = ReadJournal(bytes, "image.csv");
  EXPECT_TRUE(read.headerValid);
  EXPECT_FALSE(read.damaged);
  EXPECT_EQ(read.steps, steps);
  EXPECT_EQ(read.wholeLength, bytes.size());
}

// A journal cut or damaged anywhere gives the steps before the damage, and
// says where they end.
struct DamageCase {
  const char* name;
  // Gets the whole journal and the offsets just past its first and second records, and returns the
  // bytes to be read.
  std::function<std::string(const std::string& whole, std::size_t firstEnd, std::size_t secondEnd)>
      damage;
  // How many steps must survive. It is 0 wherever the header is not valid, since no record is read
  // without one.
  std::size_t wholeSteps;
  bool headerValid;
};

class JournalDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(JournalDamage, IsReadUpToItsLastWholeStep) {
  const std::vector<TableStep> steps = Steps();
  const std::string header = EncodeJournalHeader("image.csv");
  // Encoding a step by itself gives its length inside the journal too, because a record does not
  // depend on what stands before it.
  const std::size_t firstEnd = header.size() + EncodeJournalRecord(steps[0]).size();
  const std::size_t secondEnd = firstEnd + EncodeJournalRecord(steps[1]).size();
  const std::string bytes = GetParam().damage(Journal(steps), firstEnd, secondEnd);

  const JournalContents read = ReadJournal(bytes, "image.csv");
  EXPECT_EQ(read.headerValid, GetParam().headerValid);
  ASSERT_EQ(read.steps.size(), GetParam().wholeSteps);
  for (std::size_t i = 0; i < read.steps.size(); ++i) {
    EXPECT_EQ(read.steps[i], steps[i]);
  }
  // Indexed by the number of steps read: none ends at the header, one at firstEnd, two at
  // secondEnd. Each case loses at least the third step, so three entries are enough. A header that
  // is not valid gives length 0.
  const std::size_t ends[] = {header.size(), firstEnd, secondEnd};
  EXPECT_EQ(read.wholeLength, read.headerValid ? ends[read.steps.size()] : 0u);
  EXPECT_TRUE(read.damaged);
}

// Flips a single bit, so the byte surely changes while the length and all offsets stay as they
// were.
std::string Flip(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JournalDamage,
    ::testing::Values(
        DamageCase{"CutInTheThirdRecord",
                   [](const std::string& w, std::size_t, std::size_t second) {
                     // A record opens with 8 bytes of length and 4 of checksum, so 20 bytes keep
                     // those and the first 8 of the payload.
                     return w.substr(0, second + 20);
                   },
                   2, true},
        DamageCase{"CutInTheLengthOfTheSecond",
                   [](const std::string& w, std::size_t first, std::size_t) {
                     // Only three of the eight length bytes are left, so there is no length to
                     // read at all.
                     return w.substr(0, first + 3);
                   },
                   1, true},
        DamageCase{"CutOneByteShort",
                   [](const std::string& w, std::size_t, std::size_t) {
                     // One byte short is enough to lose the whole third step; a record counts
                     // entirely or not at all.
                     return w.substr(0, w.size() - 1);
                   },
                   2, true},
        DamageCase{"AByteOfTheSecondPayloadChanged",
                   [](const std::string& w, std::size_t first, std::size_t) {
                     // Byte 30 of the record is byte 18 of its payload, past the 12 bytes of
                     // length and checksum. The length still fits, so only the checksum can tell.
                     return Flip(w, first + 30);
                   },
                   1, true},
        DamageCase{
            "TheSecondChecksumChanged",
            [](const std::string& w, std::size_t first, std::size_t) { return Flip(w, first + 9); },
            1, true},
        DamageCase{"AHugeLengthAfterTheFirst",
                   [](const std::string& w, std::size_t first, std::size_t) {
                     // Eight bytes of 0xff make the length 2^64 - 1. Added to an offset it would
                     // wrap round to a small number, so it has to be held against the bytes that
                     // are left.
                     std::string bytes = w.substr(0, first);
                     bytes.append(8, '\xff');
                     return bytes + w.substr(first + 8);
                   },
                   1, true},
        DamageCase{"ZerosAfterTheSecond",
                   [](const std::string& w, std::size_t, std::size_t second) {
                     // Zeros read as a length of 0 with a checksum of 0, and the CRC-32 of no
                     // bytes is 0. The checksum therefore agrees, and the empty payload itself
                     // must be refused as a step.
                     return w.substr(0, second) + std::string(64, '\0');
                   },
                   2, true},
        DamageCase{"CutInTheHeader",
                   [](const std::string& w, std::size_t, std::size_t) { return w.substr(0, 10); },
                   0, false},
        DamageCase{"AnotherVersion",
                   [](const std::string& w, std::size_t, std::size_t) { return Flip(w, 8); }, 0,
                   false},
        DamageCase{"TheNameDamaged",
                   [](const std::string& w, std::size_t, std::size_t) { return Flip(w, 17); }, 0,
                   false},
        DamageCase{"NotAJournal",
                   [](const std::string&, std::size_t, std::size_t) {
                     return std::string(",0,10,\r\n1,5,\r\n");
                   },
                   0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JournalTest, AJournalOfAnotherTableGivesNothing) {
  // The journal is whole, but its header names image.csv. Steps of one table must not be applied
  // to another, so none are given.
  const JournalContents read = ReadJournal(Journal(Steps()), "H_image.csv");
  EXPECT_FALSE(read.headerValid);
  EXPECT_TRUE(read.steps.empty());
  EXPECT_TRUE(ReadJournal("", "image.csv").steps.empty());
}

TEST(JournalTest, WriterAppendsContinuesAfterTheWholeStepsAndRemoves) {
  const testing::TempDir dir(/*enter=*/true);
  const std::vector<TableStep> steps = Steps();
  {
    // The header is written by the first Append, not by making the writer; the second Append adds
    // its record alone.
    JournalWriter writer;
    writer.Append("image.csv", steps[0]);
    writer.Append("image.csv", steps[1]);
  }
  EXPECT_EQ(testing::ReadFile(dir / ".image.csv.journal"), Journal({steps[0], steps[1]}));

  // A cut-off tail: the next start continues after the whole steps.
  const std::string cut = Journal(steps).substr(0, Journal(steps).size() - 5);
  // Five bytes off the end leave the third record in part, as a write that was broken off would.
  testing::WriteFile(dir / ".image.csv.journal", cut);
  const JournalContents read = ReadJournal(cut, "image.csv");
  ASSERT_EQ(read.steps.size(), 2u);
  JournalWriter writer;
  // The length to keep comes from ReadJournal. Going on from the end of the file instead would put
  // the new record behind the torn one, where reading stops before it is reached.
  writer.Continue("image.csv", ".image.csv.journal", read.wholeLength);
  writer.Append("image.csv", steps[2]);
  // The writer is still alive here, so the bytes must have reached the file by the time Append
  // returns.
  EXPECT_EQ(testing::ReadFile(dir / ".image.csv.journal"), Journal(steps));

  writer.Remove("image.csv");
  EXPECT_FALSE(std::filesystem::exists(dir / ".image.csv.journal"));
  // After a removal a new journal begins with its header.
  writer.Append("image.csv", steps[0]);
  EXPECT_EQ(testing::ReadFile(dir / ".image.csv.journal"), Journal({steps[0]}));
}

TEST(JournalTest, AStartedJournalOverAnOldOneReplacesIt) {
  const testing::TempDir dir(/*enter=*/true);
  testing::WriteFile(dir / ".image.csv.journal", Journal(Steps()));
  JournalWriter writer;
  // Without a call to Continue the first Append begins a new journal, and the three old steps are
  // gone. Whoever wants to keep them has to call Continue first.
  writer.Append("image.csv", Steps()[1]);
  EXPECT_EQ(testing::ReadFile(dir / ".image.csv.journal"), Journal({Steps()[1]}));
}

TEST(JournalTest, TheStateFolderJournalIsNamedFromTheTablesAbsolutePath) {
  const testing::TempDir dir(/*enter=*/true);
  // The canonical path is taken because the folder may be reached through a symbolic link, while
  // the name is made from the real one.
  const std::string here = std::filesystem::canonical(dir.path()).string();
  std::string escaped;
  // Builds the expected name by hand: "/tmp/x" becomes "%2Ftmp%2Fx", one file name with no slash
  // in it. A "%" in the folder's own path is not handled here.
  for (const char c : here) {
    escaped += c == '/' ? std::string("%2F") : std::string(1, c);
  }
  {
    // A bare table name is completed with the current folder, which the TempDir has made its own.
    const testing::ScopedEnv state("XDG_STATE_HOME", "/var/state");
    EXPECT_EQ(StateJournalFileName("image.csv"),
              "/var/state/vantrel/journals/" + escaped + "%2Fimage.csv.journal");
    // A "%" of the path is escaped too, so that no two paths share a name.
    EXPECT_EQ(StateJournalFileName("100%.csv"),
              "/var/state/vantrel/journals/" + escaped + "%2F100%25.csv.journal");
  }
  // Unset and relative are treated alike: both fall back to .local/state under HOME.
  for (const std::optional<std::string>& unusable :
       {std::optional<std::string>(), std::optional<std::string>("state")}) {
    const testing::ScopedEnv state("XDG_STATE_HOME", unusable);
    const testing::ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(StateJournalFileName("image.csv"),
              "/home/someone/.local/state/vantrel/journals/" + escaped + "%2Fimage.csv.journal");
    // With HOME gone as well there is no state folder to name, and the result is an empty string
    // rather than an error.
    const testing::ScopedEnv noHome("HOME", std::nullopt);
    EXPECT_EQ(StateJournalFileName("image.csv"), "");
  }
  // Deep folders: the name keeps the path's end after a hash of the whole,
  // and two paths that differ only near their start keep apart.
  const testing::ScopedEnv state("XDG_STATE_HOME", "/s");
  // 300 letters are more than the 255 bytes a file name may have, so the escaped path cannot be
  // used whole. The folders need not exist, as only names are made.
  const std::string deep(300, 'd');
  const std::string a = StateJournalFileName("/a" + deep + "/image.csv");
  const std::string b = StateJournalFileName("/b" + deep + "/image.csv");
  // The kept ends are the same for both, so only the hash of the whole path tells them apart.
  EXPECT_NE(a, b);
  for (const std::string& name : {a, b}) {
    EXPECT_LE(BaseNameOf(name).size(), 255u);
    EXPECT_TRUE(name.ends_with(deep.substr(0, 100) + "%2Fimage.csv.journal")) << name;
  }
}

// A journal set aside keeps its place, with the time of its last change in
// its name, the next free name where that is taken; only the table's own
// set-aside journals are found again, in both places.
TEST(JournalTest, ASetAsideJournalIsNamedByItsTimeAndFoundInBothPlaces) {
  const testing::TempDir dir(/*enter=*/true);
  const testing::TempDir state;
  const testing::ScopedEnv stateHome("XDG_STATE_HOME", state.path().string());
  // std::tm counts years from 1900 and months from 0, so month 2 is March and the stamp reads
  // 20250301-101507.
  std::tm when{};
  when.tm_year = 2025 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 1;
  when.tm_hour = 10;
  when.tm_min = 15;
  when.tm_sec = 7;
  const std::string beside = ".image.csv.set-aside-20250301-101507.journal";
  EXPECT_EQ(SetAsideJournalFileName("image.csv", JournalPlace::kBesideTable, when), beside);
  EXPECT_EQ(SetAsideJournalFileName("/work/a/H_image.csv", JournalPlace::kBesideTable, when),
            "/work/a/.H_image.csv.set-aside-20250301-101507.journal");
  // The last 8 characters are ".journal"; the stamp goes in before them, and the rest of the name
  // stays as for a live journal.
  std::string inState = StateJournalFileName("image.csv");
  inState.replace(inState.size() - 8, 8, ".set-aside-20250301-101507.journal");
  EXPECT_EQ(SetAsideJournalFileName("image.csv", JournalPlace::kStateFolder, when), inState);
  // Asking for a name makes no folder, so the state folder's has to be made before a file can be
  // put there.
  std::filesystem::create_directories(FolderOf(inState));
  testing::WriteFile(inState, "j");
  testing::WriteFile(dir / beside, "j");
  const std::string second = ".image.csv.set-aside-20250301-101507-2.journal";
  // The plain name is taken by now, so the count starts at 2.
  EXPECT_EQ(SetAsideJournalFileName("image.csv", JournalPlace::kBesideTable, when), second);
  testing::WriteFile(dir / second, "j");
  // Not set aside, or another table's.
  for (const char* name :
       {".image.csv.journal", ".image.csv.set-aside-2025.journal",
        ".image.csv.set-aside-20250301-101507-.journal", ".image.csv.set-aside-20250301-101507",
        ".H_image.csv.set-aside-20250301-101507.journal",
        ".image.csv.set-aside-x.csv.set-aside-20250301-101507.journal"}) {
    // Each name fails in its own way: no set-aside mark, a stamp without its time, a dash with no
    // count, no ending, another table's prefix. The last one belongs to a table called
    // "image.csv.set-aside-x.csv", whose names begin just like ours.
    testing::WriteFile(dir / name, "j");
  }
  // Those beside the table come before the one in the state folder. "-2.journal" stands ahead of
  // ".journal", as "-" sorts before ".".
  EXPECT_EQ(SetAsideJournals("image.csv"), (std::vector<std::string>{second, beside, inState}));

  // A deep folder's name in the state folder stays within NAME_MAX with its
  // time and a count, and is found again.
  const std::string deep = (dir / std::string(200, 'd')).string();
  std::filesystem::create_directories(deep);
  const std::string table = deep + "/image.csv";
  const std::string deepAside = SetAsideJournalFileName(table, JournalPlace::kStateFolder, when);
  std::string counted = deepAside;
  // Puts a count of three digits before ".journal". The name as first made must therefore leave at
  // least 4 of the 255 bytes unused.
  counted.insert(counted.size() - 8, "-999");
  EXPECT_LE(BaseNameOf(counted).size(), 255u);
  testing::WriteFile(counted, "j");
  EXPECT_EQ(SetAsideJournals(table), (std::vector<std::string>{counted}));
}

// The table's folder refuses a new file: the journal goes to the state
// folder, with no error; Remove takes it away there too.
TEST(JournalTest, AReadOnlyFolderSendsTheJournalToTheStateFolder) {
  const testing::TempDir dir(/*enter=*/true);
  // The child runs as another user, so this folder is opened to everyone, while the table's folder
  // loses its write bits.
  const testing::TempDir state;
  ::chmod(state.path().c_str(), 0777);
  const testing::ScopedEnv stateHome("XDG_STATE_HOME", state.path().string());
  ::chmod(dir.path().c_str(), 0555);
  // The child is a process of its own, so it reports by the text it returns: empty means that all
  // went well, and the parent checks that.
  const testing::ChildOutcome outcome = testing::RunInChild(testing::ChildUser::kNobody, [] {
    // The mode bits do not stop every user on every system; where they do not, the test would
    // prove nothing and is skipped.
    if (::access(".", W_OK) == 0) {
      throw testing::SkipChild{"the folder is writable for this user"};
    }
    const std::string name = StateJournalFileName("image.csv");
    JournalWriter writer;
    writer.Append("image.csv", Steps()[0]);
    // The second step must follow the first into the state folder, not try the table's folder
    // afresh and start another journal.
    writer.Append("image.csv", Steps()[1]);
    std::string problems;
    if (testing::ReadFile(name) != Journal({Steps()[0], Steps()[1]})) {
      problems += "the state folder's journal is not the two steps; ";
    }
    writer.Remove("image.csv");
    if (std::filesystem::exists(name)) {
      problems += "Remove left it; ";
    }
    return problems;
  });
  ::chmod(dir.path().c_str(), 0755);
  // The write bits are back before any way out of the test, skip included, so the folder can be
  // cleared.
  if (outcome.skipped) {
    GTEST_SKIP() << outcome.skipReason;
  }
  EXPECT_EQ(outcome.problems, "");
  EXPECT_FALSE(std::filesystem::exists(dir / ".image.csv.journal"));
}

TEST(JournalTest, AReadOnlyFolderAndAStateFolderThatRefusesItRaiseTheCreateError) {
  const testing::TempDir dir(/*enter=*/true);
  // The state folder is the very folder that is read-only, so both places refuse the journal.
  const testing::ScopedEnv stateHome("XDG_STATE_HOME", dir.path().string());
  ::chmod(dir.path().c_str(), 0555);
  const testing::ChildOutcome outcome = testing::RunInChild(testing::ChildUser::kNobody, [] {
    JournalWriter writer;
    try {
      // Success is the EFCreateError alone. Returning without an error would mean that a step was
      // lost unnoticed.
      writer.Append("image.csv", Steps()[0]);
    } catch (const EFCreateError&) {
      return std::string();
    }
    return std::string("no error raised");
  });
  ::chmod(dir.path().c_str(), 0755);
  if (outcome.skipped) {
    GTEST_SKIP() << outcome.skipReason;
  }
  EXPECT_EQ(outcome.problems, "");
}

// --- Blocks of rows ---------------------------------------------------------

using testing::RowsBlock;

// A block change has its first row in `row` and carries the cells before and after as shared rows.
// The fields are set by name, as those for cells and sizes keep their defaults.
TableChange Rows(int row, SharedRows before, SharedRows after) {
  TableChange change;
  change.kind = Kind::kRows;
  change.row = row;
  change.beforeRows = std::move(before);
  change.afterRows = std::move(after);
  return change;
}

// Blocks with empty rows, cells holding commas (kept cell by cell), line
// breaks and NUL bytes, beside cells and extents of the same step.
TEST(JournalTest, BlocksOfRowsRoundTripCellForCell) {
  // A row of no cells, one empty cell and two empty cells are three different rows, yet the first
  // two both join to "". A single cell "," joins to the same text as two empty ones. The cell
  // count and the cell-by-cell form keep them apart. Blocks of no fields and of no rows must come
  // through as well.
  const std::vector<TableStep> steps = {
      {Extent(4, 3, 4, 6),
       Rows(2, RowsBlock(4, {{}, {"", "10"}, {}}),
            RowsBlock(4, {{"1", "2", "3", "4"}, {"a,b", "x"}, {std::string("\0\r\n", 3), ""}})),
       Cell(7, 9, "", "far")},
      {Rows(0, RowsBlock(0, {{}, {}}), RowsBlock(0, {{}, {}}))},
      {Rows(1, RowsBlock(3, {{""}, {"", ""}}), RowsBlock(3, {{","}, {",", ","}}))},
      {Rows(5, RowsBlock(2, {}), RowsBlock(2, {}))},
  };
  const std::string bytes = Journal(steps);
  const JournalContents read = ReadJournal(bytes, "image.csv");
  EXPECT_TRUE(read.headerValid);
  EXPECT_FALSE(read.damaged);
  EXPECT_EQ(read.steps, steps);
  EXPECT_EQ(read.wholeLength, bytes.size());
}

// A fill of empty rows is recorded as about the size of the table text it
// makes: rows that were empty cost a few bytes each, not a text per cell.
TEST(JournalTest, AFillOfEmptyRowsIsRecordedAboutAsLargeAsItsText) {
  constexpr int kRows = 300;
  constexpr int kCols = 200;
  // 300 rows of 200 cells are 60000 cells. Eight bytes of length for each would add 480000 bytes,
  // far over the 64 * 300 = 19200 allowed below. A joined row costs 13 bytes beside its text,
  // about 26 for both blocks.
  std::vector<std::vector<std::string>> filled(kRows, std::vector<std::string>(kCols, "1234"));
  const SharedRows after = RowsBlock(kCols, filled);
  const std::size_t text = after->text.size();
  const std::string record = EncodeJournalRecord(
      TableStep{Rows(1, RowsBlock(kCols, std::vector<std::vector<std::string>>(kRows)), after)});
  EXPECT_LT(record.size(), text + 64 * kRows) << "text " << text;
  EXPECT_EQ(ReadJournal(EncodeJournalHeader("image.csv") + record, "image.csv").steps.size(), 1u);
}

// A record whose checksum holds but whose block does not is damage: the
// journal ends before it.
std::string RecordOf(const std::string& payload) {
  std::string record;
  AppendLe(record, std::uint64_t(payload.size()));
  AppendLe(record, Crc32(payload));
  return record + payload;
}

// One change of kind 2 at row 1, the blocks as given.
std::string RowsPayload(const std::string& before, const std::string& after) {
  std::string payload;
  AppendLe(payload, std::uint64_t(1));
  payload.push_back(2);
  AppendLe(payload, std::uint32_t(1));
  return payload + before + after;
}

// A block of `rows` rows of `fields` fields, each row `row`.
std::string BlockBytes(std::int32_t fields, std::uint64_t rows, const std::string& row) {
  std::string block;
  AppendLe(block, std::uint32_t(fields));
  AppendLe(block, rows);
  for (std::uint64_t r = 0; r < rows; ++r) {
    block += row;
  }
  return block;
}

// A row in the joined form: its cell count and its text.
std::string Joined(std::uint32_t cells, const std::string& text) {
  std::string row(1, '\0');
  AppendLe(row, cells);
  AppendLe(row, std::uint64_t(text.size()));
  return row + text;
}

TEST(JournalTest, ABlockThatDoesNotHoldEndsTheJournal) {
  const std::string empty = Joined(0, "");
  const std::string good = RowsPayload(BlockBytes(3, 2, empty), BlockBytes(3, 2, Joined(2, "a,b")));
  // The sound payload is read first, so that a refusal below comes from the one thing changed and
  // not from the way these helpers build a record.
  ASSERT_EQ(
      ReadJournal(EncodeJournalHeader("image.csv") + RecordOf(good), "image.csv").steps.size(), 1u);
  const struct {
    const char* name;
    std::string payload;
  } cases[] = {
      {"more commas than cells",
       RowsPayload(BlockBytes(3, 2, empty), BlockBytes(3, 2, Joined(2, "a,b,c")))},
      {"fewer commas than cells",
       RowsPayload(BlockBytes(3, 2, empty), BlockBytes(3, 2, Joined(2, "ab")))},
      {"more cells than fields",
       RowsPayload(BlockBytes(1, 2, empty), BlockBytes(1, 2, Joined(2, "a,b")))},
      {"other field counts",
       RowsPayload(BlockBytes(2, 2, empty), BlockBytes(3, 2, Joined(2, "a,b")))},
      {"other row counts",
       RowsPayload(BlockBytes(3, 1, empty), BlockBytes(3, 2, Joined(2, "a,b")))},
      {"a negative field count", RowsPayload(BlockBytes(-1, 2, empty), BlockBytes(-1, 2, empty))},
      {"a form of its own", RowsPayload(BlockBytes(3, 1, std::string(1, '\2') + empty.substr(1)),
                                        BlockBytes(3, 1, empty))},
      {"cut in the second block",
       RowsPayload(BlockBytes(3, 2, empty), BlockBytes(3, 2, empty).substr(0, 20))},
  };
  // The bad record follows a good one: the good step must be kept and the bad one reported as
  // damage, although its checksum is right.
  for (const auto& c : cases) {
    const JournalContents read = ReadJournal(
        EncodeJournalHeader("image.csv") + RecordOf(good) + RecordOf(c.payload), "image.csv");
    EXPECT_EQ(read.steps.size(), 1u) << c.name;
    EXPECT_TRUE(read.damaged) << c.name;
  }
}

// A journal of the version before blocks is read as it was, and continued
// as one of this version.
TEST(JournalTest, AVersionOneJournalIsReadAndContinued) {
  const testing::TempDir dir(/*enter=*/true);
  const std::vector<TableStep> steps = Steps();
  // The steps hold only cells and extents, whose records are the same in both versions; the header
  // alone differs.
  std::string old = EncodeJournalHeaderV1("image.csv");
  for (const TableStep& step : steps) {
    old += EncodeJournalRecord(step);
  }
  const JournalContents read = ReadJournal(old, "image.csv");
  EXPECT_TRUE(read.headerValid);
  EXPECT_EQ(read.steps, steps);
  testing::WriteFile(dir / ".image.csv.journal", old);

  const TableStep block{Rows(1, RowsBlock(2, {{}}), RowsBlock(2, {{"1", "2"}}))};
  JournalWriter writer;
  writer.Continue("image.csv", ".image.csv.journal", read.wholeLength);
  writer.Append("image.csv", block);
  std::vector<TableStep> all = steps;
  all.push_back(block);
  // Journal writes the present header, so the version in the file must have been raised when the
  // block was added, with the old records left byte for byte.
  EXPECT_EQ(testing::ReadFile(dir / ".image.csv.journal"), Journal(all));
}

// The kind says whether the point was added or removed; the point itself has the same form in
// both.
TableChange PointChange(Kind kind, PixelPoint point) {
  TableChange change;
  change.kind = kind;
  change.point = point;
  return change;
}

// Points make the journal version 3 from their first record on, and come
// back with the cells; a journal without points stays byte for byte of
// version 2, and a point record under a version 2 header is no record.
TEST(JournalTest, PointsMakeVersionThreeAndRoundTrip) {
  const testing::TempDir dir(/*enter=*/true);
  const std::vector<TableStep> steps = Steps();
  // The sets are the two ends of the range, 1 and 1000, and the coordinates go below zero and
  // close to the limits of 32 bits, so a sign or a high byte lost on the way would show.
  const TableStep points{PointChange(Kind::kPointAdded, {1, -5, 123456}),
                         PointChange(Kind::kPointRemoved, {1000, 2147483647, -2147483647}),
                         Cell(1, 1, "1", "2")};
  {
    JournalWriter writer;
    writer.Append("image.csv", steps[0]);
    EXPECT_EQ(testing::ReadFile(dir / ".image.csv.journal"), Journal({steps[0]}));
    // The file has a version 2 header and one record by now. This Append must raise the version
    // and still keep the step already written.
    writer.Append("image.csv", points);
    writer.Append("image.csv", steps[1]);
  }
  const std::string bytes = testing::ReadFile(dir / ".image.csv.journal");
  // The version is a little-endian number of 4 bytes at offset 8.
  EXPECT_EQ(Le32(reinterpret_cast<const std::uint8_t*>(bytes.data() + 8)), 3u);
  JournalContents read = ReadJournal(bytes, "image.csv");
  EXPECT_FALSE(read.damaged);
  EXPECT_EQ(read.steps, (std::vector<TableStep>{steps[0], points, steps[1]}));

  // Continued, it stays of version 3.
  JournalWriter writer;
  writer.Continue("image.csv", ".image.csv.journal", read.wholeLength);
  // A step without points must not take the version back down, or the points before it could no
  // longer be read.
  writer.Append("image.csv", steps[2]);
  read = ReadJournal(testing::ReadFile(dir / ".image.csv.journal"), "image.csv");
  ASSERT_EQ(read.steps.size(), 4u);
  EXPECT_EQ(read.steps.back(), steps[2]);

  // The same point record that was read above is put behind a version 2 header, so the header's
  // version is the only reason to refuse it.
  const JournalContents old =
      ReadJournal(Journal({steps[0]}) + EncodeJournalRecord(points), "image.csv");
  EXPECT_TRUE(old.damaged);
  EXPECT_EQ(old.steps.size(), 1u);
  // A set outside 1 to 1000 is no record either.
  const TableStep badSet{PointChange(Kind::kPointAdded, {0, 1, 1})};
  // These bytes have a version 3 header, where points are allowed, so it is the set number 0 that
  // makes this record damage.
  EXPECT_TRUE(ReadJournal(bytes + EncodeJournalRecord(badSet), "image.csv").damaged);
}

}  // namespace
}  // namespace vantrel
