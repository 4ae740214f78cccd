// SPDX-License-Identifier: GPL-3.0-or-later
// The window fits its picture on a screen of 1600 by 1000: grown so that the
// whole picture shows (no scroll bar), never below the size it has without a
// picture, within the screen and centred on it; again after each switch. The
// Axes window opens beside the main window and keeps its place.
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/picture_source.h"
#include "platform/core/bitmap.h"
#include "support/form_fixture.h"
#include "support/scaled_rerun.h"
#include "ui/axes_window.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

class WindowFitTest : public FormTest {
 protected:
  // The client size without a picture argument: the design size below the
  // menu bar.
  QSize DesignSize() { return QSize(727, 587 + Find<QMenuBar>("MenuBar1")->height()); }

  void Fit() {
    form().FitWindowToPicture();
    // The resize reaches the layout through the platform.
    QTest::qWait(20);
  }

  QRect Available() const { return QApplication::primaryScreen()->availableGeometry(); }

  // The picture shows whole: no scroll bar, the viewport at least as large.
  void ExpectWholePictureShows() {
    const QScrollArea& area = *Find<QScrollArea>("ScrollBox1");
    EXPECT_FALSE(area.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area.verticalScrollBar()->isVisible());
    EXPECT_GE(area.viewport()->width(), picture().Width());
    EXPECT_GE(area.viewport()->height(), picture().Height());
  }

  void ExpectCentred() {
    const QRect frame = form().frameGeometry();
    EXPECT_LE(std::abs(frame.center().x() - Available().center().x()), 1) << frame.x();
    EXPECT_LE(std::abs(frame.center().y() - Available().center().y()), 1) << frame.y();
  }

  void Drop(const std::string& name) {
    DropFile((dir() / name).string());
    QTest::qWait(20);
  }
};

TEST_F(WindowFitTest, GrowsToShowThePictureWithinTheScreenNeverBelowItsOwnSize) {
  if (RerunOnScreen(kScreenWidth, kScreenHeight)) {
    return;
  }
  ASSERT_EQ(Available().size(), QSize(kScreenWidth, kScreenHeight));
  struct Case {
    const char* name;
    int width;
    int height;
  };
  const Case cases[] = {{"small.bmp", 60, 40}, {"wide.bmp", 1200, 100}, {"large.bmp", 1100, 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::current_path(dir().path());
    WritePicture(c.width, c.height, c.name);
    StartShown(EnterPictureFolder(c.name, 1, 150));
    Fit();
    ExpectWholePictureShows();
    ExpectCentred();
    EXPECT_GE(form().width(), DesignSize().width());
    EXPECT_GE(form().height(), DesignSize().height());
    // No larger than showing the picture takes.
    const QSize viewport = Find<QScrollArea>("ScrollBox1")->viewport()->size();
    EXPECT_TRUE(form().width() == DesignSize().width() || viewport.width() == c.width);
    EXPECT_TRUE(form().height() == DesignSize().height() || viewport.height() == c.height);
  }
  // The small one keeps the size without a picture.
  EXPECT_TRUE(form().close());
  fs::current_path(dir().path());
  StartShown(EnterPictureFolder("small.bmp", 1, 150));
  Fit();
  EXPECT_EQ(form().size(), DesignSize());
}

TEST_F(WindowFitTest, APictureLargerThanTheScreenTakesItsWholeArea) {
  if (RerunOnScreen(kScreenWidth, kScreenHeight)) {
    return;
  }
  WritePicture(3000, 2000, "huge.bmp");
  StartShown(EnterPictureFolder("huge.bmp", 1, 150));
  Fit();
  EXPECT_EQ(form().frameGeometry(), Available());
}

TEST_F(WindowFitTest, EachSwitchFitsTheWindowToTheNewPicture) {
  if (RerunOnScreen(kScreenWidth, kScreenHeight)) {
    return;
  }
  WritePicture(60, 40, "small.bmp");
  WritePicture(1100, 700, "large.bmp");
  StartShown(EnterPictureFolder("small.bmp", 1, 150));
  Fit();
  ASSERT_EQ(form().size(), DesignSize());
  ClickPicture(10, 5);
  Drop("large.bmp");
  EXPECT_EQ(session().DataFileName, "large.csv");
  ExpectWholePictureShows();
  ExpectCentred();
  EXPECT_GT(form().width(), 1100);
  ClickPicture(10, 5);
  Drop("small.bmp");
  EXPECT_EQ(form().size(), DesignSize());
  ExpectCentred();
  ASSERT_TRUE(form().close());
  EXPECT_EQ(ReadText("small.csv"),
            ",0,10,20,30,40,50,60,\r\n1,,35,,,,,,\r\n2,,,,,,,,\r\n"
            "3,,,,,,,,\r\n4,,,,,,,,\r\n");
  EXPECT_EQ(ReadText("large.csv").substr(0, 12), ",0,10,20,30,");
  EXPECT_NE(ReadText("large.csv").find("\r\n1,,695,"), std::string::npos);
}

TEST_F(WindowFitTest, TheAxesWindowOpensBesideTheMainWindowAndKeepsItsPlace) {
  if (RerunOnScreen(kScreenWidth, kScreenHeight)) {
    return;
  }
  WritePicture(100, 80);
  StartShown();
  form().move(0, 100);
  QTest::qWait(20);
  Find<QAction>("Axes1")->trigger();
  AxesWindow& axes = *Find<AxesWindow>("AxesWindow1");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&axes));
  const QRect main = form().frameGeometry();
  const QRect placed = axes.frameGeometry();
  EXPECT_EQ(placed.left(), main.right() + 1) << "right of the main window";
  EXPECT_EQ(placed.top(), main.top());
  EXPECT_TRUE(Available().contains(placed));

  // Closed, the main window moved, opened again: where it was.
  axes.close();
  form().move(kScreenWidth - main.width(), 100);
  QTest::qWait(20);
  Find<QAction>("Axes1")->trigger();
  EXPECT_EQ(axes.frameGeometry().topLeft(), placed.topLeft());
}

TEST_F(WindowFitTest, TheAxesWindowGoesLeftWhereTheScreenEndsOnTheRight) {
  if (RerunOnScreen(kScreenWidth, kScreenHeight)) {
    return;
  }
  WritePicture(100, 80);
  StartShown();
  form().move(kScreenWidth - form().frameGeometry().width(), 100);
  QTest::qWait(20);
  Find<QAction>("Axes1")->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Find<AxesWindow>("AxesWindow1")));
  const QRect main = form().frameGeometry();
  const QRect placed = Find<AxesWindow>("AxesWindow1")->frameGeometry();
  EXPECT_EQ(placed.right() + 1, main.left()) << "left of the main window";
  EXPECT_EQ(placed.top(), main.top());
  EXPECT_FALSE(placed.intersects(main));
}

}  // namespace
}  // namespace vantrel::testing
