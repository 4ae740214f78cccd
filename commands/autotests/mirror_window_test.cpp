// SPDX-License-Identifier: GPL-3.0-or-later
// The safety switch and the two mirror commands: the first save, the mirrored
// table, the message, and the closing that writes the new file.
#include <gtest/gtest.h>

#include <QEvent>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commands/table_edits.h"
#include "model/table_file.h"
#include "platform/core/grid_cells.h"
#include "support/file_size_limit.h"
#include "support/form_fixture.h"

namespace vantrel {
namespace {

using Texts = std::vector<std::string>;
using testing::FileSizeLimit;

// Counts the closing events the window receives.
class CloseCounter : public QObject {
 public:
  int closes = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      ++closes;
    }
    return false;
  }
};

// A table file line: every field followed by a comma, ending in CR LF.
std::string Line(const Texts& fields) {
  std::string line;
  for (const std::string& field : fields) {
    line += field + ",";
  }
  return line + "\r\n";
}

// The header line for `columns` columns: an empty corner, then 0, 10, ...
std::string HeaderLine(int columns) {
  Texts fields{""};
  for (int c = 1; c < columns; ++c) {
    fields.push_back(std::to_string((c - 1) * 10));
  }
  return Line(fields);
}

// Line `label` with the given fields after the label, padded with empty ones.
std::string DataLine(int label, Texts fields, int columns) {
  fields.insert(fields.begin(), std::to_string(label));
  fields.resize(std::size_t(columns));
  return Line(fields);
}

class MirrorWindowTest : public testing::FormTest {
 protected:
  // The reference-lines question is cancelled, so the table keeps its 5 rows.
  void StartWithPicture(int width, int height) {
    WritePicture(width, height);
    StartWatched();
  }

  // Shows the window and starts counting its closing events.
  void StartWatched() {
    StartShown();
    form().installEventFilter(&counter_);
  }

  void Put(int col, int row, const std::string& text) { table().SetCell(col, row, text); }
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  void Mirror(QPushButton* button) {
    Click(Find<QPushButton>("Button7"));
    ASSERT_TRUE(button->isEnabled());
    Click(button);
  }

  // Closed exactly once, through its closing event.
  bool Closed() { return counter_.closes == 1 && !form().isVisible(); }
  int Closes() const { return counter_.closes; }

  std::vector<Texts> Table(int cols, int rows) {
    std::vector<Texts> table;
    for (int r = 0; r < rows; ++r) {
      Texts row;
      for (int c = 0; c < cols; ++c) {
        row.push_back(CellText(c, r));
      }
      table.push_back(row);
    }
    return table;
  }

 private:
  CloseCounter counter_;
};

TEST_F(MirrorWindowTest, SafetyTogglesBothMirrorButtonsByTheStateOfHorizontal) {
  StartWithPicture(40, 50);
  QPushButton* horizontal = Find<QPushButton>("Button8");
  QPushButton* vertical = Find<QPushButton>("Button9");
  EXPECT_FALSE(horizontal->isEnabled());
  EXPECT_FALSE(vertical->isEnabled());
  Click(Find<QPushButton>("Button7"));
  EXPECT_TRUE(horizontal->isEnabled());
  EXPECT_TRUE(vertical->isEnabled());
  Click(Find<QPushButton>("Button7"));
  EXPECT_FALSE(horizontal->isEnabled());
  EXPECT_FALSE(vertical->isEnabled());

  // Only Horizontal's state decides, whatever Vertical shows.
  vertical->setEnabled(true);
  Click(Find<QPushButton>("Button7"));
  EXPECT_TRUE(horizontal->isEnabled());
  EXPECT_TRUE(vertical->isEnabled());
  vertical->setEnabled(false);
  Click(Find<QPushButton>("Button7"));
  EXPECT_FALSE(horizontal->isEnabled());
  EXPECT_FALSE(vertical->isEnabled());
  EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(MirrorWindowTest, HorizontalSavesMirrorsFortyEightColumnsAndClosesIntoHImage) {
  StartWithPicture(460, 50);  // 460 div 10 + 2 = 48 columns
  ASSERT_EQ(session().Cells.ColCount(), 48);
  Texts traced;  // a1 to a47 in columns 1 to 47 of line 1
  for (int k = 1; k <= 47; ++k) {
    traced.push_back(std::to_string(100 + k));
    Put(k, 1, traced.back());
  }

  Mirror(Find<QPushButton>("Button8"));

  EXPECT_EQ(dialogs().Messages(), Texts{"Open H_image.csv and create chart."});
  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_EQ(session().DataFileName, "H_image.csv");
  EXPECT_EQ(session().Cells.ColCount(), 95);
  EXPECT_TRUE(Closed());

  // The first save wrote the table as traced.
  EXPECT_EQ(ReadText("image.csv"), HeaderLine(48) + DataLine(1, traced, 48) + DataLine(2, {}, 48) +
                                       DataLine(3, {}, 48) + DataLine(4, {}, 48));
  // Columns 1 to 46 hold a47 down to a2, 47 the axis a1, 48 to 93 a2 to a47,
  // and 94 old column 48, which lay outside the table and is empty.
  Texts mirrored;
  for (int k = 47; k >= 2; --k) {
    mirrored.push_back(traced[std::size_t(k - 1)]);
  }
  mirrored.insert(mirrored.end(), traced.begin(), traced.end());
  mirrored.push_back("");
  ASSERT_EQ(mirrored.size(), 94u);
  EXPECT_EQ(ReadText("H_image.csv"), HeaderLine(95) + DataLine(1, mirrored, 95) +
                                         DataLine(2, {}, 95) + DataLine(3, {}, 95) +
                                         DataLine(4, {}, 95));
}

TEST_F(MirrorWindowTest, VerticalSavesReflectsAboutTheBottomAndClosesIntoVImage) {
  StartWithPicture(40, 305);  // 6 columns, H = 305
  Put(2, 2, "100");
  Put(3, 2, "");  // its mirror on line 6 stays empty
  Put(1, 1, "305");
  Put(5, 4, "1");

  Mirror(Find<QPushButton>("Button9"));

  EXPECT_EQ(dialogs().Messages(), Texts{"Open V_image.csv and create chart."});
  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_EQ(session().DataFileName, "V_image.csv");
  EXPECT_EQ(session().Cells.RowCount(), 9);
  EXPECT_TRUE(Closed());
  EXPECT_EQ(ReadText("image.csv"), HeaderLine(6) + DataLine(1, {"305"}, 6) +
                                       DataLine(2, {"", "100"}, 6) + DataLine(3, {}, 6) +
                                       DataLine(4, {"", "", "", "", "1"}, 6));
  EXPECT_EQ(ReadText("V_image.csv"),
            HeaderLine(6) + DataLine(1, {"610"}, 6) + DataLine(2, {"", "405"}, 6) +
                DataLine(3, {}, 6) + DataLine(4, {"", "", "", "", "306"}, 6) +
                DataLine(5, {"0"}, 6) + DataLine(6, {"", "205"}, 6) + DataLine(7, {}, 6) +
                DataLine(8, {"", "", "", "", "304"}, 6));
}

TEST_F(MirrorWindowTest, VerticalStopsOnANonNumberLeavingTableNameAndWindowAsTheyWere) {
  StartWithPicture(40, 305);
  Put(2, 2, "100");
  Put(1, 1, "200");
  Put(3, 3, "abc");
  const std::vector<Texts> before = Table(7, 10);

  Mirror(Find<QPushButton>("Button9"));

  EXPECT_EQ(dialogs().Errors(), Texts{"'abc' は整数ではありません."});
  EXPECT_TRUE(dialogs().Messages().empty());
  EXPECT_EQ(Table(7, 10), before);
  EXPECT_EQ(session().Cells.RowCount(), 5);
  EXPECT_EQ(session().DataFileName, "image.csv");
  EXPECT_TRUE(form().isVisible());
  EXPECT_EQ(Closes(), 0);
  EXPECT_FALSE(std::filesystem::exists("V_image.csv"));

  const std::string unmirrored = HeaderLine(6) + DataLine(1, {"200"}, 6) +
                                 DataLine(2, {"", "100"}, 6) + DataLine(3, {"", "", "abc"}, 6) +
                                 DataLine(4, {}, 6);
  EXPECT_EQ(ReadText("image.csv"), unmirrored);
  // Closing later still writes the table as traced, under its own name.
  form().close();
  EXPECT_EQ(Closes(), 1);
  EXPECT_EQ(ReadText("image.csv"), unmirrored);
  EXPECT_FALSE(std::filesystem::exists("V_image.csv"));
}

struct MirrorButton {
  const char* name;
  const char* button;
  friend void PrintTo(const MirrorButton& m, std::ostream* os) { *os << m.name; }
};

class MirrorSaveFailureTest : public MirrorWindowTest,
                              public ::testing::WithParamInterface<MirrorButton> {};

TEST_P(MirrorSaveFailureTest, AFailedFirstSaveStopsTheMirror) {
  StartWithPicture(40, 305);
  Put(2, 2, "100");
  std::filesystem::create_directory("image.csv");  // cannot be replaced by a file
  const std::vector<Texts> before = Table(12, 12);

  Mirror(Find<QPushButton>(GetParam().button));

  EXPECT_EQ(dialogs().Errors(), Texts{"ファイル image.csv を作成できません."});
  EXPECT_TRUE(dialogs().Messages().empty());
  EXPECT_EQ(Table(12, 12), before);
  EXPECT_EQ(session().Cells.ColCount(), 6);
  EXPECT_EQ(session().Cells.RowCount(), 5);
  EXPECT_EQ(session().DataFileName, "image.csv");
  EXPECT_TRUE(form().isVisible());
  EXPECT_EQ(Closes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Mirrors, MirrorSaveFailureTest,
                         ::testing::Values(MirrorButton{"Horizontal", "Button8"},
                                           MirrorButton{"Vertical", "Button9"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OverLimitMirror {
  const char* name;
  const char* button;
  const char* error;
  friend void PrintTo(const OverLimitMirror& m, std::ostream* os) { *os << m.name; }
};

class MirrorOverTheCellLimitTest : public MirrorWindowTest,
                                   public ::testing::WithParamInterface<OverLimitMirror> {};

TEST_P(MirrorOverTheCellLimitTest, IsRefusedBeforeTheFirstSave) {
  // A picture 16384 pixels wide has 1640 columns; 40,000 lines of them, as a
  // table file may hold, are within the cell limit, their mirror is not.
  WriteBlackPicture(16384, 1);
  StartWatched();
  GridCells& cells = table();
  cells.SetRowCount(40'000);
  Put(1, 1, "1");
  Put(1639, 39'999, "1");
  const std::vector<Texts> before = Table(6, 6);

  Mirror(Find<QPushButton>(GetParam().button));

  EXPECT_EQ(dialogs().Errors(), Texts{GetParam().error});
  EXPECT_TRUE(dialogs().Messages().empty());
  EXPECT_FALSE(std::filesystem::exists("image.csv")) << "nothing saved";
  EXPECT_EQ(Table(6, 6), before);
  EXPECT_EQ(cells.ColCount(), 1640);
  EXPECT_EQ(cells.RowCount(), 40'000);
  EXPECT_EQ(CellText(1639, 39'999), "1");
  EXPECT_EQ(session().DataFileName, "image.csv");
  EXPECT_TRUE(form().isVisible());
  EXPECT_EQ(Closes(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Mirrors, MirrorOverTheCellLimitTest,
    ::testing::Values(
        // 3279 columns by 40,000 rows.
        OverLimitMirror{"Horizontal", "Button8",
                        "表が大きすぎます: 131,160,000 セル (上限 100,000,000 セル) / The table "
                        "would need 131,160,000 cells; the limit is 100,000,000."},
        // 1640 columns by 79,999 rows.
        OverLimitMirror{"Vertical", "Button9",
                        "表が大きすぎます: 131,198,360 セル (上限 100,000,000 セル) / The table "
                        "would need 131,198,360 cells; the limit is 100,000,000."}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Writing the mirrored table ---------------------------------------------

struct MirrorCase {
  const char* name;
  const char* button;
  const char* file;
  void (*mirror)(GridCells&, int pictureHeight);
  friend void PrintTo(const MirrorCase& m, std::ostream* os) { *os << m.name; }
};

const MirrorCase kHorizontal{"Horizontal", "Button8", "H_image.csv",
                             [](GridCells& cells, int) { MirrorHorizontally(cells); }};
const MirrorCase kVertical{"Vertical", "Button9", "V_image.csv", MirrorVertically};

// A 40 by 305 picture (6 columns, 5 rows, H = 305) whose table holds, besides
// traced heights in texts that the mirror rewrites, cells that either mirror
// overwrites although they lie outside the extent or in the header and label
// column. Putting the table back must bring every one of them back.
class MirrorStoreTest : public MirrorWindowTest {
 protected:
  void StartTraced() {
    StartWithPicture(40, 305);
    Put(1, 1, "200");
    Put(2, 2, "007");  // raised to "312": the text cannot be worked back
    Put(3, 3, " 12");
    Put(5, 4, "$C");
    Put(3, 0, "twenty");  // a header the horizontal mirror relabels
    Put(7, 1, "far");     // columns 7 to 10 take the mirrored lines
    Put(10, 4, "edge");
    Put(11, 2, "beyond");  // touched by neither mirror
    Put(0, 6, "label6");   // rows 5 to 8 take the labels and reflected lines
    Put(2, 6, "under");
    Put(5, 8, "deep");
    Put(1, 8, "kept");  // below an empty cell: not written
    Put(4, 9, "past");  // touched by neither mirror
  }

  // The table a mirror of `table` (cells 0..12 by 0..10) gives, as a file.
  static std::string MirroredText(const std::vector<Texts>& table, const MirrorCase& m) {
    GridCells cells(6, 5);
    for (std::size_t r = 0; r < table.size(); ++r) {
      for (std::size_t c = 0; c < table[r].size(); ++c) {
        cells.SetCell(int(c), int(r), table[r][c]);
      }
    }
    m.mirror(cells, 305);
    return BuildTableText(cells);
  }
};

class MirrorFileTest : public MirrorStoreTest, public ::testing::WithParamInterface<MirrorCase> {};

// The file the message names exists when the message is shown: the mirror
// writes it, so it is there even when closing saves nothing because the
// picture has gone.
TEST_P(MirrorFileTest, WritesItsFileBeforeTheMessageEvenWithThePictureGone) {
  const MirrorCase& m = GetParam();
  StartTraced();
  const std::vector<Texts> traced = Table(13, 11);
  bool fileThereAtTheMessage = false;
  dialogs().WhileShown([&](const ScriptedDialogs::Shown& shown) {
    if (shown.kind == ScriptedDialogs::Shown::Message) {
      fileThereAtTheMessage = std::filesystem::is_regular_file(m.file);
    }
  });
  std::filesystem::remove("image.bmp");

  Mirror(Find<QPushButton>(m.button));

  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_EQ(dialogs().Messages(), Texts{"Open " + std::string(m.file) + " and create chart."});
  EXPECT_TRUE(fileThereAtTheMessage);
  EXPECT_TRUE(Closed());
  EXPECT_EQ(ReadText(m.file), MirroredText(traced, m));
}

INSTANTIATE_TEST_SUITE_P(Mirrors, MirrorFileTest, ::testing::Values(kHorizontal, kVertical),
                         [](const auto& info) { return std::string(info.param.name); });

enum class StoreFault { kFolderInTheWay, kFileSizeLimit };

struct StoreFailureCase {
  MirrorCase mirror;
  StoreFault fault;
  friend void PrintTo(const StoreFailureCase& c, std::ostream* os) { *os << c.mirror.name; }
};

class MirrorStoreFailureTest : public MirrorStoreTest,
                               public ::testing::WithParamInterface<StoreFailureCase> {};

// The first save goes through, the mirrored table cannot be written: the
// error is reported and table, extent, file name and window are as before
// the mirror, so the same command can simply be tried again.
TEST_P(MirrorStoreFailureTest, PutsTableAndNameBackAndKeepsTheWindowOpen) {
  const MirrorCase& m = GetParam().mirror;
  StartTraced();
  const std::vector<Texts> before = Table(13, 11);
  const std::string unmirrored = BuildTableText(session().Cells);

  switch (GetParam().fault) {
    case StoreFault::kFolderInTheWay:
      std::filesystem::create_directory(m.file);
      Mirror(Find<QPushButton>(m.button));
      std::filesystem::remove(m.file);
      break;
    case StoreFault::kFileSizeLimit: {
      // Room for the unmirrored table, not for the mirrored one.
      FileSizeLimit limit(unmirrored.size());
      ASSERT_TRUE(limit.ok());
      Mirror(Find<QPushButton>(m.button));
      break;
    }
  }

  EXPECT_EQ(dialogs().Errors(), Texts{"ファイル " + std::string(m.file) + " を作成できません."});
  EXPECT_TRUE(dialogs().Messages().empty());
  EXPECT_EQ(Table(13, 11), before);
  EXPECT_EQ(session().Cells.ColCount(), 6);
  EXPECT_EQ(session().Cells.RowCount(), 5);
  EXPECT_EQ(session().DataFileName, "image.csv");
  EXPECT_TRUE(form().isVisible());
  EXPECT_EQ(Closes(), 0);
  EXPECT_EQ(ReadText("image.csv"), unmirrored);
  EXPECT_FALSE(std::filesystem::exists(m.file));

  // Tried again without the fault, it does what it would have done at first.
  dialogs().Clear();
  Click(Find<QPushButton>(m.button));  // still enabled
  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_TRUE(Closed());
  EXPECT_EQ(ReadText("image.csv"), unmirrored);
  EXPECT_EQ(ReadText(m.file), MirroredText(before, m));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MirrorStoreFailureTest,
    ::testing::Values(StoreFailureCase{kHorizontal, StoreFault::kFolderInTheWay},
                      StoreFailureCase{kHorizontal, StoreFault::kFileSizeLimit},
                      StoreFailureCase{kVertical, StoreFault::kFolderInTheWay},
                      StoreFailureCase{kVertical, StoreFault::kFileSizeLimit}),
    [](const auto& info) {
      return std::string(info.param.mirror.name) +
             (info.param.fault == StoreFault::kFolderInTheWay ? "FolderInTheWay" : "FileSizeLimit");
    });

// The closing a mirror starts may fail like any other (here the disk refuses
// the closing save while the message is shown): the user is asked, and Yes
// ends the program with the mirrored file as the mirror wrote it.
class MirrorClosingTest : public MirrorStoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MirrorClosingTest, AFailedClosingSaveAsksWhetherToCloseWithoutSaving) {
  const bool yes = GetParam();
  StartTraced();
  const std::vector<Texts> traced = Table(13, 11);
  std::optional<FileSizeLimit> limit;
  dialogs().WhileShown([&](const ScriptedDialogs::Shown& shown) {
    if (shown.kind == ScriptedDialogs::Shown::Message) {
      limit.emplace(16);
    }
  });
  dialogs().QueueAnswer(yes);

  Mirror(Find<QPushButton>("Button8"));
  limit.reset();

  using Shown = ScriptedDialogs::Shown;
  ASSERT_EQ(dialogs().shown().size(), 3u);
  EXPECT_EQ(dialogs().shown()[0].kind, Shown::Message);
  EXPECT_EQ(dialogs().shown()[1].kind, Shown::Error);
  EXPECT_EQ(dialogs().shown()[1].text, "ファイル H_image.csv を作成できません.");
  EXPECT_EQ(dialogs().shown()[2].kind, Shown::Question);
  EXPECT_EQ(dialogs().shown()[2].text, "H_image.csv could not be saved. Close without saving?");
  EXPECT_EQ(Closes(), 1);
  EXPECT_EQ(form().isVisible(), !yes);
  EXPECT_EQ(ReadText("H_image.csv"), MirroredText(traced, kHorizontal));
}

INSTANTIATE_TEST_SUITE_P(Answers, MirrorClosingTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Yes" : "No"); });

}  // namespace
}  // namespace vantrel
