// SPDX-License-Identifier: GPL-3.0-or-later
// The journal beside the table: written after each action, removed by a save
// and a normal close, kept by a close without saving, and offered back at the
// next start, also after the program was killed in the middle of a session.
#define QTEST_QPA_MOUSE_HANDLING

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "model/journal.h"
#include "model/table_file.h"
#include "platform/core/grid_cells.h"
#include "platform/widgets/image_view.h"
#include "support/child_process.h"
#include "support/file_size_limit.h"
#include "support/form_fixture.h"
#include "support/modal_box.h"
#include "support/scoped_env.h"
#include "ui/texts.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

constexpr char kJournal[] = ".image.csv.journal";
constexpr char kTable[] = ",0,10,20,30,40,50,60,70,80,90,100,\r\n1,5,6,7,,,,,,,,,\r\n";

class RecoveryWindowTest : public testing::FormTest {
 protected:
  // A 100 by 305 picture (12 columns) and a table of one traced line.
  void SetUp() override {
    WritePicture(100, 305);
    WriteText("image.csv", kTable);
  }

  // The window shown, so that it takes clicks; what start-up asked is kept.
  void StartVisible() {
    Start();
    form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
  }
  bool JournalThere() const { return fs::exists(dir() / kJournal); }
  // Runs `body` in a child process as an ordinary user while the folder is
  // read-only (image.csv may still be written in place), and expects it to
  // report no problem; skipped where that user could write the folder.
  void InReadOnlyFolder(const std::function<std::string()>& body) {
    ::chmod(dir().path().c_str(), 0555);
    ::chmod((dir() / "image.csv").c_str(), 0666);
    const testing::ChildOutcome outcome =
        testing::RunInChild(testing::ChildUser::kNobody, [&body]() -> std::string {
          if (::access(".", W_OK) == 0) {
            throw testing::SkipChild{"the folder is writable for this user"};
          }
          return body();
        });
    ::chmod(dir().path().c_str(), 0755);
    if (outcome.skipped) {
      GTEST_SKIP() << outcome.skipReason;
    }
    EXPECT_EQ(outcome.problems, "");
  }
  std::string Table() { return BuildTableText(session().Cells); }
  // Clicks at (40, 5) and (50, 6), heights 300 and 299 in columns 5 and 6,
  // then leaves their journal as a kill would; its bytes.
  std::string LeaveJournalOfTwoClicks() {
    StartVisible();
    ClickPicture(40, 5);
    ClickPicture(50, 6);
    EXPECT_TRUE(JournalThere());
    const std::string journal = ReadText(kJournal);
    fs::rename(dir() / kJournal, dir() / "journal.keep");
    Start();  // the old window is destroyed without its closing
    fs::rename(dir() / "journal.keep", dir() / kJournal);
    EXPECT_EQ(ReadText(kJournal), journal);
    EXPECT_EQ(ReadText("image.csv"), kTable);
    dialogs().Clear();
    return journal;
  }
};

// A child process traces a session without saving and is killed; every
// click it finished comes back at the next start when the user says Yes.
TEST_F(RecoveryWindowTest, AKilledSessionIsRecoveredAtTheNextStart) {
  constexpr int kClicks = 10;  // x 0 to 90: columns 1 to 10
  int reports[2];
  ASSERT_EQ(::pipe(reports), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(reports[0]);
    StartShown();
    // Clicks along line 1, column by column, each at its own height; the
    // number of finished clicks is reported after each.
    for (int i = 1;; ++i) {
      const int column = (i - 1) % kClicks;
      ClickPicture(column * 10, 100 + i % 200);
      const char done = 1;
      if (::write(reports[1], &done, 1) != 1) {
        ::_exit(1);
      }
      if (i == 500) {
        for (;;) {
          ::pause();
        }
      }
    }
  }
  ::close(reports[1]);
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 random(seed);
  int finished = 0;
  char byte = 0;
  const int before = std::uniform_int_distribution<int>(5, 40)(random);
  while (finished < before && ::read(reports[0], &byte, 1) == 1) {
    ++finished;
  }
  std::this_thread::sleep_for(
      std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  while (::read(reports[0], &byte, 1) == 1) {
    ++finished;
  }
  ::close(reports[0]);
  ASSERT_GE(finished, before) << "the child did not trace";
  ASSERT_TRUE(JournalThere());
  EXPECT_EQ(ReadText("image.csv"), kTable);

  // A click finished but not yet reported when the kill came may be there too.
  const std::string askedAfter[] = {RestoreQuestion("image.csv", std::size_t(finished)),
                                    RestoreQuestion("image.csv", std::size_t(finished) + 1)};
  dialogs().QueueAnswer(true);
  Start();
  const std::vector<std::string> questions = dialogs().Questions();
  ASSERT_EQ(questions.size(), 1u);
  int restored = -1;
  for (const int clicks : {finished, finished + 1}) {
    if (questions[0] == askedAfter[clicks - finished]) {
      restored = clicks;
    }
  }
  ASSERT_NE(restored, -1) << questions[0] << " after " << finished << " reported clicks";
  // The heights of the last click in each column.
  for (int column = 1; column <= kClicks; ++column) {
    int last = 0;
    for (int i = 1; i <= restored; ++i) {
      if ((i - 1) % kClicks + 1 == column) {
        last = i;
      }
    }
    const char* const inFile[] = {"", "5", "6", "7"};
    EXPECT_EQ(CellText(column, 1), last > 0 ? std::to_string(305 - (100 + last % 200))
                                            : std::string(column <= 3 ? inFile[column] : ""))
        << "column " << column;
  }
  // Not saved yet: the file is as it was, the journal stays until a save.
  EXPECT_EQ(ReadText("image.csv"), kTable);
  EXPECT_TRUE(JournalThere());
  EXPECT_TRUE(dialogs().Errors().empty());
  // The restored changes can be taken back one by one.
  const std::string restoredTable = Table();
  form().activateWindow();
  Find<QAction>("Undo1")->trigger();
  EXPECT_NE(Table(), restoredTable);
  Find<QAction>("Redo1")->trigger();
  EXPECT_EQ(Table(), restoredTable);
}

// Reference lines and their undo and redo are blocks of rows in the journal:
// a session killed after them is brought back whole, and every step of it
// can be taken back to the fresh table and made again.
TEST_F(RecoveryWindowTest, AKilledSessionWithBlocksOfRowsIsRecoveredStepByStep) {
  fs::remove(dir() / "image.csv");
  dialogs().QueueInput(std::string("1"));  // 307 rows of 12 cells
  int reports[2];
  ASSERT_EQ(::pipe(reports), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(reports[0]);
    StartShown();
    ClickPicture(40, 5);
    Find<QAction>("Undo1")->trigger();  // the click
    Find<QAction>("Undo1")->trigger();  // the reference lines: the block back to empty rows
    Find<QAction>("Redo1")->trigger();
    ClickPicture(50, 6);
    WriteText("expected.txt", Table());
    const char done = 1;
    if (::write(reports[1], &done, 1) != 1) {
      ::_exit(1);
    }
    for (;;) {
      ::pause();
    }
  }
  ::close(reports[1]);
  char byte = 0;
  const bool reported = ::read(reports[0], &byte, 1) == 1;
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(reports[0]);
  ASSERT_TRUE(reported) << "the child did not finish its session";
  ASSERT_TRUE(JournalThere());
  ASSERT_FALSE(fs::exists(dir() / "image.csv"));
  const std::string expected = ReadText("expected.txt");
  std::string lastLine = "\n306,";
  for (int c = 1; c <= 11; ++c) {
    lastLine += "306,";
  }
  lastLine += "\r\n";
  ASSERT_GT(expected.size(), lastLine.size());
  ASSERT_EQ(expected.substr(expected.size() - lastLine.size()), lastLine);

  const std::string question = RestoreQuestion("image.csv", 6);
  dialogs().QueueAnswer(true);
  Start();
  EXPECT_EQ(dialogs().Questions(), (std::vector<std::string>{question}));
  EXPECT_EQ(Table(), expected);
  EXPECT_EQ(CellText(5, 1), "1") << "the first click was taken back";
  EXPECT_EQ(CellText(6, 1), "299");
  for (int i = 0; i < 6; ++i) {
    Find<QAction>("Undo1")->trigger();
  }
  EXPECT_EQ(session().Cells.RowCount(), 5);
  EXPECT_EQ(Table(),
            ",0,10,20,30,40,50,60,70,80,90,100,\r\n1,,,,,,,,,,,,\r\n2,,,,,,,,,,,,\r\n"
            "3,,,,,,,,,,,,\r\n4,,,,,,,,,,,,\r\n");
  for (int i = 0; i < 6; ++i) {
    Find<QAction>("Redo1")->trigger();
  }
  EXPECT_EQ(Table(), expected);
  EXPECT_TRUE(dialogs().Errors().empty());
}

// Enter on the real question box: Yes is its default button.
TEST_F(RecoveryWindowTest, EnterOnTheQuestionRestoresTheChanges) {
  LeaveJournalOfTwoClicks();
  const std::string question = RestoreQuestion("image.csv", 2);
  QObject owner;  // drops a pending poll for the box with the test
  QString asked;
  QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
  testing::WhenModalOpen(&owner, [&](QWidget* widget) {
    if (auto* box = qobject_cast<QMessageBox*>(widget)) {
      asked = box->text();
      byDefault = box->standardButton(box->defaultButton());
      QTest::keyClick(box, Qt::Key_Return);
    }
    if (widget->isVisible()) {
      widget->close();  // the key did not answer it
    }
  });
  StartWithRealDialogs();
  EXPECT_EQ(asked.toStdString(), question);
  EXPECT_EQ(byDefault, QMessageBox::Yes);
  EXPECT_EQ(CellText(5, 1), "300");
  EXPECT_EQ(CellText(6, 1), "299");
  EXPECT_TRUE(JournalThere());
}

// No renames the journal beside the table, under the name the question
// gives; no later start asks about it, and the table is as its file holds it.
TEST_F(RecoveryWindowTest, NoSetsTheJournalAsideWhereNoStartOffersIt) {
  const std::string journal = LeaveJournalOfTwoClicks();
  const std::string question = RestoreQuestion("image.csv", 2);
  dialogs().QueueAnswer(false);
  Start();
  ASSERT_EQ(dialogs().Questions(), (std::vector<std::string>{question}));
  EXPECT_EQ(dialogs().shown()[0].byDefault, DefaultAnswer::Yes);
  EXPECT_TRUE(dialogs().Messages().empty());
  EXPECT_FALSE(JournalThere());
  const std::vector<std::string> aside = SetAsideJournals("image.csv");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(question.find(aside[0]), std::string::npos) << question;
  EXPECT_EQ(ReadText(aside[0]), journal);
  EXPECT_EQ(Table(), kTable);

  dialogs().Clear();
  Start();
  EXPECT_TRUE(dialogs().shown().empty());
  EXPECT_EQ(Table(), kTable);
  EXPECT_EQ(SetAsideJournals("image.csv"), aside);
}

// The way the README gives: after a No and a close, the set-aside journal
// renamed back and touched is offered at the next start, and Enter brings
// its changes back.
TEST_F(RecoveryWindowTest, ASetAsideJournalIsRestoredByHandAsTheReadmeSays) {
  LeaveJournalOfTwoClicks();
  dialogs().QueueAnswer(false);
  StartVisible();
  ASSERT_TRUE(form().close());  // saves the table as it was read
  EXPECT_EQ(ReadText("image.csv"), kTable);
  const std::vector<std::string> aside = SetAsideJournals("image.csv");
  ASSERT_EQ(aside.size(), 1u);

  const std::string steps = "mv '" + aside[0] + "' .image.csv.journal && touch .image.csv.journal";
  ASSERT_EQ(std::system(steps.c_str()), 0) << steps;
  dialogs().Clear();
  dialogs().QueueDefaultAnswer();
  const std::string question = RestoreQuestion("image.csv", 2);
  Start();
  EXPECT_EQ(dialogs().Questions(), (std::vector<std::string>{question}));
  EXPECT_EQ(CellText(5, 1), "300");
  EXPECT_EQ(CellText(6, 1), "299");
}

// A save of the table as it was read (a close after only looking, or after
// the changes were taken back) keeps the set-aside journals; a save of
// another table removes them, and only this table's.
TEST_F(RecoveryWindowTest, OnlyASaveOfAChangedTableRemovesTheSetAsideJournals) {
  const std::string journal = LeaveJournalOfTwoClicks();
  const std::string earlier = ".image.csv.set-aside-20240101-090000.journal";
  const std::string otherTable = ".other.csv.set-aside-20240101-090000.journal";
  const std::string notSetAside = ".image.csv.set-aside-notes.journal";
  for (const std::string& name : {earlier, otherTable, notSetAside}) {
    WriteText(name, journal);
  }
  dialogs().QueueAnswer(false);
  StartVisible();
  const std::vector<std::string> aside = SetAsideJournals("image.csv");
  ASSERT_EQ(aside.size(), 2u);
  EXPECT_EQ(aside[0], earlier);

  ClickPicture(70, 10);
  Find<QAction>("Undo1")->trigger();
  QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);  // Save
  EXPECT_EQ(SetAsideJournals("image.csv"), aside);
  ClickPicture(70, 10);
  QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);
  EXPECT_NE(ReadText("image.csv"), kTable);
  EXPECT_TRUE(SetAsideJournals("image.csv").empty());
  EXPECT_TRUE(fs::exists(dir() / otherTable));
  EXPECT_TRUE(fs::exists(dir() / notSetAside));
  EXPECT_FALSE(JournalThere());
}

// The folder refuses the rename: a message says so and why, and the journal
// stays byte for byte, untouched by the session (its actions are not
// journaled), until a close that saved the table as read; the next start
// asks again.
TEST_F(RecoveryWindowTest, AJournalThatCannotBeSetAsideStaysAndIsOfferedAgain) {
  const std::string journal = LeaveJournalOfTwoClicks();
  ::chmod((dir() / kJournal).c_str(), 0666);
  InReadOnlyFolder([this, &journal]() -> std::string {
    std::string problems;
    Start();
    if (dialogs().Messages() != std::vector<std::string>{JournalNotSetAsideMessage(
                                    kJournal, std::strerror(EACCES), Language::English)}) {
      problems += "not told that the journal stays; ";
    }
    form().show();
    if (!QTest::qWaitForWindowExposed(&form())) {
      return "the window did not show";
    }
    ClickPicture(70, 10);
    Find<QAction>("Undo1")->trigger();
    if (!form().close() || ReadText("image.csv") != kTable) {
      problems += "the table was not saved as read; ";
    }
    if (ReadText(kJournal) != journal) {
      problems += "the journal changed; ";
    }
    dialogs().Clear();
    dialogs().QueueDefaultAnswer();
    Start();
    if (dialogs().Questions().size() != 1 || CellText(5, 1) != "300" || CellText(6, 1) != "299") {
      problems += "not offered again; ";
    }
    return problems;
  });
}

TEST_F(RecoveryWindowTest, SaveAndANormalCloseRemoveTheJournal) {
  StartVisible();
  EXPECT_FALSE(JournalThere());  // the load is no change
  ClickPicture(40, 5);
  EXPECT_TRUE(JournalThere());
  QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);
  EXPECT_FALSE(JournalThere());
  ClickPicture(50, 5);
  EXPECT_TRUE(JournalThere());
  ASSERT_TRUE(form().close());
  EXPECT_FALSE(JournalThere());
  EXPECT_NE(ReadText("image.csv"), kTable);
}

TEST_F(RecoveryWindowTest, ACloseWithoutSavingAfterAFailedSaveKeepsTheJournal) {
  StartVisible();
  ClickPicture(40, 5);
  const std::string traced = Table();
  {
    const testing::FileSizeLimit limit(40);
    ASSERT_TRUE(limit.ok());
    dialogs().QueueAnswer(true);  // close without saving
    ASSERT_TRUE(form().close());
  }
  ASSERT_EQ(dialogs().Errors().size(), 1u);
  EXPECT_EQ(ReadText("image.csv"), kTable);
  ASSERT_TRUE(JournalThere());

  dialogs().Clear();
  dialogs().QueueAnswer(true);
  const std::string question = RestoreQuestion("image.csv", 1);
  Start();
  EXPECT_EQ(dialogs().Questions(), (std::vector<std::string>{question}));
  EXPECT_EQ(Table(), traced);
}

TEST_F(RecoveryWindowTest, ADamagedJournalIsReplayedUpToItsLastWholeStepAndGoesOn) {
  TableStep first{{TableChange::Kind::kCell, 4, 1, 0, 0, "", "44"}};
  TableStep second{{TableChange::Kind::kExtent, 12, 2, 12, 3, {}, {}},
                   {TableChange::Kind::kCell, 1, 2, 0, 0, "", "9"}};
  const std::string whole =
      EncodeJournalHeader("image.csv") + EncodeJournalRecord(first) + EncodeJournalRecord(second);
  WriteText(kJournal, whole + EncodeJournalRecord(first).substr(0, 9));
  const std::string question = RestoreQuestion("image.csv", 2);
  dialogs().QueueAnswer(true);
  StartVisible();
  EXPECT_EQ(dialogs().Questions(), (std::vector<std::string>{question}));
  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_EQ(CellText(4, 1), "44");
  EXPECT_EQ(CellText(1, 2), "9");
  EXPECT_EQ(session().Cells.RowCount(), 3);
  // The next action follows the last whole step; the cut-off tail is gone.
  ClickPicture(50, 5);
  const JournalContents read = ReadJournal(ReadText(kJournal), "image.csv");
  EXPECT_FALSE(read.damaged);
  ASSERT_EQ(read.steps.size(), 3u);
  EXPECT_EQ(read.steps[1], second);
}

TEST_F(RecoveryWindowTest, AJournalOlderThanItsTableOrOfNoUseIsDroppedWithoutAQuestion) {
  const TableStep step{{TableChange::Kind::kCell, 4, 1, 0, 0, "", "44"}};
  for (const std::string& journal :
       {EncodeJournalHeader("image.csv") + EncodeJournalRecord(step), std::string("garbage")}) {
    WriteText(kJournal, journal);
    const bool older = journal.size() > 10;
    if (older) {
      // Saved after the journal was written.
      const auto stamp = fs::last_write_time(dir() / "image.csv");
      fs::last_write_time(dir() / kJournal, stamp - std::chrono::seconds(5));
    }
    dialogs().Clear();
    Start();
    EXPECT_TRUE(dialogs().Questions().empty()) << journal.size();
    EXPECT_FALSE(JournalThere());
    EXPECT_EQ(Table(), kTable);
  }
}

TEST_F(RecoveryWindowTest, TheQuestionIsInJapaneseWithAMarkerFile) {
  WriteText("jp.txt", "");
  const TableStep step{{TableChange::Kind::kCell, 4, 1, 0, 0, "", "44"}};
  WriteText(kJournal, EncodeJournalHeader("image.csv") + EncodeJournalRecord(step));
  const std::string question = RestoreQuestion("image.csv", 1, Language::Japanese);
  Start();
  EXPECT_EQ(dialogs().Questions(), (std::vector<std::string>{question}));
}

TEST_F(RecoveryWindowTest, AMirrorLeavesNoJournalForEitherName) {
  for (const char* mirror : {"Button8", "Button9"}) {
    WriteText("image.csv", kTable);
    StartVisible();
    ClickPicture(40, 5);
    ASSERT_TRUE(JournalThere());
    QTest::mouseClick(Find<QPushButton>("Button7"), Qt::LeftButton);  // Safety
    QTest::mouseClick(Find<QPushButton>(mirror), Qt::LeftButton);
    EXPECT_FALSE(form().isVisible());
    EXPECT_TRUE(dialogs().Errors().empty());
    for (const auto& entry : fs::directory_iterator(dir().path())) {
      EXPECT_EQ(entry.path().filename().string().find(".journal"), std::string::npos)
          << entry.path();
    }
  }
}

// The folder is read-only, and so is the state folder the journal would go
// to instead.
TEST_F(RecoveryWindowTest, AJournalThatCannotBeWrittenIsReportedOnceAndTheClicksGoOn) {
  const testing::ScopedEnv refusedState("XDG_STATE_HOME", dir().path().string());
  InReadOnlyFolder([this]() -> std::string {
    StartVisible();
    ClickPicture(40, 5);
    ClickPicture(50, 6);
    ClickPicture(60, 7);
    std::string problems;
    const std::vector<std::string> messages = dialogs().Messages();
    if (messages != std::vector<std::string>{JournalFailedMessage(kJournal, Language::English)}) {
      problems += "messages: " + std::to_string(messages.size()) + "; ";
    }
    if (CellText(7, 1) != "298" || !dialogs().Errors().empty()) {
      problems += "the clicks did not go on; ";
    }
    // The table is still saved, in place.
    if (!form().close() || ReadText("image.csv").find(",298,") == std::string::npos) {
      problems += "not saved; ";
    }
    return problems;
  });
}

// A read-only folder: the journal goes to the user's state folder, with no
// box, and after a kill the next start finds it there and asks, naming the
// table. Run as an ordinary user (root writes into any folder).
TEST_F(RecoveryWindowTest, InAReadOnlyFolderTheJournalGoesToTheStateFolderAndSurvivesAKill) {
  InReadOnlyFolder([this]() -> std::string {
    // A session of three clicks, each reported, then a 'q' for no
    // message box or an 'M'; killed while it waits.
    int reports[2];
    if (::pipe(reports) != 0) {
      return "no pipe";
    }
    const pid_t session = ::fork();
    if (session == 0) {
      ::close(reports[0]);
      StartShown();
      for (int i = 1; i <= 3; ++i) {
        ClickPicture(30 + 10 * i, 100 + i);
        if (::write(reports[1], "c", 1) != 1) {
          ::_exit(1);
        }
      }
      const char quiet = dialogs().shown().empty() ? 'q' : 'M';
      if (::write(reports[1], &quiet, 1) != 1) {
        ::_exit(1);
      }
      for (;;) {
        ::pause();
      }
    }
    ::close(reports[1]);
    std::string told;
    char byte = 0;
    while (told.size() < 4 && ::read(reports[0], &byte, 1) == 1) {
      told += byte;
    }
    ::kill(session, SIGKILL);
    ::waitpid(session, nullptr, 0);
    ::close(reports[0]);
    if (told != "cccq") {
      return "the session reported '" + told + "', not three clicks and no box";
    }
    std::string problems;
    if (fs::exists(kJournal)) {
      problems += "a journal beside the table; ";
    }
    if (!fs::exists(StateJournalFileName("image.csv"))) {
      problems += "no journal in the state folder; ";
    }
    if (ReadText("image.csv") != kTable) {
      problems += "the table changed; ";
    }
    dialogs().Clear();
    dialogs().QueueAnswer(true);
    const std::string question =
        RestoreQuestion("image.csv", 3, Language::English, JournalPlace::kStateFolder);
    Start();
    if (dialogs().Questions() != std::vector<std::string>{question}) {
      problems += "not asked to restore the three clicks; ";
    }
    if (CellText(5, 1) != "204" || CellText(6, 1) != "203" || CellText(7, 1) != "202") {
      problems += "the clicks did not come back; ";
    }
    // Saved in place at closing; the journal then goes.
    if (!form().close() || ReadText("image.csv").find(",204,203,202,") == std::string::npos) {
      problems += "not saved at closing; ";
    }
    if (fs::exists(StateJournalFileName("image.csv"))) {
      problems += "the state folder's journal outlived the save; ";
    }
    return problems;
  });
}

}  // namespace
}  // namespace vantrel
