// SPDX-License-Identifier: GPL-3.0-or-later
// Point capture and the picture menu, driven through the real picture surface:
// pointer moves and clicks go through the window as the platform delivers
// them, and the menu opens from a real right click.
#define QTEST_QPA_MOUSE_HANDLING

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/spin_edit.h"
#include "support/bmp_writer.h"
#include "support/form_fixture.h"

namespace vantrel {
namespace {

constexpr std::uint32_t kGrey = 0x808080;

// Every cell of a row, the texts just outside the extent included.
using Row = std::vector<std::string>;

class CaptureTest : public testing::FormTest {
 protected:
  // A grey picture, so the white inside of a click's ring shows, and the
  // window shown as the user sees it.
  void StartWithPicture(int width, int height) {
    testing::WriteBmp(dir() / "image.bmp",
                      testing::MakeBmp24(width, height, [](int, int) { return kGrey; }));
    // The start-up offer of reference lines is cancelled.
    StartShown();
  }

  TImage& Image() { return *Find<TImage>("Image1"); }
  int Height() { return picture().Height(); }

  void Move(int x, int y) { QTest::mouseMove(&Image(), QPoint(x, y)); }

  // The cells of `row` from column 0 to ColCount + 1.
  Row RowCells(int row) {
    Row cells;
    for (int c = 0; c <= session().Cells.ColCount() + 1; ++c) {
      cells.push_back(CellText(c, row));
    }
    return cells;
  }

  void FillRow(int row, const Row& texts) {
    for (int c = 1; c < int(texts.size()); ++c) {
      table().SetCell(c, row, texts[std::size_t(c)]);
    }
  }

  // The picture around (x, y), `radius` pixels each way: 'X' red, 'o' white,
  // 'L' lime, '.' anything else.
  std::vector<std::string> Art(int x, int y, int radius = 3) {
    std::vector<std::string> art;
    for (int py = y - radius; py < y + radius; ++py) {
      std::string line;
      for (int px = x - radius; px < x + radius; ++px) {
        switch (PixelAt(px, py)) {
          case 0xFF0000:
            line += 'X';
            break;
          case 0xFFFFFF:
            line += 'o';
            break;
          case 0x00FF00:
            line += 'L';
            break;
          default:
            line += '.';
        }
      }
      art.push_back(line);
    }
    return art;
  }

  std::vector<std::uint32_t> AllPixels() {
    const TBitmap& shown = picture();
    return {shown.Pixels(), shown.Pixels() + std::size_t(shown.Width()) * shown.Height()};
  }
};

// The ring of a click at a guide's x, 3 pixels each way around it: red
// outline, white inside, drawn over the guide.
const std::vector<std::string> kRingOnGuide = {
    "...X..", "..XX..", ".XooX.", ".XooX.", "..XX..", "...X..",
};
// The same place with nothing but the guide.
const std::vector<std::string> kGuideOnly = {
    "...X..", "...X..", "...X..", "...X..", "...X..", "...X..",
};

TEST_F(CaptureTest, PointerReadoutsShowTheSnappedXAndTheHeight) {
  StartWithPicture(60, 305);
  struct Case {
    int x, y;
    const char* snappedX;
    const char* height;
  };
  for (const Case& c :
       {Case{14, 0, "10", "305"}, Case{15, 304, "20", "1"}, Case{25, 100, "20", "205"},
        Case{35, 42, "40", "263"}, Case{0, 152, "0", "153"}}) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << ", y " << c.y);
    Move(c.x, c.y);
    EXPECT_EQ(session().PointerX, c.x);
    EXPECT_EQ(session().PointerY, c.y);
    EXPECT_EQ(Find<QLabel>("Panel7")->text().toStdString(), c.snappedX);
    EXPECT_EQ(Find<QLabel>("Panel8")->text().toStdString(), c.height);
  }
}

TEST_F(CaptureTest, ClickRecordsTheHeightAtTheSnappedColumnOfTheCurrentLine) {
  StartWithPicture(60, 305);
  TypeCurrentLine("2");
  struct Case {
    int x, y, col;
    const char* height;
  };
  for (const Case& c : {Case{44, 304, 5, "1"}, Case{15, 0, 3, "305"}, Case{0, 150, 1, "155"},
                        Case{59, 10, 7, "295"}}) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << ", y " << c.y);
    const Row line1 = RowCells(1);
    Row line2 = RowCells(2);
    ClickPicture(c.x, c.y);
    line2[std::size_t(c.col)] = c.height;
    EXPECT_EQ(RowCells(2), line2);
    EXPECT_EQ(RowCells(1), line1);
  }
  EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(CaptureTest, ClickDrawsARedRingFilledWhiteAtTheSnappedXAndThePointersY) {
  StartWithPicture(60, 100);
  EXPECT_EQ(Art(20, 50), kGuideOnly);
  ClickPicture(21, 50);
  EXPECT_EQ(Art(20, 50), kRingOnGuide);
}

TEST_F(CaptureTest, WithLineAlwaysOffTwoClicksInOneColumnKeepBothRingsAndTheSecondHeight) {
  StartWithPicture(60, 200);
  ASSERT_TRUE(Find<QRadioButton>("RadioGroup1Off")->isChecked());
  ClickPicture(19, 40);
  ClickPicture(22, 120);
  EXPECT_EQ(Art(20, 40), kRingOnGuide);
  EXPECT_EQ(Art(20, 120), kRingOnGuide);
  EXPECT_EQ(CellText(3, 1), "80");
}

TEST_F(CaptureTest, WithLineAlwaysOnAClickRedrawsSoOnlySegmentsShow) {
  StartWithPicture(60, 100);
  QTest::mouseClick(Find<QRadioButton>("RadioGroup1On"), Qt::LeftButton);
  ASSERT_TRUE(session().LineAlways);

  // The first point of an empty line leaves nothing to see.
  ClickPicture(20, 50);
  EXPECT_EQ(CellText(3, 1), "50");
  EXPECT_EQ(Art(20, 50), kGuideOnly);

  // The second joins it with a segment in the current line's lime.
  ClickPicture(31, 50);
  EXPECT_EQ(CellText(4, 1), "50");
  EXPECT_EQ(Art(20, 50)[3], "...LLL");
  EXPECT_EQ(Art(30, 50), (std::vector<std::string>{
                             "...X..",
                             "...X..",
                             "...X..",
                             "LLLX..",
                             "...X..",
                             "...X..",
                         }));
}

// Widths whose right-most pixels snap one column past the table: the click
// is dropped whole. The last case is a width whose last pixel still lands
// on the table's last column.
struct EdgeCase {
  int width;
  int x;
  int column;  // where the click lands, 0 when it is ignored
};

class EdgeClickTest : public CaptureTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeClickTest, ClickPastTheLastColumnWritesAndDrawsNothing) {
  const EdgeCase c = GetParam();
  StartWithPicture(c.width, 40);
  const int lastCol = session().Cells.ColCount() - 1;
  const Row before = RowCells(1);
  const std::vector<std::uint32_t> pixels = AllPixels();

  ClickPicture(c.x, 30);

  Row after = before;
  if (c.column != 0) {
    ASSERT_EQ(c.column, lastCol);
    after[std::size_t(c.column)] = "10";
    EXPECT_NE(AllPixels(), pixels);
  } else {
    EXPECT_EQ(AllPixels(), pixels);
  }
  EXPECT_EQ(RowCells(1), after);
  EXPECT_TRUE(dialogs().shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Widths, EdgeClickTest,
                         ::testing::Values(EdgeCase{59, 58, 0}, EdgeCase{58, 57, 0},
                                           EdgeCase{57, 56, 0}, EdgeCase{56, 55, 0},
                                           EdgeCase{59, 54, 6}, EdgeCase{66, 65, 7}));

TEST_F(CaptureTest, ClickOnANegativeCurrentLineFailsBeforeWritingOrDrawing) {
  StartWithPicture(60, 40);
  QLineEdit* edit = Find<TSpinEdit>("SpinEdit1")->Edit();
  edit->selectAll();
  QTest::keyClicks(edit, "-5");
  ASSERT_EQ(session().CurrentLine, -5);
  dialogs().Clear();
  const std::vector<std::uint32_t> pixels = AllPixels();
  const Row line1 = RowCells(1);

  ClickPicture(20, 20);

  EXPECT_EQ(dialogs().Errors(),
            std::vector<std::string>{"リストのインデックスが範囲を超えています (-5)"});
  EXPECT_EQ(AllPixels(), pixels);
  EXPECT_EQ(RowCells(1), line1);
}

TEST_F(CaptureTest, MenuCommandsUseThePositionOfTheRightClickThatOpenedTheMenu) {
  StartWithPicture(60, 40);
  FillRow(1, {"1", "5", "6", "7", "8", "9"});
  ClickPicture(40, 30);  // a ring that only a redraw removes
  ASSERT_EQ(Art(40, 30), kRingOnGuide);

  Move(0, 10);
  QTest::mouseClick(&Image(), Qt::RightButton, Qt::NoModifier, QPoint(31, 10));
  QMenu* menu = Find<QMenu>("PopupMenu2");
  ASSERT_TRUE(menu->isVisible());
  EXPECT_EQ(session().PointerX, 31);
  EXPECT_EQ(Find<QLabel>("Panel7")->text().toStdString(), "30");
  // Choosing the item takes the pointer away from where the menu opened.
  const QRect item = menu->actionGeometry(Find<QAction>("CrearData1"));
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, item.center());
  EXPECT_FALSE(menu->isVisible());
  QCoreApplication::processEvents();

  EXPECT_EQ(RowCells(1), (Row{"1", "5", "6", "7", "", "10", "", "", "", ""}));
  EXPECT_EQ(Art(40, 30), kGuideOnly);
  EXPECT_TRUE(dialogs().shown().empty());
}

struct BeforeCase {
  int x;
  int lastCleared;
};

class BeforeTest : public CaptureTest, public ::testing::WithParamInterface<BeforeCase> {};

TEST_P(BeforeTest, BeforeClearsTheCurrentLineFromColumnOneThroughThePointersColumn) {
  const BeforeCase c = GetParam();
  StartWithPicture(60, 40);
  const Row full = {"", "1", "2", "3", "4", "5", "6", "7"};
  FillRow(1, full);
  FillRow(2, full);
  TypeCurrentLine("2");
  const Row line1 = RowCells(1);
  Row line2 = RowCells(2);

  OpenPictureMenuAt(c.x, 20);
  Find<QAction>("Before1")->trigger();

  for (int col = 1; col <= c.lastCleared; ++col) {
    line2[std::size_t(col)] = "";
  }
  EXPECT_EQ(RowCells(2), line2);
  EXPECT_EQ(RowCells(1), line1);
  EXPECT_TRUE(dialogs().shown().empty());
}

INSTANTIATE_TEST_SUITE_P(PointerX, BeforeTest,
                         ::testing::Values(BeforeCase{0, 1}, BeforeCase{5, 1}, BeforeCase{6, 2},
                                           BeforeCase{15, 3}, BeforeCase{25, 3},
                                           BeforeCase{59, 7}));

TEST_F(CaptureTest, AfterClearsFromThePointersColumnThroughTheColumnNumberedColCount) {
  StartWithPicture(60, 40);
  const int colCount = session().Cells.ColCount();
  ASSERT_EQ(colCount, 8);
  struct Case {
    int x;
    Row expected;  // columns 0 to 9
  };
  for (const Case& c : {Case{44, {"1", "1", "2", "3", "4", "", "", "", "", "9"}},
                        Case{0, {"1", "", "", "", "", "", "", "", "", "9"}}}) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x);
    // Column 8 lies just past the extent, column 9 further out.
    FillRow(1, {"", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    OpenPictureMenuAt(c.x, 20);
    Find<QAction>("After1")->trigger();
    EXPECT_EQ(RowCells(1), c.expected);
  }
  EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(CaptureTest, SaveWritesTheTableFile) {
  StartWithPicture(20, 40);
  FillRow(1, {"", "5", "", "7"});
  FillRow(3, {"", "", "12"});
  OpenPictureMenuAt(10, 10);
  Find<QAction>("Save1")->trigger();
  EXPECT_EQ(ReadText("image.csv"), ",0,10,20,\r\n1,5,,7,\r\n2,,,,\r\n3,,12,,\r\n4,,,,\r\n");
}

TEST_F(CaptureTest, LineRedrawsThePictureAndTheLines) {
  StartWithPicture(60, 40);
  ClickPicture(20, 10);
  ASSERT_EQ(Art(20, 10), kRingOnGuide);
  FillRow(1, {"", "", "20", "20"});

  OpenPictureMenuAt(5, 5);
  Find<QAction>("Line1")->trigger();

  EXPECT_EQ(Art(20, 10), kGuideOnly);
  EXPECT_EQ(PixelAt(15, 20), 0x00FF00u);  // the current line, in lime
}

TEST_F(CaptureTest, PreviousLineOnLineOneChangesNothingAndDoesNotRedraw) {
  StartWithPicture(60, 40);
  ClickPicture(20, 10);  // the ring shows whether a redraw ran
  OpenPictureMenuAt(20, 10);
  Find<QAction>("PreviousLine1")->trigger();
  EXPECT_EQ(Find<TSpinEdit>("SpinEdit1")->Text().toStdString(), "1");
  EXPECT_EQ(Art(20, 10), kRingOnGuide);
  EXPECT_EQ(session().Cells.RowCount(), 5);

  // From line 3 it steps back and the change reaction redraws.
  TypeCurrentLine("3");
  ClickPicture(20, 10);
  OpenPictureMenuAt(20, 10);
  Find<QAction>("PreviousLine1")->trigger();
  EXPECT_EQ(Find<TSpinEdit>("SpinEdit1")->Text().toStdString(), "2");
  EXPECT_EQ(Art(20, 10), kGuideOnly);
  EXPECT_TRUE(dialogs().shown().empty());
}

TEST_F(CaptureTest, NextLineFromTheLastRowAppendsOneLabelledRow) {
  StartWithPicture(60, 40);
  TypeCurrentLine("3");
  OpenPictureMenuAt(5, 5);
  Find<QAction>("NextLine1")->trigger();
  EXPECT_EQ(session().CurrentLine, 4);
  EXPECT_EQ(session().Cells.RowCount(), 5);

  for (int line = 5; line <= 6; ++line) {
    OpenPictureMenuAt(5, 5);
    Find<QAction>("NextLine1")->trigger();
    EXPECT_EQ(session().CurrentLine, line);
    EXPECT_EQ(session().Cells.RowCount(), line + 1);
    EXPECT_EQ(CellText(0, line), std::to_string(line));
  }
  EXPECT_TRUE(dialogs().shown().empty());
}

// A current line past the table: the click first grows the table to hold it,
// labelling every new row, so the height shows in the table view and Save
// writes it.
struct BeyondCase {
  const char* name;
  std::optional<std::string> tableFile;  // image.csv at start; none for a new picture
  const char* typed;                     // typed over the current line, or nothing
  int rowCountBefore;
  int line;
};

void PrintTo(const BeyondCase& c, std::ostream* os) {
  *os << c.name;
}

class ClickBeyondTheTableTest : public CaptureTest,
                                public ::testing::WithParamInterface<BeyondCase> {};

TEST_P(ClickBeyondTheTableTest, GrowsTheTableToHoldTheLineSoTheHeightIsShownAndSaved) {
  const BeyondCase& c = GetParam();
  if (c.tableFile) {
    WriteText("image.csv", *c.tableFile);
  }
  StartWithPicture(40, 30);  // 6 columns
  if (c.typed != nullptr) {
    QLineEdit* edit = Find<TSpinEdit>("SpinEdit1")->Edit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, c.typed);
  }
  ASSERT_EQ(session().CurrentLine, c.line);
  ASSERT_EQ(session().Cells.RowCount(), c.rowCountBefore);
  dialogs().Clear();

  ClickPicture(20, 10);  // column 3, height 20

  EXPECT_TRUE(dialogs().shown().empty());
  const GridCells& cells = session().Cells;
  EXPECT_EQ(cells.RowCount(), c.line + 1);
  EXPECT_EQ(cells.ColCount(), 6);
  for (int r = 1; r <= c.line; ++r) {
    EXPECT_EQ(CellText(0, r), std::to_string(r)) << "label of row " << r;
  }
  EXPECT_EQ(RowCells(c.line), (Row{std::to_string(c.line), "", "", "20", "", "", "", ""}));
  const QAbstractItemModel* view = Find<TStringGrid>("StringGrid1")->model();
  EXPECT_EQ(view->rowCount(), c.line + 1);
  EXPECT_EQ(view->index(c.line, 3).data().toString().toStdString(), "20");

  OpenPictureMenuAt(20, 10);
  Find<QAction>("Save1")->trigger();
  std::string saved = ",0,10,20,30,40,\r\n";
  for (int r = 1; r < c.line; ++r) {
    saved += std::to_string(r) + ",,,,,,\r\n";
  }
  saved += std::to_string(c.line) + ",,,20,,,\r\n";
  EXPECT_EQ(ReadText("image.csv"), saved);
}

INSTANTIATE_TEST_SUITE_P(CurrentLines, ClickBeyondTheTableTest,
                         ::testing::Values(
                             // One row, and the current line stays 1.
                             BeyondCase{"EmptyTableFile", "", nullptr, 1, 1},
                             BeyondCase{"OneLineTableFile", ",0,10,20,30,40,\r\n", nullptr, 1, 1},
                             // '9' and '99' add one row each: 7 rows, line 99.
                             BeyondCase{"TypedNinetyNine", std::nullopt, "99", 7, 99}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureTest, ClickThatWouldTakeTheTablePastTheCellLimitIsRefusedBeforeWriting) {
  // A picture a million pixels wide has 100,002 columns: 1000 rows of them
  // are more cells than the limit allows.
  WriteBlackPicture(1'000'000, 4);
  StartShown();
  QLineEdit* edit = Find<TSpinEdit>("SpinEdit1")->Edit();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "999");
  ASSERT_EQ(session().CurrentLine, 999);
  ASSERT_EQ(session().Cells.RowCount(), 8);
  dialogs().Clear();
  const std::vector<std::uint32_t> pixels = AllPixels();

  ClickPicture(20, 2);

  EXPECT_EQ(dialogs().Errors(),
            std::vector<std::string>{"表が大きすぎます: 100,002,000 セル (上限 100,000,000 セル) / "
                                     "The table would need 100,002,000 cells; the limit is "
                                     "100,000,000."});
  EXPECT_EQ(session().Cells.RowCount(), 8);
  EXPECT_EQ(CellText(3, 999), "");
  EXPECT_EQ(CellText(0, 999), "");
  EXPECT_EQ(AllPixels(), pixels) << "no ring drawn";
}

}  // namespace
}  // namespace vantrel
