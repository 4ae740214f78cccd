// SPDX-License-Identifier: GPL-3.0-or-later
// Paging through a PDF made by the test, three pages each with a black bar at
// its own place: Page Down and Page Up while the picture area has the focus,
// Ctrl+Page Down and Ctrl+Page Up anywhere, the picture menu's items shown for
// a PDF only; each page at the same resolution with its own table, saved at
// each switch once it holds a height (a page only looked at gets no table
// file); nothing at the first and the last page; the table and the
// current-line box keep their own Page Up and Page Down.
#define QTEST_QPA_MOUSE_HANDLING

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <string>

#include "model/picture_source.h"
#include "platform/formats/autotests/picture_fixtures.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/spin_edit.h"
#include "support/form_fixture.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Pages of 72 by 36 points, drawn at 100 dpi: 100 by 50 pixels, 12 columns.
// Page p (from 1) has a black bar at x 20p to 20p + 9.
std::string ThreePages() {
  return Pdf(3, QSizeF(72, 36), [](QPainter& painter, int page) {
    painter.fillRect(QRectF((page + 1) * 14.4, 0, 6.48, 36), Qt::black);
  });
}

// The table of a page whose line 1 has one click at x 10, y 5 (height 45),
// or none.
std::string PageTable(bool clicked) {
  std::string table = ",0,10,20,30,40,50,60,70,80,90,100,\r\n";
  table += clicked ? "1,,45,,,,,,,,,,\r\n" : "1,,,,,,,,,,,,\r\n";
  for (int row = 2; row <= 4; ++row) {
    table += std::to_string(row) + ",,,,,,,,,,,,\r\n";
  }
  return table;
}

class PdfPagesTest : public FormTest {
 protected:
  void SetUp() override {
    WriteText("paper.pdf", ThreePages());
    StartShown(EnterPictureFolder("paper.pdf", 1, 100));
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  }

  // The page shown, told by its bar (between the guides, in row 25).
  int ShownPage() {
    for (int page = 1; page <= 3; ++page) {
      if (PixelAt(20 * page + 5, 25) == 0x000000u) {
        return page;
      }
    }
    return 0;
  }

  // After the switch has moved the window (to fit the page) and the platform
  // has heard of it.
  void ExpectPage(int page) {
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownPage(), page);
    EXPECT_EQ(session().Source.pdfPage, page);
    EXPECT_EQ(session().Source.pdfDpi, 100);
    EXPECT_EQ(picture().Width(), 100);
    EXPECT_EQ(session().DataFileName, "paper-p" + std::to_string(page) + ".csv");
    EXPECT_EQ(form().windowTitle().toStdString(),
              "paper.pdf (page " + std::to_string(page) + ") \u2014 Vantrel");
  }

  std::string TableOf(int page) const {
    const std::string name = "paper-p" + std::to_string(page) + ".csv";
    return fs::exists(dir() / name) ? ReadText(name) : "<none>";
  }

  // A key to the picture area, with the keyboard focus there (Tab reaches it).
  void PictureKey(Qt::Key key) {
    Find<QScrollArea>("ScrollBox1")->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(Find<QScrollArea>("ScrollBox1")->hasFocus());
    QTest::keyClick(Find<QScrollArea>("ScrollBox1"), key);
  }
};

TEST_F(PdfPagesTest, PageKeysInThePictureAreaAndCtrlPageKeysAnywhereTurnThePages) {
  ExpectPage(1);
  EXPECT_TRUE(Find<QAction>("NextPage1")->isVisible());
  EXPECT_TRUE(Find<QAction>("PreviousPage1")->isVisible());
  EXPECT_FALSE(Find<QAction>("PreviousPage1")->isEnabled());
  EXPECT_TRUE(Find<QAction>("NextPage1")->isEnabled());

  PictureKey(Qt::Key_PageUp);  // before the first page: nothing
  ExpectPage(1);
  ClickPicture(10, 5);
  PictureKey(Qt::Key_PageDown);
  ExpectPage(2);
  EXPECT_EQ(TableOf(1), PageTable(true));
  EXPECT_TRUE(Find<QAction>("PreviousPage1")->isEnabled());

  // From the table, with the Ctrl key.
  QTest::mouseClick(Find<TStringGrid>("StringGrid1")->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(1, 1));
  ASSERT_TRUE(Find<TStringGrid>("StringGrid1")->hasFocus());
  QTest::keyClick(Find<TStringGrid>("StringGrid1"), Qt::Key_PageDown, Qt::ControlModifier);
  ExpectPage(3);
  EXPECT_EQ(TableOf(2), "<none>");  // only looked at
  EXPECT_FALSE(Find<QAction>("NextPage1")->isEnabled());
  ClickPicture(10, 5);
  QTest::keyClick(&form(), Qt::Key_PageDown, Qt::ControlModifier);  // past the last: nothing
  PictureKey(Qt::Key_PageDown);
  ExpectPage(3);
  EXPECT_EQ(TableOf(3), "<none>");

  QTest::keyClick(&form(), Qt::Key_PageUp, Qt::ControlModifier);
  ExpectPage(2);
  EXPECT_EQ(TableOf(3), PageTable(true));
  // Each page keeps its own table: page 1's click is read back there.
  PictureKey(Qt::Key_PageUp);
  ExpectPage(1);
  EXPECT_EQ(CellText(2, 1), "45");
  EXPECT_TRUE(dialogs().Errors().empty());
}

TEST_F(PdfPagesTest, TheMenuItemsTurnThePages) {
  ClickPicture(10, 5);
  OpenPictureMenuAt(5, 5);
  Find<QAction>("NextPage1")->trigger();
  ExpectPage(2);
  OpenPictureMenuAt(5, 5);
  Find<QAction>("PreviousPage1")->trigger();
  ExpectPage(1);
  ASSERT_TRUE(form().close());
  EXPECT_EQ(TableOf(1), PageTable(true));
  EXPECT_EQ(TableOf(2), "<none>");  // only looked at
}

TEST_F(PdfPagesTest, TheTableAndTheCurrentLineBoxKeepTheirPageKeys) {
  // A table long enough to page through.
  for (int line = 2; line <= 30; ++line) {
    Find<QAction>("NextLine1")->trigger();
  }
  QTest::mouseClick(Find<TStringGrid>("StringGrid1")->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(1, 1));
  ASSERT_TRUE(Find<TStringGrid>("StringGrid1")->hasFocus());
  QTest::keyClick(Find<TStringGrid>("StringGrid1"), Qt::Key_PageDown);
  EXPECT_GT(Find<TStringGrid>("StringGrid1")->Row(), 1)
      << "the table's own Page Down moves the selection";
  ExpectPage(1);

  Find<TSpinEdit>("SpinEdit1")->Edit()->setFocus();
  ASSERT_TRUE(Find<TSpinEdit>("SpinEdit1")->Edit()->hasFocus());
  QTest::keyClick(Find<TSpinEdit>("SpinEdit1")->Edit(), Qt::Key_PageDown);
  QTest::keyClick(Find<TSpinEdit>("SpinEdit1")->Edit(), Qt::Key_PageUp);
  ExpectPage(1);
  EXPECT_FALSE(fs::exists(dir() / "paper-p1.csv"));
}

// For any other picture the page items are hidden, and Page Down in the
// picture area scrolls it as before.
class PageItemsTest : public FormTest {};

TEST_F(PageItemsTest, AreHiddenForAPictureThatIsNoPdf) {
  WritePicture(1500, 1500, "tall.bmp");
  StartShown(EnterPictureFolder("tall.bmp", 1, 150));
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  EXPECT_FALSE(Find<QAction>("NextPage1")->isVisible());
  EXPECT_FALSE(Find<QAction>("PreviousPage1")->isVisible());
  Find<QScrollArea>("ScrollBox1")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(Find<QScrollArea>("ScrollBox1"), Qt::Key_PageDown);
  EXPECT_GT(Find<QScrollArea>("ScrollBox1")->verticalScrollBar()->value(), 0);
  QTest::keyClick(&form(), Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(session().DataFileName, "tall.csv");
  EXPECT_FALSE(fs::exists(dir() / "tall.csv"));
}

}  // namespace
}  // namespace vantrel::testing
