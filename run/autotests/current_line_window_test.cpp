// SPDX-License-Identifier: GPL-3.0-or-later
// The current line in the real window: typed values, the change reaction that
// grows the table and redraws, and failures inside that reaction.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/widgets/spin_edit.h"
#include "support/form_fixture.h"

namespace vantrel::testing {
namespace {

class CurrentLineTest : public FormTest {
 protected:
  // Replaces the whole shown text by typing `keys` over it.
  void TypeOver(const char* keys) {
    QLineEdit* edit = Find<TSpinEdit>("SpinEdit1")->Edit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, keys);
  }

  std::vector<std::uint32_t> Snapshot() {
    const TBitmap& shown = picture();
    const std::uint32_t* pixels = shown.Pixels();
    return {pixels, pixels + std::size_t(shown.Width()) * shown.Height()};
  }
};

TEST_F(CurrentLineTest, EachTypedChangeAddsAtMostOneRow) {
  WritePicture(40, 30);
  StartShown();
  ASSERT_EQ(session().Cells.RowCount(), 5);

  TypeOver("9");
  EXPECT_EQ(session().Cells.RowCount(), 6);
  EXPECT_EQ(CellText(0, 5), "5");

  QTest::keyClicks(Find<TSpinEdit>("SpinEdit1")->Edit(), "9");  // now "99"
  EXPECT_EQ(session().CurrentLine, 99);
  EXPECT_EQ(session().Cells.RowCount(), 7);
  EXPECT_EQ(CellText(0, 6), "6");
  EXPECT_TRUE(dialogs().Errors().empty());
}

TEST_F(CurrentLineTest, ARowPastTheCellLimitIsRefusedBeforeTheTableChanges) {
  // A picture a million pixels wide has 100,002 columns; 999 rows of them,
  // as a table file of 999 lines gives, are within the cell limit, 1000 are not.
  WriteBlackPicture(1'000'000, 4);
  StartShown();
  TypeOver("99");
  ASSERT_EQ(session().Cells.RowCount(), 7);
  table().SetRowCount(999);
  table().SetCell(0, 999, "keep");
  dialogs().Clear();

  QTest::keyClicks(Find<TSpinEdit>("SpinEdit1")->Edit(), "9");  // now "999", one past the last row

  EXPECT_EQ(session().CurrentLine, 999);
  EXPECT_EQ(dialogs().Errors(),
            std::vector<std::string>{"表が大きすぎます: 100,002,000 セル (上限 100,000,000 セル) / "
                                     "The table would need 100,002,000 cells; the limit is "
                                     "100,000,000."});
  EXPECT_EQ(session().Cells.RowCount(), 999);
  EXPECT_EQ(CellText(0, 999), "keep") << "the new row's label is not written";
}

TEST_F(CurrentLineTest, NegativeLineMakesEveryRedrawFailAfterTheOtherLines) {
  WritePicture(40, 30);
  WriteText("image.csv",
            ",0,10,20,30,\r\n"
            "1,10,10,,,\r\n");
  StartShown();

  TypeOver("-5");
  const std::vector<std::string> listIndex{"リストのインデックスが範囲を超えています (-5)"};
  EXPECT_EQ(dialogs().Errors(), listIndex);
  EXPECT_EQ(session().Cells.RowCount(), 2);
  // Line 1 was drawn in red before the current line failed.
  EXPECT_EQ(PixelAt(5, 20), clRed);

  // The picture menu's redraw leaves the focus in the control: it fails again.
  dialogs().Clear();
  Find<QAction>("Line1")->trigger();
  EXPECT_EQ(dialogs().Errors(), listIndex);

  // Clicking the Line button moves the focus, which puts the line back in range.
  dialogs().Clear();
  QTest::mouseClick(Find<QPushButton>("Button3"), Qt::LeftButton);
  EXPECT_EQ(session().CurrentLine, 1);
  EXPECT_TRUE(dialogs().Errors().empty());
  EXPECT_EQ(PixelAt(5, 20), clLime);
}

TEST_F(CurrentLineTest, FailingRedrawAbandonsTheLineCommandKeepingWhatChangedBefore) {
  WritePicture(40, 30);
  WriteText("image.csv",
            ",0,10,20,30,\r\n"
            "1,10,10,,,\r\n"
            "2,20,20,,,\r\n");
  StartShown();
  ASSERT_EQ(session().CurrentLine, 2);
  const std::vector<std::uint32_t> before = Snapshot();

  WriteText("image.bmp", "no longer a picture");
  Find<QAction>("NextLine1")->trigger();

  EXPECT_EQ(dialogs().Errors(), std::vector<std::string>{"ビットマップイメージが不正です."});
  // The line and its new row were set before the redraw failed.
  EXPECT_EQ(session().CurrentLine, 3);
  EXPECT_EQ(session().Cells.RowCount(), 4);
  EXPECT_EQ(CellText(0, 3), "3");
  // The old picture with its drawing stays: line 2 still lime, nothing redrawn.
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(PixelAt(5, 10), clLime);
}

}  // namespace
}  // namespace vantrel::testing
