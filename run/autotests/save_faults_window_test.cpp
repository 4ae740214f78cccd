// SPDX-License-Identifier: GPL-3.0-or-later
// Saving when the disk says no, for every save the window makes: the Save
// button, the save at closing and the first save of each mirror, under a low
// file-size limit, on a full filesystem and in a folder and file the program
// may not write; a save killed in the middle; and hostile table files at
// start-up, read through the real window and saved back. The old image.csv
// stays byte for byte or the new one is there whole, and no failure leaves a
// half file. Where only the folder refuses, the file is hard-linked or its
// owner cannot be kept, the save goes through in place. One file, as every
// case needs the same fixture (mounts, faults, the window in its folder).
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "commands/table_edits.h"
#include "model/table_file.h"
#include "platform/core/grid_cells.h"
#include "support/bmp_writer.h"
#include "support/child_process.h"
#include "support/file_size_limit.h"
#include "support/form_fixture.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kCannotCreate = "ファイル image.csv を作成できません.";
const std::string kCannotOpen = "ファイル image.csv は開けません.";

// A 40-pixel-wide picture gives six columns: the labels and x 0 to 40.
const std::string kOldTable = ",0,10,20,30,40,\r\n1,5,,7,,,\r\n2,,,,,9,\r\n";
// The same with the point StartTracing adds.
const std::string kTracedTable = ",0,10,20,30,40,\r\n1,5,17,7,,,\r\n2,,,,,9,\r\n";

constexpr fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec;  // 555
constexpr fs::perms kEveryoneReads =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;  // 444
constexpr fs::perms kEveryoneReadsAndWrites =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
    fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;  // 666

enum class SavePath { kSaveButton, kClosing, kHorizontal, kVertical };

const char* PathName(SavePath path) {
  switch (path) {
    case SavePath::kSaveButton:
      return "SaveButton";
    case SavePath::kClosing:
      return "Closing";
    case SavePath::kHorizontal:
      return "Horizontal";
    case SavePath::kVertical:
      return "Vertical";
  }
  return "?";
}

// The file a path writes after its first save, if any.
std::string MirrorFile(SavePath path) {
  switch (path) {
    case SavePath::kHorizontal:
      return "H_image.csv";
    case SavePath::kVertical:
      return "V_image.csv";
    default:
      return "";
  }
}

std::set<std::string> EntriesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) {
    joined += (joined.empty() ? "" : "; ") + text;
  }
  return joined;
}

// What a test compares before and after a command: extent, file name and
// every cell of the extent and one beyond it.
struct TableState {
  int cols = 0;
  int rows = 0;
  std::string dataFileName;
  std::vector<std::string> cells;
  bool operator==(const TableState&) const = default;
};

class SaveFaultsTest : public FormTest {
 protected:
  ~SaveFaultsTest() override {
    if (!mountPoint_.empty()) {
      std::error_code ignored;
      fs::current_path(dir().path(), ignored);
      ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }
  }

  // The folder the window works in: the test's folder or the small
  // filesystem mounted inside it.
  const fs::path& Folder() const { return mountPoint_.empty() ? dir().path() : mountPoint_; }

  void Put(const std::string& name, const std::string& bytes) const {
    WriteFile(Folder() / name, bytes);
  }
  std::string Get(const std::string& name) const { return ReadFile(Folder() / name); }

  // Mounts a 64 KB tmpfs in the test's folder and works there. False, with
  // the reason, where mounting is not permitted.
  bool MountSmallFilesystem(std::string& reason) {
    const fs::path point = dir() / "disk";
    fs::create_directory(point);
    if (::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=64k") != 0) {
      reason = std::string("cannot mount a small tmpfs here (") + std::strerror(errno) +
               "); it needs root with CAP_SYS_ADMIN";
      return false;
    }
    mountPoint_ = point;
    fs::current_path(point);
    return true;
  }

  // Fills the filesystem of the working folder: afterwards no new byte fits.
  void FillFilesystem() const {
    const int fd = ::open((Folder() / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
  }

  // A white picture of the given size and a table file in the working folder.
  void WriteFiles(int width, int height, const std::string& table) const {
    WriteFile(Folder() / "image.bmp", WhiteBmp24(width, height));
    Put("image.csv", table);
  }

  // Builds and shows the window; false when it never appeared.
  bool StartShown() {
    Start();
    form().show();
    const bool exposed = QTest::qWaitForWindowExposed(&form());
    dialogs().Clear();
    return exposed;
  }

  // The window on the old table, with one more traced point than the file holds.
  bool StartTracing() {
    if (!StartShown()) {
      return false;
    }
    table().SetCell(2, 1, "17");
    return true;
  }

  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  void Trigger(SavePath path) {
    switch (path) {
      case SavePath::kSaveButton:
        Click(Find<QPushButton>("Button2"));
        break;
      case SavePath::kClosing:
        form().close();
        break;
      case SavePath::kHorizontal:
      case SavePath::kVertical: {
        QPushButton* mirror = path == SavePath::kHorizontal ? Find<QPushButton>("Button8")
                                                            : Find<QPushButton>("Button9");
        if (!mirror->isEnabled()) {
          Click(Find<QPushButton>("Button7"));  // Safety
        }
        Click(mirror);
        break;
      }
    }
  }

  TableState State() {
    TableState state;
    state.cols = session().Cells.ColCount();
    state.rows = session().Cells.RowCount();
    state.dataFileName = session().DataFileName;
    for (int r = 0; r <= state.rows; ++r) {
      for (int c = 0; c <= state.cols; ++c) {
        state.cells.push_back(CellText(c, r));
      }
    }
    return state;
  }

  // Everything a failed save must leave as it was, as a list of what is not.
  std::string FailedSaveProblems(const TableState& before) {
    std::vector<std::string> problems;
    if (dialogs().Errors() != std::vector<std::string>{kCannotCreate}) {
      problems.push_back("errors shown: [" + Joined(dialogs().Errors()) + "]");
    }
    if (!dialogs().Messages().empty()) {
      problems.push_back("messages shown: [" + Joined(dialogs().Messages()) + "]");
    }
    if (!form().isVisible()) {
      problems.push_back("the window closed");
    }
    if (!(State() == before)) {
      problems.push_back("the table or its file name changed");
    }
    if (Get("image.csv") != kOldTable) {
      problems.push_back("image.csv changed");
    }
    std::set<std::string> expected{"image.bmp", "image.csv"};
    if (!mountPoint_.empty()) {
      expected.insert("filler");
    }
    const std::set<std::string> entries = EntriesIn(Folder());
    if (entries != expected) {
      std::vector<std::string> names(entries.begin(), entries.end());
      problems.push_back("folder holds [" + Joined(names) + "]");
    }
    return Joined(problems);
  }

  // What must hold after a save that should have gone through: no dialog,
  // the new table in image.csv, the window open only after the Save button.
  std::string SucceededSaveProblems(SavePath path, const std::string& newTable) {
    std::vector<std::string> problems;
    if (!dialogs().shown().empty()) {
      problems.push_back("dialogs shown, errors: [" + Joined(dialogs().Errors()) + "]");
    }
    if (form().isVisible() != (path == SavePath::kSaveButton)) {
      problems.push_back(form().isVisible() ? "the window stayed open" : "the window closed");
    }
    const std::string saved = Get("image.csv");
    if (saved != newTable) {
      problems.push_back("image.csv holds " + std::to_string(saved.size()) + " bytes, not the " +
                         std::to_string(newTable.size()) + " of the new table");
    }
    return Joined(problems);
  }

  // With the fault gone the same command goes through: the traced table is
  // in image.csv and a mirror has written its file and closed the window.
  void ExpectTheSaveNowSucceeds(SavePath path, const std::string& newTable) {
    dialogs().Clear();
    Trigger(path);
    EXPECT_TRUE(dialogs().Errors().empty()) << Joined(dialogs().Errors());
    EXPECT_EQ(Get("image.csv"), newTable);
    EXPECT_EQ(form().isVisible(), path == SavePath::kSaveButton);
    if (!MirrorFile(path).empty()) {
      EXPECT_TRUE(fs::is_regular_file(Folder() / MirrorFile(path)));
    }
  }

 private:
  fs::path mountPoint_;
};

enum class Fault { kFileSizeLimit, kFullFilesystem, kReadOnlyFolderAndFile };

struct FaultCase {
  Fault fault;
  SavePath path;
};

std::string FaultCaseName(const ::testing::TestParamInfo<FaultCase>& info) {
  static const char* const kFaults[] = {"FileSizeLimit", "FullFilesystem", "ReadOnlyFolderAndFile"};
  return std::string(kFaults[int(info.param.fault)]) + PathName(info.param.path);
}

class SaveUnderFault : public SaveFaultsTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SaveUnderFault, ReportsCannotCreateAndChangesNothing) {
  const SavePath path = GetParam().path;
  switch (GetParam().fault) {
    case Fault::kFileSizeLimit: {
      WriteFiles(40, 30, kOldTable);
      ASSERT_TRUE(StartTracing());
      const TableState before = State();
      const std::string newTable = BuildTableText(session().Cells);
      {
        // Far below the new table's size.
        FileSizeLimit limit(16);
        ASSERT_TRUE(limit.ok());
        Trigger(path);
      }
      EXPECT_EQ(FailedSaveProblems(before), "");
      ExpectTheSaveNowSucceeds(path, newTable);
      break;
    }
    case Fault::kFullFilesystem: {
      std::string reason;
      if (!MountSmallFilesystem(reason)) {
        GTEST_SKIP() << reason;
      }
      WriteFiles(40, 30, kOldTable);
      ASSERT_TRUE(StartTracing());
      const TableState before = State();
      const std::string newTable = BuildTableText(session().Cells);
      FillFilesystem();
      Trigger(path);
      EXPECT_EQ(FailedSaveProblems(before), "");
      fs::remove(Folder() / "filler");
      ExpectTheSaveNowSucceeds(path, newTable);
      break;
    }
    case Fault::kReadOnlyFolderAndFile: {
      WriteFiles(40, 30, kOldTable);
      // Neither the folder nor the file may be written (a writable file in a
      // read-only folder is saved in place: ReadOnlyFolderWritableFile).
      fs::permissions(Folder() / "image.csv", kEveryoneReads);
      fs::permissions(Folder(), kReadOnlyFolder);
      const ChildOutcome outcome = RunInChild(ChildUser::kNobody, [&]() -> std::string {
        if (::access(".", W_OK) == 0 || ::access("image.csv", W_OK) == 0) {
          return "the folder or the file is writable for this user";
        }
        if (!StartTracing()) {
          return "the window was not shown";
        }
        const TableState before = State();
        Trigger(path);
        return FailedSaveProblems(before);
      });
      if (outcome.skipped) {
        GTEST_SKIP() << outcome.skipReason;
      }
      EXPECT_EQ(outcome.problems, "");
      EXPECT_EQ(Get("image.csv"), kOldTable);
      EXPECT_EQ(EntriesIn(Folder()), (std::set<std::string>{"image.bmp", "image.csv"}));
      break;
    }
  }
}

std::vector<FaultCase> AllFaultCases() {
  std::vector<FaultCase> cases;
  for (const Fault fault :
       {Fault::kFileSizeLimit, Fault::kFullFilesystem, Fault::kReadOnlyFolderAndFile}) {
    for (const SavePath path :
         {SavePath::kSaveButton, SavePath::kClosing, SavePath::kHorizontal, SavePath::kVertical}) {
      cases.push_back({fault, path});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveUnderFault, ::testing::ValuesIn(AllFaultCases()),
                         FaultCaseName);

// ---------------------------------------------------------------------------
// Saves that go through in place: the folder refuses a new file, the file has
// other names, or its owner could not be kept. The traced table ends up in
// image.csv, the same file as before (same inode), and the window closes when
// asked.

struct stat StatOf(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    ADD_FAILURE() << "cannot stat " << path;
  }
  return info;
}

class SaveInPlace : public SaveFaultsTest, public ::testing::WithParamInterface<SavePath> {
 protected:
  ChildOutcome TracedSaveAsNobody(SavePath path, const std::function<std::string()>& unfit = {});
};

// The window showing one more traced point saves along `path` as the user
// nobody; `unfit` says first why this user cannot make the check, "" if it can.
ChildOutcome SaveInPlace::TracedSaveAsNobody(SavePath path,
                                             const std::function<std::string()>& unfit) {
  return RunInChild(ChildUser::kNobody, [&]() -> std::string {
    if (const std::string reason = unfit ? unfit() : ""; !reason.empty()) {
      return reason;
    }
    if (!StartTracing()) {
      return "the window was not shown";
    }
    const std::string newTable = BuildTableText(session().Cells);
    Trigger(path);
    return SucceededSaveProblems(path, newTable);
  });
}

TEST_P(SaveInPlace, ReadOnlyFolderWritableFile) {
  const SavePath path = GetParam();
  WriteFiles(40, 30, kOldTable);
  // Anyone may write the table file itself: only the folder refuses.
  fs::permissions(Folder() / "image.csv", kEveryoneReadsAndWrites);
  fs::permissions(Folder(), kReadOnlyFolder);
  const struct stat before = StatOf(Folder() / "image.csv");
  const ChildOutcome outcome = TracedSaveAsNobody(
      path, [] { return ::access(".", W_OK) == 0 ? "the folder is writable for this user" : ""; });
  if (outcome.skipped) {
    GTEST_SKIP() << outcome.skipReason;
  }
  EXPECT_EQ(outcome.problems, "");
  EXPECT_EQ(Get("image.csv"), kTracedTable);
  const struct stat after = StatOf(Folder() / "image.csv");
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(EntriesIn(Folder()), (std::set<std::string>{"image.bmp", "image.csv"}));
}

TEST_P(SaveInPlace, HardLinkedFile) {
  const SavePath path = GetParam();
  WriteFiles(40, 30, kOldTable);
  fs::create_directory(Folder() / "backup");
  fs::create_hard_link(Folder() / "image.csv", Folder() / "backup" / "image.csv");
  const ino_t inode = StatOf(Folder() / "image.csv").st_ino;
  ASSERT_TRUE(StartTracing());
  const std::string newTable = BuildTableText(session().Cells);
  EXPECT_EQ(newTable, kTracedTable);
  Trigger(path);
  EXPECT_EQ(SucceededSaveProblems(path, newTable), "");
  EXPECT_EQ(ReadFile(Folder() / "backup" / "image.csv"), newTable);
  EXPECT_EQ(StatOf(Folder() / "image.csv").st_ino, inode);
  EXPECT_EQ(StatOf(Folder() / "image.csv").st_nlink, 2u);
  EXPECT_EQ(EntriesIn(Folder()), (std::set<std::string>{"backup", "image.bmp", "image.csv"}));
}

TEST_P(SaveInPlace, FileOfRootSavedByNobodyKeepsItsOwner) {
  const SavePath path = GetParam();
  WriteFiles(40, 30, kOldTable);
  // Owned by root and writable by all, in a folder where anyone may create a
  // file: a replacement would belong to nobody, so the old file is rewritten.
  fs::permissions(Folder() / "image.csv", kEveryoneReadsAndWrites);
  fs::permissions(Folder(), fs::perms::all);
  const struct stat before = StatOf(Folder() / "image.csv");
  const ChildOutcome outcome = TracedSaveAsNobody(path);
  if (outcome.skipped) {
    GTEST_SKIP() << outcome.skipReason;
  }
  EXPECT_EQ(outcome.problems, "");
  EXPECT_EQ(Get("image.csv"), kTracedTable);
  const struct stat after = StatOf(Folder() / "image.csv");
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(EntriesIn(Folder()), (std::set<std::string>{"image.bmp", "image.csv"}));
}

INSTANTIATE_TEST_SUITE_P(Paths, SaveInPlace,
                         ::testing::Values(SavePath::kSaveButton, SavePath::kClosing),
                         [](const auto& info) { return std::string(PathName(info.param)); });

// ---------------------------------------------------------------------------
// A save killed in the middle

// A table as the window writes it: the header of `cols` columns, then `rows`
// - 1 lines whose heights all lie inside a picture 100 pixels high.
std::string BigTable(int cols, int rows) {
  std::string text;
  for (int c = 0; c < cols; ++c) {
    text += (c == 0 ? "" : std::to_string((c - 1) * 10)) + ",";
  }
  text += "\r\n";
  for (int r = 1; r < rows; ++r) {
    text += std::to_string(r) + ",";
    for (int c = 1; c < cols; ++c) {
      text += std::to_string((r * 7 + c * 3) % 97 + 1) + ",";
    }
    text += "\r\n";
  }
  return text;
}

GridCells TableOf(const std::string& text, int cols) {
  PackedRows table;
  table.text.resize(text.size());
  std::copy(text.begin(), text.end(), table.text.data());
  CutTable(table, cols);
  GridCells grid(cols, int(table.RowCount()));
  grid.SetPackedRows(std::move(table));
  return grid;
}

TEST_F(SaveFaultsTest, SaveKilledMidwayLeavesTheOldTableOrTheNewOneWhole) {
  // 202 columns by 2000 rows: about 1.2 MB, so a save takes a while.
  constexpr int kWidth = 2000;
  constexpr int kCols = kWidth / 10 + 2;
  constexpr int kRows = 2000;
  const std::string oldTable = BigTable(kCols, kRows);
  // The window's table after one traced point, and after the other; the Save
  // button's child saves them by turns.
  GridCells grid = TableOf(oldTable, kCols);
  grid.SetCell(1, 1, "91");
  const std::string tableB = BuildTableText(grid);
  grid.SetCell(1, 1, "92");
  const std::string tableC = BuildTableText(grid);
  grid.SetCell(1, 1, "91");
  GridCells horizontal = grid;
  MirrorHorizontally(horizontal);
  GridCells vertical = grid;
  MirrorVertically(vertical, 100);
  const std::string mirroredH = BuildTableText(horizontal);
  const std::string mirroredV = BuildTableText(vertical);
  const std::set<std::string> wholeFiles{tableB, tableC, mirroredH, mirroredV};

  // How long one save takes here, only to aim the kills at it.
  WriteFiles(kWidth, 100, oldTable);
  const auto begin = std::chrono::steady_clock::now();
  SaveTable(grid, (Folder() / "probe.csv").string());
  const auto saveTime = std::chrono::steady_clock::now() - begin;
  fs::remove(Folder() / "probe.csv");

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 random(seed);
  int keptOld = 0;
  int keptNew = 0;
  const SavePath paths[] = {SavePath::kSaveButton, SavePath::kClosing, SavePath::kHorizontal,
                            SavePath::kVertical};
  for (int round = 0; round < 16; ++round) {
    const SavePath path = paths[round % 4];
    SCOPED_TRACE(std::string(PathName(path)) + ", round " + std::to_string(round));
    for (const std::string& name : EntriesIn(Folder())) {
      if (name != "image.bmp") {
        fs::remove(Folder() / name);
      }
    }
    Put("image.csv", oldTable);

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      char state = 'R';
      if (!StartShown()) {
        state = 'S';
      } else {
        table().SetCell(1, 1, "91");
        if (BuildTableText(session().Cells) != tableB) {
          state = 'T';
        }
      }
      const ssize_t ignored = ::write(ready[1], &state, 1);
      static_cast<void>(ignored);
      if (state != 'R') {
        ::_exit(1);
      }
      if (path == SavePath::kSaveButton) {
        for (bool b = true;; b = !b) {
          Trigger(path);
          table().SetCell(1, 1, b ? "92" : "91");
        }
      }
      Trigger(path);
      for (;;) {
        ::pause();  // the program would end here; wait for the kill
      }
    }
    ::close(ready[1]);
    char state = 0;
    const bool started = ::read(ready[0], &state, 1) == 1;
    ::close(ready[0]);
    // Anywhere from before the first byte to after the mirror's second save.
    std::uniform_int_distribution<long long> delay(
        0, std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count() *
               (path == SavePath::kSaveButton ? 3 : 2));
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(started && state == 'R') << "the child did not get ready: '" << state << "'";

    const std::string now = Get("image.csv");
    const bool isOld = now == oldTable;
    const bool isNew = now == tableB || (path == SavePath::kSaveButton && now == tableC);
    EXPECT_TRUE(isOld || isNew) << "image.csv holds " << now.size() << " bytes of neither table";
    keptOld += isOld ? 1 : 0;
    keptNew += isNew ? 1 : 0;
    for (const std::string& name : EntriesIn(Folder())) {
      if (name == "image.bmp" || name == "image.csv") {
        continue;
      }
      const std::string bytes = Get(name);
      if (name == MirrorFile(path)) {
        EXPECT_TRUE(bytes == (path == SavePath::kHorizontal ? mirroredH : mirroredV))
            << name << " holds " << bytes.size() << " bytes, not the whole mirrored table";
      } else {
        // Only a file written whole may be left, never part of one.
        EXPECT_EQ(wholeFiles.count(bytes), 1u)
            << "left behind: " << name << ", " << bytes.size() << " bytes";
      }
    }
  }
  std::printf("[   INFO   ] 16 kills: %d left the old table, %d a new one\n", keptOld, keptNew);
}

// ---------------------------------------------------------------------------
// Hostile table files at start-up

TEST_F(SaveFaultsTest, AMillionLineTableOpensAndSavesBackUnchanged) {
  constexpr int kLines = 1'000'000;
  std::string table = ",0,10,20,30,40,\r\n";
  table.reserve(std::size_t(kLines) * 24);
  for (int r = 1; r < kLines; ++r) {
    table += std::to_string(r) + "," + std::to_string(r % 30 + 1) + ",," +
             std::to_string(r % 7 + 1) + ",,,\r\n";
  }
  WriteFiles(40, 30, table);

  ASSERT_TRUE(StartShown());

  EXPECT_TRUE(dialogs().shown().empty());
  EXPECT_EQ(session().Cells.RowCount(), kLines);
  EXPECT_EQ(session().CurrentLine, 1000);
  EXPECT_EQ(CellText(1, kLines - 1), std::to_string((kLines - 1) % 30 + 1));
  Click(Find<QPushButton>("Button2"));
  EXPECT_TRUE(dialogs().Errors().empty());
  const std::string saved = Get("image.csv");
  EXPECT_TRUE(saved == table) << saved.size() << " bytes saved of " << table.size();
}

TEST_F(SaveFaultsTest, OddBreaksNulsAndBytesThatAreNotUtf8OpenAndSaveByteForByte) {
  // CR-only, LF and CR LF breaks; labels and the corner hold NULs, a byte
  // order mark, Shift_JIS and broken UTF-8; heights are numbers.
  const std::string table = std::string("\xEF\xBB\xBF,0,10,20,30,40,\r") +
                            std::string("1\0a,5,,7,,,\n", 12) + "\x82\xA0\xFF,,3,,,9,\r\n" +
                            "\xC0\x80\xED\xA0\x80,30,,,,1,\r";
  WriteFiles(40, 30, table);

  ASSERT_TRUE(StartShown());

  EXPECT_TRUE(dialogs().shown().empty());
  ASSERT_EQ(session().Cells.RowCount(), 4);
  EXPECT_EQ(CellText(0, 0), "\xEF\xBB\xBF");
  EXPECT_EQ(CellText(0, 1), std::string("1\0a", 3));
  EXPECT_EQ(CellText(0, 2), "\x82\xA0\xFF");
  EXPECT_EQ(CellText(5, 2), "9");
  EXPECT_EQ(CellText(0, 3), "\xC0\x80\xED\xA0\x80");
  Click(Find<QPushButton>("Button2"));
  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_EQ(Get("image.csv"), std::string("\xEF\xBB\xBF,0,10,20,30,40,\r\n") +
                                  std::string("1\0a,5,,7,,,\r\n", 13) + "\x82\xA0\xFF,,3,,,9,\r\n" +
                                  "\xC0\x80\xED\xA0\x80,30,,,,1,\r\n");
}

// A label of 50 MB: no redraw converts it, the table keeps it whole.
std::string FiftyMegabyteLabelTable() {
  return ",0,10,20,30,40,\r\n" + std::string(std::size_t{50} << 20, '8') + ",5,,7,,,\r\n";
}

TEST_F(SaveFaultsTest, AFiftyMegabyteLineOpensAndSavesBackUnchanged) {
  const std::string table = FiftyMegabyteLabelTable();
  WriteFiles(40, 30, table);

  Start();

  EXPECT_TRUE(dialogs().shown().empty());
  EXPECT_EQ(CellText(0, 1).size(), std::size_t{50} << 20);
  Click(Find<QPushButton>("Button2"));
  EXPECT_TRUE(dialogs().Errors().empty());
  const std::string saved = Get("image.csv");
  EXPECT_TRUE(saved == table) << saved.size() << " bytes saved of " << table.size();
}

// The table view once laid out the whole 50 MB label to size its header,
// which froze the window for about a minute.
TEST_F(SaveFaultsTest, AFiftyMegabyteLineIsShownWithoutAWait) {
  WriteFiles(40, 30, FiftyMegabyteLabelTable());
  ASSERT_TRUE(StartShown());
  QTest::qWait(50);  // let the table view paint the label
  EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(SaveFaultsTest, TableTheUserMayNotReadIsReportedAndNotSavedOverAtClosing) {
  WriteFiles(40, 30, kOldTable);
  fs::permissions(Folder() / "image.csv", fs::perms::none);
  fs::permissions(Folder(), fs::perms::all);
  const ChildOutcome outcome = RunInChild(ChildUser::kNobody, [&]() -> std::string {
    Start();
    std::vector<std::string> problems;
    if (dialogs().Errors() != std::vector<std::string>{kCannotOpen}) {
      problems.push_back("errors shown: [" + Joined(dialogs().Errors()) + "]");
    }
    if (!session().DataFileName.empty()) {
      problems.push_back("table file name kept: " + session().DataFileName);
    }
    dialogs().Clear();
    form().show();
    if (!form().close() || !dialogs().shown().empty()) {
      problems.push_back("closing did not simply close");
    }
    return Joined(problems);
  });
  if (outcome.skipped) {
    GTEST_SKIP() << outcome.skipReason;
  }
  EXPECT_EQ(outcome.problems, "");
  EXPECT_EQ(fs::status(Folder() / "image.csv").permissions(), fs::perms::none);
  EXPECT_EQ(Get("image.csv"), kOldTable);
  EXPECT_EQ(EntriesIn(Folder()), (std::set<std::string>{"image.bmp", "image.csv"}));
}

}  // namespace
}  // namespace vantrel::testing
