// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "model/journal_names.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::ReadFile;
using testing::ScopedEnv;
using testing::TempDir;

// One user action on the session's table, as the window's guard makes it.
bool Act(Session& session, int col, int row, const std::string& text) {
  session.History.BeginAction("Button3");
  session.Cells.SetCell(col, row, text);
  return session.JournalAction();
}

TEST(SessionTest, StartsAsAStartDoesAndRecordsItsOwnTable) {
  Session session;
  EXPECT_EQ(session.Source.fileName, "image.bmp");
  EXPECT_EQ(session.DataFileName, "");
  for (const int value : {session.PointerX, session.PointerY, session.SelCol, session.SelRow,
                          session.BeginCol, session.BeginRow, session.EndCol, session.EndRow}) {
    EXPECT_EQ(value, 0);
  }
  EXPECT_FALSE(session.JapaneseMode);
  EXPECT_EQ(session.UiLanguage(), Language::English);
  EXPECT_EQ(session.CurrentLine, 1);
  EXPECT_FALSE(session.MirrorsEnabled);
  EXPECT_FALSE(session.LineAlways);
  EXPECT_TRUE(session.PictureSideUp);
  EXPECT_EQ(session.Cells.ColCount(), 5);
  EXPECT_EQ(session.Cells.RowCount(), 5);

  // Its history is the history of its own cells.
  Act(session, 2, 3, "120");
  ASSERT_TRUE(session.History.CanUndo());
  session.History.BeginAction();
  EXPECT_TRUE(session.History.Undo());
  session.History.EndAction();
  EXPECT_EQ(session.Cells.Cell(2, 3), "");

  session.JapaneseMode = true;
  EXPECT_EQ(session.UiLanguage(), Language::Japanese);
}

// Interpolation runs only when the two row readouts show the same text: both
// marks on one row, or neither placed (both readouts empty).
TEST(SessionTest, MarksAreOnOneLineAsTheirReadoutsWouldTell) {
  struct Case {
    bool beginPlaced;
    int beginRow;
    bool endPlaced;
    int endRow;
    bool oneLine;
  };
  const Case cases[] = {
      {false, 0, false, 0, true},  // neither: "" and ""
      {true, 2, true, 2, true},   {true, 2, true, 3, false},
      {true, 0, false, 0, false},  // "0" beside an empty readout
      {false, 0, true, 0, false}, {true, 0, true, 0, true},
  };
  for (const Case& c : cases) {
    Session session;
    session.BeginPlaced = c.beginPlaced;
    session.BeginRow = c.beginRow;
    session.EndPlaced = c.endPlaced;
    session.EndRow = c.endRow;
    EXPECT_EQ(session.MarksOnOneLine(), c.oneLine)
        << c.beginPlaced << " " << c.beginRow << " / " << c.endPlaced << " " << c.endRow;
  }
}

TEST(SessionTest, JournalOfOneSessionIsOfferedToTheNextAndGoesWithTheSave) {
  TempDir dir(/*enter=*/true);
  ScopedEnv state("XDG_STATE_HOME", (dir / "state").string());
  {
    Session first;
    first.DataFileName = "image.csv";
    EXPECT_FALSE(Act(first, 1, 1, "300"));
    EXPECT_FALSE(Act(first, 2, 1, "298"));
    ASSERT_TRUE(std::filesystem::exists(JournalFileName("image.csv")));
  }
  Session next;
  next.DataFileName = "image.csv";
  const std::optional<JournalOffer> offer = next.FindJournalChanges();
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->fileName, JournalFileName("image.csv"));
  EXPECT_EQ(offer->contents.steps.size(), 2u);
  EXPECT_NE(offer->setAsideName.find(".image.csv.set-aside-"), std::string::npos);
  next.History.BeginAction();
  next.RestoreJournal(*offer);
  next.History.EndAction();
  EXPECT_EQ(next.Cells.Cell(1, 1), "300");
  EXPECT_EQ(next.Cells.Cell(2, 1), "298");
  EXPECT_EQ(next.History.UndoCount(), 2u);

  // The next action goes on in the same journal.
  Act(next, 3, 1, "297");
  Session third;
  third.DataFileName = "image.csv";
  const std::optional<JournalOffer> longer = third.FindJournalChanges();
  ASSERT_TRUE(longer);
  EXPECT_EQ(longer->contents.steps.size(), 3u);

  next.Save();
  EXPECT_FALSE(std::filesystem::exists(JournalFileName("image.csv")));
  EXPECT_EQ(ReadFile(dir / "image.csv").substr(0, 12), ",,,,,\r\n,300,");
  Session afterSave;
  afterSave.DataFileName = "image.csv";
  EXPECT_FALSE(afterSave.FindJournalChanges());
}

TEST(SessionTest, JournalFailureIsToldOnceAndNothingMoreIsWrittenUntilTheSave) {
  TempDir dir(/*enter=*/true);
  // Neither place takes the journal, even for root: a folder lies in its
  // place beside the table, and there is no state folder.
  std::filesystem::create_directory(JournalFileName("image.csv"));
  ScopedEnv state("XDG_STATE_HOME", std::nullopt);
  ScopedEnv home("HOME", std::nullopt);
  Session session;
  session.DataFileName = "image.csv";
  EXPECT_TRUE(Act(session, 1, 1, "300"));
  EXPECT_TRUE(session.JournalBroken);
  EXPECT_FALSE(Act(session, 1, 2, "301"));
  std::filesystem::remove(JournalFileName("image.csv"));
  // Still broken: the journal would miss the first step.
  Act(session, 1, 3, "302");
  EXPECT_FALSE(std::filesystem::exists(JournalFileName("image.csv")));
  // A save closes the gap: the next action starts a new journal.
  session.Save();
  EXPECT_FALSE(session.JournalBroken);
  Act(session, 1, 4, "303");
  EXPECT_TRUE(std::filesystem::exists(JournalFileName("image.csv")));
}

TEST(SessionTest, NoJournalWithoutATableOrBesideAHeldOne) {
  TempDir dir(/*enter=*/true);
  Session untitled;
  Act(untitled, 1, 1, "300");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  Session holding;
  holding.DataFileName = "image.csv";
  holding.HeldJournal = JournalFileName("image.csv");
  Act(holding, 1, 1, "300");
  EXPECT_FALSE(std::filesystem::exists(JournalFileName("image.csv")));
}

}  // namespace
}  // namespace vantrel
