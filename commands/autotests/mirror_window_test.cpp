// The safety switch and the two mirror commands: the first save, the mirrored
// table, the message, and the closing that writes the new file.
#include <gtest/gtest.h>

#include <QEvent>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/grid_cells.h"
#include "support/form_fixture.h"

namespace vantrel {
namespace {

using Texts = std::vector<std::string>;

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

  void Put(int col, int row, const std::string& text) { form().Cells().SetCell(col, row, text); }
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  void Mirror(QPushButton* button) {
    Click(form().Button7);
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
  QPushButton* horizontal = form().Button8;
  QPushButton* vertical = form().Button9;
  EXPECT_FALSE(horizontal->isEnabled());
  EXPECT_FALSE(vertical->isEnabled());
  Click(form().Button7);
  EXPECT_TRUE(horizontal->isEnabled());
  EXPECT_TRUE(vertical->isEnabled());
  Click(form().Button7);
  EXPECT_FALSE(horizontal->isEnabled());
  EXPECT_FALSE(vertical->isEnabled());

  // Only Horizontal's state decides, whatever Vertical shows.
  vertical->setEnabled(true);
  Click(form().Button7);
  EXPECT_TRUE(horizontal->isEnabled());
  EXPECT_TRUE(vertical->isEnabled());
  vertical->setEnabled(false);
  Click(form().Button7);
  EXPECT_FALSE(horizontal->isEnabled());
  EXPECT_FALSE(vertical->isEnabled());
  EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(MirrorWindowTest, HorizontalSavesMirrorsFortyEightColumnsAndClosesIntoHImage) {
  StartWithPicture(460, 50);  // 460 div 10 + 2 = 48 columns
  ASSERT_EQ(form().Cells().ColCount(), 48);
  Texts traced;  // a1 to a47 in columns 1 to 47 of line 1
  for (int k = 1; k <= 47; ++k) {
    traced.push_back(std::to_string(100 + k));
    Put(k, 1, traced.back());
  }

  Mirror(form().Button8);

  EXPECT_EQ(dialogs().Messages(), Texts{"Open H_image.csv and create chart."});
  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_EQ(form().DataFileName, "H_image.csv");
  EXPECT_EQ(form().Cells().ColCount(), 95);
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

  Mirror(form().Button9);

  EXPECT_EQ(dialogs().Messages(), Texts{"Open V_image.csv and create chart."});
  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_EQ(form().DataFileName, "V_image.csv");
  EXPECT_EQ(form().Cells().RowCount(), 9);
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

  Mirror(form().Button9);

  EXPECT_EQ(dialogs().Errors(), Texts{"'abc' は整数ではありません."});
  EXPECT_TRUE(dialogs().Messages().empty());
  EXPECT_EQ(Table(7, 10), before);
  EXPECT_EQ(form().Cells().RowCount(), 5);
  EXPECT_EQ(form().DataFileName, "image.csv");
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
  QPushButton* TForm1::*button;
  friend void PrintTo(const MirrorButton& m, std::ostream* os) { *os << m.name; }
};

class MirrorSaveFailureTest : public MirrorWindowTest,
                              public ::testing::WithParamInterface<MirrorButton> {};

TEST_P(MirrorSaveFailureTest, AFailedFirstSaveStopsTheMirror) {
  StartWithPicture(40, 305);
  Put(2, 2, "100");
  std::filesystem::create_directory("image.csv");  // cannot be replaced by a file
  const std::vector<Texts> before = Table(12, 12);

  Mirror(form().*GetParam().button);

  EXPECT_EQ(dialogs().Errors(), Texts{"ファイル image.csv を作成できません."});
  EXPECT_TRUE(dialogs().Messages().empty());
  EXPECT_EQ(Table(12, 12), before);
  EXPECT_EQ(form().Cells().ColCount(), 6);
  EXPECT_EQ(form().Cells().RowCount(), 5);
  EXPECT_EQ(form().DataFileName, "image.csv");
  EXPECT_TRUE(form().isVisible());
  EXPECT_EQ(Closes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Mirrors, MirrorSaveFailureTest,
                         ::testing::Values(MirrorButton{"Horizontal", &TForm1::Button8},
                                           MirrorButton{"Vertical", &TForm1::Button9}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OverLimitMirror {
  const char* name;
  QPushButton* TForm1::*button;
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
  GridCells& cells = form().Cells();
  cells.SetRowCount(40'000);
  Put(1, 1, "1");
  Put(1639, 39'999, "1");
  const std::vector<Texts> before = Table(6, 6);

  Mirror(form().*GetParam().button);

  EXPECT_EQ(dialogs().Errors(), Texts{GetParam().error});
  EXPECT_TRUE(dialogs().Messages().empty());
  EXPECT_FALSE(std::filesystem::exists("image.csv")) << "nothing saved";
  EXPECT_EQ(Table(6, 6), before);
  EXPECT_EQ(cells.ColCount(), 1640);
  EXPECT_EQ(cells.RowCount(), 40'000);
  EXPECT_EQ(CellText(1639, 39'999), "1");
  EXPECT_EQ(form().DataFileName, "image.csv");
  EXPECT_TRUE(form().isVisible());
  EXPECT_EQ(Closes(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Mirrors, MirrorOverTheCellLimitTest,
    ::testing::Values(
        // 3279 columns by 40,000 rows.
        OverLimitMirror{"Horizontal", &TForm1::Button8,
                        "表が大きすぎます: 131,160,000 セル (上限 100,000,000 セル) / The table "
                        "would need 131,160,000 cells; the limit is 100,000,000."},
        // 1640 columns by 79,999 rows.
        OverLimitMirror{"Vertical", &TForm1::Button9,
                        "表が大きすぎます: 131,198,360 セル (上限 100,000,000 セル) / The table "
                        "would need 131,198,360 cells; the limit is 100,000,000."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel
