// SPDX-License-Identifier: GPL-3.0-or-later
// "Axes grid" through the real window: the lines of the fitted axes over the
// picture on the screen, never in the picture the tracer reads; Ctrl+G; the
// zoom; a change of point; the message while an axis has no fit; labels clear
// of the notes over the picture.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/widgets/corner_notes.h"
#include "platform/widgets/image_view.h"
#include "support/form_fixture.h"
#include "ui/Unit1.h"
#include "ui/texts.h"
#include "view/axes_grid.h"

namespace vantrel {
namespace {

// A 200 by 100 white picture with its red guides every 10 pixels. X 0 at x 5
// and 100 at x 205 gives lines every 10, at x 5, 25, 45, ..., between the
// guides; Y 0 at height 1 and 10 at height 101 every 1, at rows 99, 89, ...
const char kAxes[] =
    "scale x linear\n"
    "scale y linear\n"
    "x 5 50 0\n"
    "x 205 50 100\n"
    "y 7 1 0\n"
    "y 7 101 10\n";

// The translucent blue over white, with room for the rounding of blending.
bool Bluish(QRgb pixel) {
  return qBlue(pixel) > 200 && qRed(pixel) < 160 && qGreen(pixel) < 200;
}

class AxesGridWindowTest : public testing::FormTest {
 protected:
  void StartWith(const std::string& axes) {
    WritePicture(200, 100);
    WriteText("image.csv", ",0,10,\r\n1,,\r\n");
    WriteText("image.axes", axes);
    StartShown();
  }

  void PressCtrlG() { QTest::keyClick(&form(), Qt::Key_G, Qt::ControlModifier); }

  // The picture area as it is on the screen.
  QImage Screen() { return Find<TImage>("Image1")->grab().toImage(); }

  std::vector<std::uint32_t> PicturePixels() {
    const TBitmap& shown = picture();
    return {shown.Pixels(), shown.Pixels() + std::size_t(shown.Width()) * shown.Height()};
  }

  // Whether screen column x (within one pixel either side) shows the grid at
  // row y.
  bool GridAt(const QImage& screen, int x, int y) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (Bluish(screen.pixel(x + dx, y))) {
        return true;
      }
    }
    return false;
  }
};

TEST_F(AxesGridWindowTest, ShowsTheFittedLinesOnTheScreenOnly) {
  StartWith(kAxes);
  const std::vector<std::uint32_t> before = PicturePixels();
  EXPECT_FALSE(GridAt(Screen(), 45, 30));
  PressCtrlG();
  EXPECT_TRUE(Find<QAction>("AxesGrid1")->isChecked());
  EXPECT_EQ(dialogs().Messages(), std::vector<std::string>{});
  // The lines the calibration gives, as the overlay holds them.
  const std::vector<GridLine> lines = AxesGridLines(session().Axes, 200, 100);
  ASSERT_EQ(Find<TImage>("Image1")->Overlay().lines.size(), lines.size());
  EXPECT_EQ(Find<TImage>("Image1")->Overlay().lines[2].label.toStdString(), lines[2].label);
  // X 20 at x 45, Y 4 at height 41 (row 59), and nothing between the lines.
  const QImage screen = Screen();
  EXPECT_TRUE(GridAt(screen, 45, 30));
  EXPECT_TRUE(GridAt(screen, 155, 59));
  EXPECT_FALSE(GridAt(screen, 55, 30));
  EXPECT_FALSE(GridAt(screen, 155, 64));
  // The picture, which the tracer and the drawing read, holds none of it.
  EXPECT_EQ(PicturePixels(), before);
  Find<QPushButton>("Button3")->click();  // a redraw keeps the grid on the screen
  EXPECT_TRUE(GridAt(Screen(), 45, 30));
  PressCtrlG();
  EXPECT_FALSE(Find<QAction>("AxesGrid1")->isChecked());
  EXPECT_TRUE(Find<TImage>("Image1")->Overlay().Empty());
  EXPECT_FALSE(GridAt(Screen(), 45, 30));
}

TEST_F(AxesGridWindowTest, FollowsTheZoom) {
  StartWith(kAxes);
  Find<QAction>("AxesGrid1")->trigger();
  Find<TImage>("Image1")->SetZoomStep(TImage::UnzoomedStep() + 2);  // 200%
  // x 45 shows on screen pixels 90 and 91.
  const QImage screen = Screen();
  EXPECT_TRUE(GridAt(screen, 91, 60));
  EXPECT_FALSE(GridAt(screen, 45, 60));
}

TEST_F(AxesGridWindowTest, FollowsAChangedPointAndSaysWhyWithoutAFit) {
  StartWith(kAxes);
  Find<QAction>("AxesGrid1")->trigger();
  DeleteAxisPoint(Axis::X, 1);
  EXPECT_TRUE(Find<QAction>("AxesGrid1")->isChecked());
  EXPECT_TRUE(Find<TImage>("Image1")->Overlay().Empty());  // no X fit: nothing to draw
  // X 100 at x 55 instead of x 205: lines every 50, at x 5, 30, 55, 80, ...
  OpenPictureMenuAt(55, 50);
  dialogs().QueueInput("100");
  Find<QAction>("XAxisValue1")->trigger();
  const QImage screen = Screen();
  EXPECT_TRUE(GridAt(screen, 55, 30));
  EXPECT_FALSE(GridAt(screen, 45, 30));

  // Turned on without a Y fit: the usual message, and the toggle stays off.
  DeleteAxisPoint(Axis::Y, 0);
  DeleteAxisPoint(Axis::Y, 0);
  EXPECT_TRUE(Find<TImage>("Image1")->Overlay().Empty());
  Find<QAction>("AxesGrid1")->trigger();  // off
  dialogs().Clear();
  PressCtrlG();
  EXPECT_FALSE(Find<QAction>("AxesGrid1")->isChecked());
  AxesFault fault;
  fault.problem = AxesProblem::TooFewPoints;
  fault.axis = Axis::Y;
  EXPECT_EQ(dialogs().Messages(), std::vector<std::string>{AxesGridUnfitMessage(
                                      AxesFaultMessage(fault), Language::English)});
  EXPECT_TRUE(Find<TImage>("Image1")->Overlay().Empty());
}

TEST_F(AxesGridWindowTest, TheLabelsStayClearOfTheNotesAtThePicturesBottomEdge) {
  // A picture larger than its area, scrolled to its bottom right corner: the
  // X lines' labels lie along the bottom edge, where the chart values under
  // the pointer and the trace's note are shown.
  WritePicture(800, 900);
  WriteText("image.csv", ",0,10,\r\n1,,\r\n");
  WriteText("image.axes", kAxes);
  StartShown();
  form().resize(727, 587);
  QScrollArea* area = Find<QScrollArea>("ScrollBox1");
  area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  PressCtrlG();
  const QPoint inView = area->viewport()->rect().center();
  QTest::mouseMove(Find<TImage>("Image1"),
                   Find<TImage>("Image1")->mapFrom(area->viewport(), inView));
  Find<QAction>("TraceCurve1")->trigger();
  CornerNotes& notes = *Find<CornerNotes>("PictureNotes");
  ASSERT_FALSE(notes.Text(Qt::BottomLeftCorner).isEmpty());
  ASSERT_FALSE(notes.Text(Qt::BottomRightCorner).isEmpty());

  // The labels' letters are the grid's colour unblended; the lines are
  // translucent, and lighter even where two cross.
  auto letter = [](QRgb pixel) { return qRed(pixel) < 20 && qBlue(pixel) > 200; };
  const QImage screen = Screen();
  int lettersSeen = 0;
  for (const Qt::Corner corner : {Qt::BottomLeftCorner, Qt::BottomRightCorner}) {
    const QRect note = notes.Label(corner)->geometry().translated(-Find<TImage>("Image1")->pos());
    int under = 0;
    for (int y = note.top(); y <= note.bottom(); ++y) {
      for (int x = note.left(); x <= note.right(); ++x) {
        under += letter(screen.pixel(x, y)) ? 1 : 0;
      }
    }
    EXPECT_EQ(under, 0) << "label ink under the note of corner " << corner;
    // The labels are still written, just above the note.
    const QRect above = note.translated(0, -note.height() - 4);
    for (int y = above.top(); y <= above.bottom(); ++y) {
      for (int x = above.left(); x <= above.right(); ++x) {
        lettersSeen += letter(screen.pixel(x, y)) ? 1 : 0;
      }
    }
  }
  EXPECT_GT(lettersSeen, 0);
}

TEST_F(AxesGridWindowTest, TheMenuItemHasItsOwnKeyInBothLanguages) {
  StartWith(kAxes);
  for (const bool japanese : {false, true}) {
    if (japanese) {
      Find<QAction>("Action2")->trigger();
    }
    std::vector<QChar> keys;
    for (QAction* item : Find<QMenu>("PopupMenu2")->actions()) {
      const QString text = item->text();
      const qsizetype amp = text.indexOf(QLatin1Char('&'));
      if (amp >= 0 && amp + 1 < text.size()) {
        keys.push_back(text[amp + 1].toUpper());
      }
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << japanese;
    EXPECT_NE(std::find(keys.begin(), keys.end(), QLatin1Char('G')), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), QLatin1Char('O')), keys.end());
  }
  EXPECT_EQ(Find<QAction>("AxesGrid1")->text().toStdString(), "軸の格子(&G)");
  EXPECT_EQ(Find<QAction>("AxesGrid1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
}

}  // namespace
}  // namespace vantrel
