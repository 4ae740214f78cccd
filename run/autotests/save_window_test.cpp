// SPDX-License-Identifier: GPL-3.0-or-later
// Save and the save at closing in the real window: the table file's bytes, a
// read back in a new window, and saves that cannot write.
#include <signal.h>
#include <sys/resource.h>

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/core/grid_cells.h"
#include "support/file_size_limit.h"
#include "support/form_fixture.h"

namespace vantrel::testing {
namespace {

// Drives saves through the button, the Save action and the closing window, then checks the bytes
// of image.csv. A test puts a picture, and sometimes a table file, into its working folder, starts
// the window, edits cells and saves. The files must be there before the start, because the
// picture's width sets the column count (width / 10 + 2). Failing saves come from capping the file
// size for one block, after which the shown dialogs, the old table file and the folder's names are
// checked.
class SaveTest : public FormTest {
 protected:
  void ClickSave() { QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton); }

  // Every name in the working folder, so a left-over temporary file shows.
  std::set<std::string> FolderEntries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir().path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(SaveTest, EveryCellOfTheExtentIsFollowedByACommaAndEveryLineByCrLf) {
  WritePicture(30, 20);  // 5 columns
  StartShown();
  GridCells& cells = table();
  cells.SetCell(1, 1, "12");
  cells.SetCell(2, 1, "1,2");
  cells.SetCell(4, 2, "7");
  // The table is 5 by 5, columns and rows 0 to 4, so column 6 and, below, row 5 lie outside it.
  // SetCell takes them, but a save writes just the extent.
  cells.SetCell(6, 1, "99");  // outside the extent: not written
  cells.SetCell(1, 5, "88");

  ClickSave();

  ASSERT_TRUE(dialogs().Errors().empty());
  EXPECT_EQ(ReadText("image.csv"),
            ",0,10,20,30,\r\n"
            "1,12,1,2,,,\r\n"
            "2,,,,7,\r\n"
            "3,,,,,\r\n"
            "4,,,,,\r\n");
}

TEST_F(SaveTest, CommaInACellSplitsItWhenReadBackAndPushesOutTheLastField) {
  WritePicture(30, 20);
  StartShown();
  table().SetCell(1, 1, "12");
  table().SetCell(2, 1, "1,2");
  table().SetCell(4, 1, "5");
  ClickSave();
  ASSERT_NE(ReadText("image.csv").find("\r\n1,12,1,2,,5,\r\n"), std::string::npos);

  // The second start reads the file just saved. The line splits into 1 | 12 | 1 | 2 | empty | 5,
  // six fields for columns 0 to 4, so the 5 would belong in column 5, which does not exist.
  Start();

  EXPECT_EQ(CellText(2, 1), "1");
  EXPECT_EQ(CellText(3, 1), "2");
  EXPECT_EQ(CellText(4, 1), "") << "the 5 is pushed past the last column";
}

TEST_F(SaveTest, SavedTableReadsBackByteForByte) {
  WritePicture(40, 30);  // 6 columns
  StartShown();
  GridCells& cells = table();
  cells.SetCell(0, 0, "\xff\xfe");
  // The explicit length keeps the zero byte; built from the literal alone, the string would end
  // after "a".
  cells.SetCell(0, 1, std::string("a\0b", 3));
  cells.SetCell(0, 2, "\x82\xa0\x82\xa2");  // Shift_JIS, not UTF-8
  cells.SetCell(0, 3, " spaced \t\"quoted\"");
  cells.SetCell(0, 4, "\xe3\x81\x82");
  // Heights are drawn, so they must stay numbers; their texts are kept as typed.
  cells.SetCell(1, 1, " 12");
  // A load that parsed heights and wrote them out again would turn "+12" into "12" and "007" into
  // "7", so these texts show that the characters themselves are kept.
  cells.SetCell(2, 1, "+12");
  cells.SetCell(3, 1, "$C");
  cells.SetCell(4, 1, "0x0C");
  cells.SetCell(5, 1, "-3");
  cells.SetCell(1, 2, "007");
  cells.SetCell(3, 3, "1000");
  cells.SetCell(5, 4, "x1F");
  Find<QAction>("Save1")->trigger();
  ASSERT_TRUE(dialogs().Errors().empty());
  const std::string saved = ReadText("image.csv");
  // The texts are copied out as strings before the second start, so the comparison does not lean
  // on the first window's table.
  std::vector<std::string> before;
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 6; ++c) {
      before.emplace_back(cells.Cell(c, r));
    }
  }

  Start();

  ASSERT_TRUE(dialogs().Errors().empty());
  ASSERT_EQ(session().Cells.ColCount(), 6);
  ASSERT_EQ(session().Cells.RowCount(), 5);
  std::vector<std::string> after;
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 6; ++c) {
      after.push_back(CellText(c, r));
    }
  }
  EXPECT_EQ(after, before);
  // Saving the table just read must give the same bytes again, which also covers the line ends and
  // commas that the cell comparison cannot see.
  ClickSave();
  EXPECT_EQ(ReadText("image.csv"), saved);
}

TEST_F(SaveTest, ClosingTheWindowSavesTheTable) {
  WritePicture(20, 10);
  StartShown();
  table().SetCell(1, 1, "5");

  EXPECT_TRUE(form().close());

  EXPECT_FALSE(form().isVisible());
  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_EQ(ReadText("image.csv"),
            ",0,10,20,\r\n"
            "1,5,,,\r\n"
            "2,,,,\r\n"
            "3,,,,\r\n"
            "4,,,,\r\n");
}

TEST_F(SaveTest, ClosingBeforeAnyTableWasReadClosesWithoutWriting) {
  WriteText("image.bmp", "not a picture");
  WriteText("image.csv", "1,300,,298,\r\n");
  StartShown();
  // This is the precondition of the test: the broken picture stopped the load, so no table name is
  // set and closing has nothing to save to.
  ASSERT_EQ(session().DataFileName, "");

  EXPECT_TRUE(form().close());

  EXPECT_FALSE(form().isVisible());
  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_TRUE(dialogs().Questions().empty());
  // The file's single short line differs from what a save of a 5 by 5 table would write, so any
  // write at closing would show here.
  EXPECT_EQ(ReadText("image.csv"), "1,300,,298,\r\n");
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"image.bmp", "image.csv"}));
}

TEST_F(SaveTest, SaveThatCannotWriteKeepsTheOldFileAndAtClosingKeepsTheWindowOpen) {
  WritePicture(20, 10);
  const std::string old = ",0,10,20,\r\n1,5,6,7,\r\n";
  WriteText("image.csv", old);
  StartShown();
  table().SetCell(1, 1, "123456789");

  // Starts as true so that the check below passes only if close() really returned false.
  bool closed = true;
  {
    // Eight bytes are too few even for the header line, which takes 11 with its CR LF, so both the
    // click and the close fail to write. The block ends the limit before the files are checked and
    // the last close saves.
    FileSizeLimit limit(8);
    ASSERT_TRUE(limit.ok());
    ClickSave();
    closed = form().close();
  }

  const std::string cannotCreate = "ファイル image.csv を作成できません.";
  // One error comes from the click and one from the close. No answer was queued for the question
  // that follows the second error, so it counts as dismissed and the window stays.
  EXPECT_EQ(dialogs().Errors(), (std::vector<std::string>{cannotCreate, cannotCreate}));
  EXPECT_FALSE(closed);
  EXPECT_TRUE(form().isVisible());
  EXPECT_EQ(ReadText("image.csv"), old);
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"image.bmp", "image.csv"}));

  // With the limit gone, the edit is still in the table and the same close now succeeds. The table
  // has two rows because the old file had two lines.
  EXPECT_TRUE(form().close());
  EXPECT_EQ(ReadText("image.csv"), ",0,10,20,\r\n1,123456789,6,7,\r\n");
}

// After the error box of a save that failed at closing, the user is asked
// whether to close without saving: Yes closes and writes nothing, No (also
// the answer when the box is just dismissed) keeps the window open.
struct LeaveCase {
  const char* name;
  Language language;
  std::optional<bool> answer;  // nothing: the box is dismissed
  const char* question;
  // GoogleTest finds this by argument lookup and prints the case's name in its output instead of
  // the raw bytes of the struct.
  friend void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
};

class LeaveAfterFailedSaveTest : public SaveTest,
                                 public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveAfterFailedSaveTest, AsksAfterTheErrorAndClosesOnlyOnYes) {
  const LeaveCase& c = GetParam();
  // The marker has to exist before StartShown, since the language is chosen at start-up. An empty
  // file is enough.
  if (c.language == Language::Japanese) {
    WriteText("jp.txt", "");
  }
  WritePicture(20, 10);
  const std::string old = ",0,10,20,\r\n1,5,6,7,\r\n";
  WriteText("image.csv", old);
  StartShown();
  table().SetCell(1, 1, "123456789");
  if (c.answer) {
    dialogs().QueueAnswer(*c.answer);
  }
  // Taken after the start so that the Japanese cases, which have jp.txt as well, need no list of
  // their own.
  const std::set<std::string> entries = FolderEntries();

  bool closed = false;
  {
    FileSizeLimit limit(8);
    ASSERT_TRUE(limit.ok());
    closed = form().close();
  }

  using Shown = ScriptedDialogs::Shown;
  // An assertion rather than an expectation, because the lines below index both entries. The order
  // matters too: first the error, then the question.
  ASSERT_EQ(dialogs().shown().size(), 2u);
  EXPECT_EQ(dialogs().shown()[0].kind, Shown::Error);
  // The error text is the same for both languages; only the question follows the language.
  EXPECT_EQ(dialogs().shown()[0].text, "ファイル image.csv を作成できません.");
  EXPECT_EQ(dialogs().shown()[1].kind, Shown::Question);
  EXPECT_EQ(dialogs().shown()[1].text, c.question);
  const bool leaves = c.answer.value_or(false);
  EXPECT_EQ(closed, leaves);
  EXPECT_EQ(form().isVisible(), !leaves);
  EXPECT_EQ(ReadText("image.csv"), old);
  EXPECT_EQ(FolderEntries(), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LeaveAfterFailedSaveTest,
    ::testing::Values(LeaveCase{"Yes", Language::English, true,
                                "image.csv could not be saved. Close without saving?"},
                      LeaveCase{"No", Language::English, false,
                                "image.csv could not be saved. Close without saving?"},
                      LeaveCase{"Dismissed", Language::English, std::nullopt,
                                "image.csv could not be saved. Close without saving?"},
                      LeaveCase{"JapaneseYes", Language::Japanese, true,
                                "image.csv を保存できませんでした。保存せずに閉じますか?"},
                      LeaveCase{"JapaneseNo", Language::Japanese, false,
                                "image.csv を保存できませんでした。保存せずに閉じますか?"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::testing
