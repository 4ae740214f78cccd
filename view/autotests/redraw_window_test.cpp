// SPDX-License-Identifier: GPL-3.0-or-later
// The redraw in the real window: picture file read again, guides and header,
// every line in red and the current line in lime.
#include <QAction>
#include <QPushButton>
#include <QTest>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "support/bmp_writer.h"
#include "support/form_fixture.h"

namespace vantrel::testing {
namespace {

// Runs the real window on small pictures and tables and reads back its pixels, cells and error
// messages. Each test writes image.bmp, and image.csv if it needs one, before starting the window,
// since the start already loads and draws them. Later redraws come from Button3, the Line1 action
// or typing a current line number. Expected pixels follow from the table: a column's header gives
// x, and y is the picture's height minus the cell's value.
class RedrawTest : public FormTest {
 protected:
  TForm1& StartShown() {
    Start();
    form().show();
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // one.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form()));
    return form();
  }

  // Copies the pixels, so a snapshot still holds the old state after a later redraw changes the
  // bitmap.
  std::vector<std::uint32_t> Snapshot() {
    const TBitmap& shown = picture();
    const std::uint32_t* pixels = shown.Pixels();
    return {pixels, pixels + std::size_t(shown.Width()) * shown.Height()};
  }

  void ClickLine() { QTest::mouseClick(Find<QPushButton>("Button3"), Qt::LeftButton); }
};

// The count is width / 10 + 2, one column per guide from x 0 plus column 0: 465 gives 46 + 2 = 48.
struct WidthCase {
  int width;
  int colCount;
};

// Adds only the parameter interface: FormTest already brings the gtest base class, and
// TestWithParam would bring it a second time.
class PictureWidthTest : public RedrawTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(PictureWidthTest, ColumnsHeadersAndGuidesFollowThePictureWidth) {
  const WidthCase& param = GetParam();
  const int height = 20;
  WritePicture(param.width, height);
  StartShown();

  ASSERT_EQ(session().Cells.ColCount(), param.colCount);
  for (int c = 1; c < param.colCount; ++c) {
    EXPECT_EQ(CellText(c, 0), std::to_string((c - 1) * 10)) << "header " << c;
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < param.width; ++x) {
      // ASSERT stops at the first wrong pixel instead of reporting thousands of them.
      ASSERT_EQ(PixelAt(x, y), x % 10 == 0 ? clRed : clWhite) << "at " << x << "," << y;
    }
  }
}

// 465 ends at column x 460; 470 gets a column at x 470 whose guide lies
// outside the picture.
INSTANTIATE_TEST_SUITE_P(Widths, PictureWidthTest,
                         ::testing::Values(WidthCase{465, 48}, WidthCase{470, 49}),
                         [](const ::testing::TestParamInfo<WidthCase>& info) {
                           return "Width" + std::to_string(info.param.width);
                         });

TEST_F(RedrawTest, RedrawingAgainGivesTheSamePixelsAndWipesStrayDrawing) {
  WritePicture(60, 40);
  WriteText("image.csv",
            ",0,10,20,30,40,50,\r\n"
            "1,5,15,25,,35,35,\r\n"
            "2,30,20,,10,10,10,\r\n");
  StartShown();
  ASSERT_EQ(session().CurrentLine, 2);
  const std::vector<std::uint32_t> first = Snapshot();
  ASSERT_EQ(PixelAt(5, 30), clRed) << "line 1 from (0, 35) to (10, 25)";
  ASSERT_EQ(PixelAt(35, 30), clLime) << "current line 2 from (30, 30) to (50, 30)";

  // Drawn straight on the shown bitmap and held nowhere in the table, so it goes only if the
  // redraw replaces the pixels beneath it.
  picture().Canvas().Ellipse(12, 12, 30, 30);
  ClickLine();
  EXPECT_EQ(Snapshot(), first);
  Find<QAction>("Line1")->trigger();
  EXPECT_EQ(Snapshot(), first);
  EXPECT_TRUE(dialogs().Errors().empty());
}

TEST_F(RedrawTest, CurrentLineIsLimeOverRedAndStillDrawnBeyondTheTable) {
  WritePicture(40, 30);
  WriteText("image.csv",
            ",0,10,20,30,\r\n"
            "1,5,5,,,\r\n");
  StartShown();
  ASSERT_EQ(session().Cells.RowCount(), 2);
  ASSERT_EQ(PixelAt(5, 25), clLime) << "line 1 is the current line";

  TypeCurrentLine("9");  // one row is added, line 9 stays outside the table
  ASSERT_EQ(session().Cells.RowCount(), 3);
  // The table has rows 0 to 2, so the pass over all lines ends at row 2; row 9 is drawn only
  // because the current line gets a drawing of its own. Height 20 in a picture 30 high lies at y
  // 10.
  table().SetCell(1, 9, "20");
  table().SetCell(2, 9, "20");
  ClickLine();
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(PixelAt(x, 10), clLime) << "line 9 at x " << x;
    EXPECT_EQ(PixelAt(x, 25), clRed) << "line 1 at x " << x;
  }

  // Typing the number redraws by itself, so no click is needed before the checks.
  TypeCurrentLine("1");
  EXPECT_EQ(PixelAt(5, 25), clLime);
  EXPECT_EQ(PixelAt(5, 10), clWhite) << "line 9 is outside the table once no longer current";
}

TEST_F(RedrawTest, RedrawReadsThePictureFileAgainButKeepsTheColumnCount) {
  WritePicture(30, 20);
  StartShown();
  ASSERT_EQ(session().Cells.ColCount(), 5);

  // Wider and in another colour than the first picture, so both the new size and the new pixels
  // can be told apart from the old.
  WriteBmp(dir() / "image.bmp", MakeBmp24(50, 20, [](int, int) { return 0x0000FFu; }));
  ClickLine();

  EXPECT_EQ(picture().Width(), 50);
  EXPECT_EQ(PixelAt(5, 5), 0x0000FFu);
  EXPECT_EQ(PixelAt(40, 5), clRed);
  // Column 6 lies outside the 5 columns of the grid, yet its label is written and can be read.
  EXPECT_EQ(CellText(6, 0), "50") << "the header follows the new picture";
  EXPECT_EQ(session().Cells.ColCount(), 5);
  EXPECT_TRUE(dialogs().Errors().empty());
}

TEST_F(RedrawTest, MissingPictureFileFailsTheRedrawAndLeavesPictureAndTable) {
  WritePicture(30, 20);
  WriteText("image.csv", ",0,10,20,30,\r\n1,5,5,,,\r\n");
  StartShown();
  const std::vector<std::uint32_t> before = Snapshot();

  std::filesystem::remove(dir() / "image.bmp");
  ClickLine();

  // The load comes before the labels and the lines, so its failure ends the redraw with nothing
  // changed. Comparing the whole list also proves that the error is shown just once.
  EXPECT_EQ(dialogs().Errors(), std::vector<std::string>{"ファイル image.bmp は開けません."});
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(CellText(1, 1), "5");
  EXPECT_EQ(CellText(2, 0), "10");
}

TEST_F(RedrawTest, HeaderIsRewrittenFirstAndABadHeightStopsTheDrawingThere) {
  WritePicture(50, 30);
  // The letters in the header would fail as numbers too. That the error names 'abc' shows the
  // header was relabelled 0, 10, 20 and so on before any line was drawn.
  WriteText("image.csv",
            ",a,b,c,d,e,\r\n"
            "1,10,10,abc,10,10,\r\n");
  Start();

  EXPECT_EQ(dialogs().Errors(), std::vector<std::string>{"'abc' は整数ではありません."});
  EXPECT_EQ(CellText(1, 0), "0");
  EXPECT_EQ(CellText(5, 0), "40");
  // Line 1 got as far as x 10; the current line (1) was never drawn in lime.
  for (int x = 0; x < 10; ++x) {
    // Height 10 in a picture 30 high gives y 20. The cells at x 0 and 10 are joined before the one
    // at x 20 raises the error.
    EXPECT_EQ(PixelAt(x, 20), clRed) << "at x " << x;
  }
  // Between x 10 and x 20, on the stretch that the bad cell kept from being drawn.
  EXPECT_EQ(PixelAt(15, 20), clWhite);
  EXPECT_EQ(CellText(4, 1), "10") << "the table was read in full before the redraw";
}

}  // namespace
}  // namespace vantrel::testing
