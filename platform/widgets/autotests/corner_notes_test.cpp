// SPDX-License-Identifier: GPL-3.0-or-later
#define QTEST_QPA_MOUSE_HANDLING

#include "platform/widgets/corner_notes.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QtTest/QTest>

namespace vantrel {
namespace {

// Puts notes over a scroll area and checks where they sit, what they say and that a click passes
// through them. Every test starts from an Area: a shown scroll area with a picture much larger
// than itself, and the notes laid over it. The tests place notes with Show, then read them back
// through Label and Text. The picture counts mouse releases, so the last test can tell whether a
// click on a note arrived underneath.
class ClickCounter : public QWidget {
 public:
  int clicks = 0;

 protected:
  void mouseReleaseEvent(QMouseEvent*) override { ++clicks; }
};

// The notes hold the address of the scroll area, so they are declared after it and are destroyed
// before it. The picture is a bare pointer because setWidget hands it to the scroll area, which
// deletes it.
struct Area {
  QScrollArea area;
  ClickCounter* picture = new ClickCounter;
  CornerNotes notes{&area};

  Area() {
    picture->resize(2000, 2000);
    area.setWidget(picture);
    area.resize(300, 200);
    area.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
  }
};

TEST(CornerNotes, EachCornerHoldsItsNoteInsideTheVisibleArea) {
  Area a;
  const QSize viewport = a.area.viewport()->size();
  for (Qt::Corner corner :
       {Qt::TopLeftCorner, Qt::TopRightCorner, Qt::BottomLeftCorner, Qt::BottomRightCorner}) {
    a.notes.Show(corner, QStringLiteral("150%"));
    const QRect place = a.notes.Label(corner)->geometry();
    EXPECT_TRUE(QRect(QPoint(0, 0), viewport).contains(place)) << corner;
    const bool right = corner == Qt::TopRightCorner || corner == Qt::BottomRightCorner;
    const bool bottom = corner == Qt::BottomLeftCorner || corner == Qt::BottomRightCorner;
    // An equality rather than a plain true, so a note in a left corner must also stay out of the
    // right half.
    EXPECT_EQ(right, place.center().x() > viewport.width() / 2) << corner;
    EXPECT_EQ(bottom, place.center().y() > viewport.height() / 2) << corner;
    EXPECT_EQ(a.notes.Text(corner), QStringLiteral("150%"));
  }
}

TEST(CornerNotes, StaysInItsCornerWhenTheAreaGrowsAndHidesOnEmptyText) {
  Area a;
  a.notes.Show(Qt::BottomRightCorner, QStringLiteral("3 filled"));
  a.area.resize(500, 400);
  QCoreApplication::processEvents();
  const QSize viewport = a.area.viewport()->size();
  const QRect place = a.notes.Label(Qt::BottomRightCorner)->geometry();
  // The area was 300 wide before it grew to 500, so a note left at its old place ends far short of
  // this limit.
  EXPECT_GT(place.right(), viewport.width() - 20);
  EXPECT_GT(place.bottom(), viewport.height() - 20);
  a.notes.Show(Qt::BottomRightCorner, QString());
  EXPECT_TRUE(a.notes.Label(Qt::BottomRightCorner)->isHidden());
  EXPECT_TRUE(a.notes.Text(Qt::BottomRightCorner).isEmpty());
}

TEST(CornerNotes, AClickOnANoteReachesThePictureBelow) {
  Area a;
  a.notes.Show(Qt::TopLeftCorner, QStringLiteral("a long note over the picture"));
  const QPoint onNote = a.notes.Label(Qt::TopLeftCorner)->geometry().center();
  // QTEST_QPA_MOUSE_HANDLING sends the click through the window, which looks up the widget under
  // the point. Without it the event would go straight to the viewport and skip the note.
  QTest::mouseClick(a.area.viewport(), Qt::LeftButton, {}, onNote);
  EXPECT_EQ(a.picture->clicks, 1);
}

}  // namespace
}  // namespace vantrel
