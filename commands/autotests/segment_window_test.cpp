// SPDX-License-Identifier: GPL-3.0-or-later
// Begin and End marks, the straight fill between them and the chained
// e&Nd-Culc-Begin, driven through the table view, the buttons and the menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/widgets/grid_view.h"
#include "support/form_fixture.h"

namespace vantrel {
namespace {

using Texts = std::vector<std::string>;

// A 100 by 305 picture gives 12 columns (x 0 to 100) and the fresh table's
// 5 rows; no table file, so the reference-lines question is cancelled.
class SegmentWindowTest : public testing::FormTest {
 protected:
  void SetUp() override {
    WritePicture(100, 305);
    StartShown();
  }

  void Put(int col, int row, const std::string& text) { table().SetCell(col, row, text); }

  // Selects a cell as the user does, and checks the window took it.
  void Select(int col, int row) {
    SelectCell(col, row);
    ASSERT_EQ(session().SelCol, col);
    ASSERT_EQ(session().SelRow, row);
  }
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  void MarkBegin(int col, int row) {
    Select(col, row);
    Click(Find<QPushButton>("Button5"));
  }
  void MarkEnd(int col, int row) {
    Select(col, row);
    Click(Find<QPushButton>("Button6"));
  }

  // A black dot on the picture where nothing is drawn; every redraw reloads
  // the white picture and so removes it.
  void Dot() { picture().Pixels()[2 * picture().Width() + 5] = 0xFF000000u; }
  bool Redrawn() { return PixelAt(5, 2) == 0xFFFFFFu; }

  Texts Row(int row, int from, int to) {
    Texts texts;
    for (int c = from; c <= to; ++c) {
      texts.push_back(CellText(c, row));
    }
    return texts;
  }

  std::string Readouts() {
    std::string text;
    for (const QLabel* panel : {Find<QLabel>("Panel3"), Find<QLabel>("Panel4"),
                                Find<QLabel>("Panel5"), Find<QLabel>("Panel6")}) {
      text += "[" + panel->text().toStdString() + "]";
    }
    return text;
  }
};

TEST_F(SegmentWindowTest, CulcFillsBetweenTheMarksAndRedraws) {
  Put(2, 2, "100");
  Put(6, 2, "120");
  MarkBegin(2, 2);
  MarkEnd(6, 2);
  Dot();
  Click(Find<QPushButton>("Button4"));
  EXPECT_EQ(Row(2, 1, 7), (Texts{"", "100", "105", "110", "115", "120", ""}));
  EXPECT_TRUE(Redrawn());
  EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(SegmentWindowTest, ReadoutsShowTheMarkedColumnsXAndRow) {
  struct Case {
    int col, row;
    const char* item;  // menu item, or null for the button
    bool begin;
    const char* readouts;
  };
  const Case cases[] = {
      {1, 3, nullptr, true, "[0][3][][]"},       {5, 4, "Begin1", true, "[40][4][][]"},
      {5, 1, nullptr, false, "[40][4][40][1]"},  {1, 2, "End1", false, "[40][4][0][2]"},
      {11, 4, "Begin1", true, "[100][4][0][2]"},
  };
  for (const Case& c : cases) {
    Select(c.col, c.row);
    if (c.item != nullptr) {
      Find<QAction>(c.item)->trigger();
    } else {
      Click(c.begin ? Find<QPushButton>("Button5") : Find<QPushButton>("Button6"));
    }
    EXPECT_EQ(Readouts(), c.readouts) << "col " << c.col << " row " << c.row;
    EXPECT_EQ(c.begin ? session().BeginCol : session().EndCol, c.col);
    EXPECT_EQ(c.begin ? session().BeginRow : session().EndRow, c.row);
  }
  EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(SegmentWindowTest, MarksOnDifferentLinesDoNothingAtAll) {
  Put(2, 1, "100");
  Put(6, 2, "120");
  Put(4, 1, "7");
  Put(4, 2, "7");
  MarkBegin(2, 1);
  MarkEnd(6, 2);
  Dot();
  Click(Find<QPushButton>("Button4"));
  EXPECT_EQ(Row(1, 1, 7), (Texts{"", "100", "", "7", "", "", ""}));
  EXPECT_EQ(Row(2, 1, 7), (Texts{"", "", "", "7", "", "120", ""}));
  EXPECT_FALSE(Redrawn());
  EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(SegmentWindowTest, EndNotRightOfBeginBeyondOneColumnFillsNothingButRedraws) {
  struct Case {
    int beginCol, endCol;
  };
  for (const Case c : {Case{6, 2}, Case{2, 3}}) {
    Put(2, 3, "100");
    Put(3, 3, "110");
    Put(4, 3, "");
    Put(6, 3, "120");
    MarkBegin(c.beginCol, 3);
    MarkEnd(c.endCol, 3);
    Dot();
    Click(Find<QPushButton>("Button4"));
    EXPECT_EQ(Row(3, 1, 7), (Texts{"", "100", "110", "", "", "120", ""}))
        << c.beginCol << " to " << c.endCol;
    EXPECT_TRUE(Redrawn()) << c.beginCol << " to " << c.endCol;
  }
  EXPECT_TRUE(dialogs().shown().empty());
}

struct Failure {
  const char* name;
  std::string begin;  // texts of cells (2, 2) and (6, 2)
  std::string end;
  // Column of the End mark. At 2 it falls on Begin, and the text in column 6 then plays no part.
  int endCol;
  std::string error;
  friend void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }
};

class SegmentFailureTest : public SegmentWindowTest,
                           public ::testing::WithParamInterface<Failure> {};

TEST_P(SegmentFailureTest, ReportsTheErrorFillsNothingAndDoesNotRedraw) {
  const Failure& f = GetParam();
  Put(2, 2, f.begin);
  Put(6, 2, f.end);
  for (int c = 3; c <= 5; ++c) {
    Put(c, 2, "50");
  }
  MarkBegin(2, 2);
  MarkEnd(f.endCol, 2);
  const Texts before = Row(2, 0, 11);
  Dot();
  Click(Find<QPushButton>("Button4"));
  EXPECT_EQ(dialogs().Errors(), Texts{f.error});
  EXPECT_EQ(Row(2, 0, 11), before);
  EXPECT_FALSE(Redrawn());
}

INSTANTIATE_TEST_SUITE_P(Marks, SegmentFailureTest,
                         ::testing::Values(
                             // One column on one line is one cell, so its two heights are equal:
                             // 0 / 0. (A non-zero height difference over no columns needs two
                             // lines, which the row readouts stop first; see table_edits_test.)
                             Failure{"SameColumn", "100", "120", 2, "不正な浮動小数点数演算命令."},
                             Failure{"EmptyBegin", "", "120", 6, "'' は整数ではありません."},
                             Failure{"EmptyEnd", "100", "", 6, "'' は整数ではありません."},
                             Failure{"NotANumber", "100", "1.5", 6, "'1.5' は整数ではありません."}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SegmentWindowTest, CulcWithoutMarksReadsTheEmptyCornerCell) {
  Dot();
  Click(Find<QPushButton>("Button4"));
  EXPECT_EQ(dialogs().Errors(), Texts{"'' は整数ではありません."});
  EXPECT_FALSE(Redrawn());
}

// Before any selection a mark goes to row 0, whose readout "0" differs from
// the empty one of a mark not placed: no line in common, nothing happens.
// Both marked so: one line, and the empty corner cell is read.
TEST_F(SegmentWindowTest, AMarkOnRow0IsNotOnTheLineOfAnUnplacedOne) {
  Click(Find<QPushButton>("Button5"));
  ASSERT_EQ(Readouts(), "[-10][0][][]");
  Dot();
  Click(Find<QPushButton>("Button4"));
  EXPECT_TRUE(dialogs().shown().empty());
  EXPECT_FALSE(Redrawn());
  Click(Find<QPushButton>("Button6"));
  Click(Find<QPushButton>("Button4"));
  EXPECT_EQ(dialogs().Errors(), Texts{"'' は整数ではありません."});
}

TEST_F(SegmentWindowTest, EndCulcBeginChainsSegmentsIntoAPolyline) {
  Put(2, 2, "100");
  Put(6, 2, "120");
  Put(10, 2, "80");
  MarkBegin(2, 2);
  Select(6, 2);
  Find<QAction>("EndCulcBegin1")->trigger();
  EXPECT_EQ(Readouts(), "[50][2][50][2]");
  EXPECT_EQ(session().BeginCol, 6);
  Select(10, 2);
  Find<QAction>("EndCulcBegin1")->trigger();
  EXPECT_EQ(Readouts(), "[90][2][90][2]");
  EXPECT_EQ(Row(2, 1, 11),
            (Texts{"", "100", "105", "110", "115", "120", "110", "100", "90", "80", ""}));
  EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(SegmentWindowTest, EndCulcBeginKeepsBeginWhenTheFillFails) {
  Put(2, 2, "100");
  Put(7, 2, "5");
  MarkBegin(2, 2);
  struct Case {
    int col;
    const char* error;
    const char* readouts;
  };
  for (const Case c : {Case{6, "'' は整数ではありません.", "[10][2][50][2]"},
                       Case{2, "不正な浮動小数点数演算命令.", "[10][2][10][2]"}}) {
    dialogs().Clear();
    Select(c.col, 2);
    Dot();
    Find<QAction>("EndCulcBegin1")->trigger();
    EXPECT_EQ(dialogs().Errors(), Texts{c.error});
    EXPECT_EQ(Readouts(), c.readouts) << "End moved, Begin did not";
    EXPECT_EQ(session().BeginCol, 2);
    EXPECT_EQ(session().EndCol, c.col);
    EXPECT_EQ(Row(2, 1, 8), (Texts{"", "100", "", "", "", "", "5", ""}));
    EXPECT_FALSE(Redrawn());
  }
}

TEST_F(SegmentWindowTest, EndCulcBeginKeepsBeginWhenTheRedrawAfterTheFillFails) {
  Put(2, 2, "100");
  Put(6, 2, "120");
  Put(3, 4, "abc");  // another line that the redraw cannot draw
  MarkBegin(2, 2);
  Select(6, 2);
  Find<QAction>("EndCulcBegin1")->trigger();
  EXPECT_EQ(dialogs().Errors(), Texts{"'abc' は整数ではありません."});
  EXPECT_EQ(Row(2, 1, 7), (Texts{"", "100", "105", "110", "115", "120", ""}))
      << "the fill done before the failure stays";
  EXPECT_EQ(Readouts(), "[10][2][50][2]");
  EXPECT_EQ(session().BeginCol, 2);
}

}  // namespace
}  // namespace vantrel
