// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom in the real window: Ctrl + wheel over the picture and the zoom keys
// anywhere in the window, the note in the picture area's corner, and clicks and
// readouts that stay in picture pixels at every zoom.
#define QTEST_QPA_MOUSE_HANDLING

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "platform/core/grid_cells.h"
#include "platform/widgets/corner_notes.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/spin_edit.h"
#include "support/bmp_writer.h"
#include "support/form_fixture.h"

namespace vantrel {
namespace {

constexpr std::uint32_t kGrey = 0x808080;

class ZoomWindowTest : public testing::FormTest {
 protected:
  // A grey 400 by 300 picture (so that a click's white-filled ring shows),
  // no reference lines, the window shown.
  void SetUp() override {
    testing::WriteBmp(dir() / "image.bmp",
                      testing::MakeBmp24(400, 300, [](int, int) { return kGrey; }));
    StartShown();
  }

  TImage& Image() { return *Find<TImage>("Image1"); }

  void SetZoom(const char* text) {
    for (int step = 0; step < TImage::ZoomStepCount(); ++step) {
      if (TImage::ZoomStepText(step) == text) {
        Image().SetZoomStep(step);
        return;
      }
    }
    ADD_FAILURE() << "no zoom step " << text;
  }

  // Scrolls the picture widget's point `at` into view and returns it.
  QPoint Visible(QPoint at) {
    Find<QScrollArea>("ScrollBox1")->ensureVisible(at.x(), at.y(), 8, 8);
    return at;
  }
  void Move(QPoint at) { QTest::mouseMove(&Image(), Visible(at)); }
  void Click(QPoint at) {
    QTest::mouseClick(&Image(), Qt::LeftButton, Qt::NoModifier, Visible(at));
  }

  // Ctrl + wheel, one notch away from you (zoom in) or towards you.
  void CtrlWheel(QPoint at, int notches) {
    QWheelEvent event(QPointF(at), Image().mapToGlobal(QPointF(at)), QPoint(),
                      QPoint(0, notches * 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Image(), &event);
  }

  void Key(QWidget* target, Qt::Key key) { QTest::keyClick(target, key, Qt::ControlModifier); }

  QString Note() { return Find<CornerNotes>("PictureNotes")->Text(Qt::TopRightCorner); }

  // The picture around (x, y), 3 pixels each way: 'X' red, 'o' white, '.'
  // anything else.
  std::vector<std::string> Art(int x, int y) {
    std::vector<std::string> art;
    for (int py = y - 3; py < y + 3; ++py) {
      std::string line;
      for (int px = x - 3; px < x + 3; ++px) {
        const std::uint32_t c = PixelAt(px, py);
        line += c == 0xFF0000 ? 'X' : c == 0xFFFFFF ? 'o' : '.';
      }
      art.push_back(line);
    }
    return art;
  }
};

// Picture pixel (120, 76) on a 300-high picture: column 13 (x 120), height
// 224. At 25% it is the top-left pixel of its screen pixel (30, 19); at 400%
// any point of the square from (480, 304) to (484, 308) hits it.
TEST_F(ZoomWindowTest, AClickAtAnyZoomRecordsThePixelAndDrawsTheRingWhereAt100) {
  struct Case {
    const char* zoom;
    QPoint onScreen;  // in the picture widget
    int line;
  };
  for (const Case& c : {Case{"25%", {30, 19}, 1}, Case{"100%", {120, 76}, 2},
                        Case{"400%", {482, 306}, 3}, Case{"400%", {480, 307}, 4}}) {
    SCOPED_TRACE(c.zoom);
    SetZoom(c.zoom);
    TypeCurrentLine(std::to_string(c.line));
    Move(c.onScreen);
    EXPECT_EQ(session().PointerX, 120);
    EXPECT_EQ(session().PointerY, 76);
    EXPECT_EQ(Find<QLabel>("Panel7")->text(), "120");
    EXPECT_EQ(Find<QLabel>("Panel8")->text(), "224");
    Click(c.onScreen);
    for (int col = 1; col <= session().Cells.ColCount(); ++col) {
      EXPECT_EQ(CellText(col, c.line), col == 13 ? "224" : "") << "column " << col;
    }
  }
  // Four rings at the same place: the picture holds just one.
  EXPECT_EQ(Art(120, 76),
            (std::vector<std::string>{"...X..", "..XX..", ".XooX.", ".XooX.", "..XX..", "...X.."}));

  QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);
  std::string row;
  for (int col = 1; col < session().Cells.ColCount(); ++col) {
    row += col == 13 ? "224," : ",";
  }
  const std::string file = ReadText("image.csv");
  for (const char* line : {"1,", "2,", "3,", "4,"}) {
    EXPECT_NE(file.find("\r\n" + std::string(line) + row + "\r\n"), std::string::npos) << line;
  }
}

TEST_F(ZoomWindowTest, ReadoutsShowThePixelUnderThePointerAtAZoom) {
  struct Case {
    const char* zoom;
    QPoint onScreen;
    int x, y;
    const char* snappedX;
    const char* height;
  };
  for (const Case& c :
       {Case{"400%", {149, 203}, 37, 50, "40", "250"}, Case{"33%", {12, 9}, 36, 27, "40", "273"},
        Case{"150%", {31, 10}, 20, 6, "20", "294"}, Case{"12.5%", {5, 37}, 40, 296, "40", "4"},
        Case{"800%", {3199, 2399}, 399, 299, "400", "1"}}) {
    SCOPED_TRACE(c.zoom);
    SetZoom(c.zoom);
    Move(c.onScreen);
    EXPECT_EQ(session().PointerX, c.x);
    EXPECT_EQ(session().PointerY, c.y);
    EXPECT_EQ(Find<QLabel>("Panel7")->text().toStdString(), c.snappedX);
    EXPECT_EQ(Find<QLabel>("Panel8")->text().toStdString(), c.height);
  }
}

TEST_F(ZoomWindowTest, TheZoomNoteShowsInTheTopRightCornerWhileNotAt100) {
  QLabel* label = Find<CornerNotes>("PictureNotes")->Label(Qt::TopRightCorner);
  EXPECT_TRUE(label->isHidden());
  CtrlWheel({50, 50}, 1);
  EXPECT_EQ(Note(), "150%");
  EXPECT_TRUE(label->isVisible());
  const QWidget* viewport = Find<QScrollArea>("ScrollBox1")->viewport();
  EXPECT_LT(label->geometry().top(), 10);
  EXPECT_GT(label->geometry().right(), viewport->width() - 10);
  EXPECT_LE(label->geometry().right(), viewport->width());

  CtrlWheel({50, 50}, -2);
  EXPECT_EQ(Note(), "67%");
  CtrlWheel({50, 50}, 1);
  EXPECT_EQ(Note(), "");
  EXPECT_TRUE(label->isHidden());

  Key(&form(), Qt::Key_Minus);
  EXPECT_EQ(Note(), "67%");
  Key(&form(), Qt::Key_0);
  EXPECT_TRUE(label->isHidden());
  // The other corners are left alone.
  for (Qt::Corner corner : {Qt::TopLeftCorner, Qt::BottomLeftCorner, Qt::BottomRightCorner}) {
    EXPECT_TRUE(Find<CornerNotes>("PictureNotes")->Label(corner)->isHidden());
  }
}

// The keys work wherever the focus is (the current-line box, the table) and
// leave that control as it was.
TEST_F(ZoomWindowTest, ZoomKeysStepThroughTheListAndStopAtBothEnds) {
  Find<TSpinEdit>("SpinEdit1")->setFocus();
  QApplication::processEvents();
  QWidget* spin = QApplication::focusWidget();
  ASSERT_NE(spin, nullptr);
  QStringList seen;
  for (int i = 0; i < 3; ++i) {
    Key(spin, Qt::Key_Equal);
    seen << Image().ZoomText();
  }
  for (int i = 0; i < 5; ++i) {
    Key(spin, Qt::Key_Plus);
    seen << Image().ZoomText();
  }
  EXPECT_EQ(seen, (QStringList{"150%", "200%", "300%", "400%", "600%", "800%", "800%", "800%"}));
  EXPECT_EQ(Find<TSpinEdit>("SpinEdit1")->Text(), "1");

  Find<TStringGrid>("StringGrid1")->setFocus();
  QApplication::processEvents();
  QWidget* grid = QApplication::focusWidget();
  Key(grid, Qt::Key_0);
  EXPECT_EQ(Image().ZoomText(), "");
  EXPECT_EQ(Image().size(), QSize(400, 300));
  seen.clear();
  for (int i = 0; i < 7; ++i) {
    Key(grid, Qt::Key_Minus);
    seen << Image().ZoomText();
  }
  EXPECT_EQ(seen, (QStringList{"67%", "50%", "33%", "25%", "12.5%", "12.5%", "12.5%"}));
  EXPECT_EQ(Image().size(), QSize(50, 38));
  Key(grid, Qt::Key_0);
  EXPECT_EQ(Image().ZoomText(), "");
  EXPECT_EQ(Find<TSpinEdit>("SpinEdit1")->Text(), "1");
  EXPECT_TRUE(dialogs().shown().empty());
}

// Ctrl+9: the largest zoom step at which the whole picture shows in the
// picture area (630 by 442 with its frame), from any zoom and any focus.
class FitZoomTest : public testing::FormTest {};

TEST_F(FitZoomTest, CtrlNineTakesTheLargestStepShowingTheWholePicture) {
  struct Case {
    int width;
    int height;
    const char* zoom;  // the note; "" at 100%
    bool whole;
  };
  const Case cases[] = {
      {2000, 300, "25%", true},  // at 33% it would be 667 wide
      {629, 100, "67%", true},   // one pixel wider than the area
      {600, 420, "", true},      // at 150% it would be 900 wide
      {50, 40, "800%", true},
      {5000, 5000, "12.5%", false},  // shows whole at no step: the smallest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.height));
    testing::WriteBmp(dir() / "image.bmp", testing::WhiteBmp24(c.width, c.height));
    StartShown();
    Find<TImage>("Image1")->ZoomIn();
    Find<TStringGrid>("StringGrid1")->setFocus();
    QTest::keyClick(&form(), Qt::Key_9, Qt::ControlModifier);
    EXPECT_EQ(Find<CornerNotes>("PictureNotes")->Text(Qt::TopRightCorner).toStdString(), c.zoom);
    QApplication::processEvents();
    const QSize area = Find<QScrollArea>("ScrollBox1")->maximumViewportSize();
    const QSize shown = Find<TImage>("Image1")->size();
    EXPECT_EQ(shown.width() <= area.width() && shown.height() <= area.height(), c.whole);
    EXPECT_EQ(Find<QScrollArea>("ScrollBox1")->horizontalScrollBar()->isVisible(), !c.whole);
    if (c.whole && Find<TImage>("Image1")->ZoomStep() + 1 < TImage::ZoomStepCount()) {
      // The next step would not show it whole.
      Find<TImage>("Image1")->ZoomIn();
      const QSize larger = Find<TImage>("Image1")->size();
      EXPECT_TRUE(larger.width() > area.width() || larger.height() > area.height());
    }
  }
}

}  // namespace
}  // namespace vantrel
