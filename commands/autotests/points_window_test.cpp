// SPDX-License-Identifier: GPL-3.0-or-later
// The "Points" mode and "Find similar markers" through the window's controls:
// a click adds a point at the marker's centre, a click on it selects it, a
// drag moves it, Delete removes it; undo and redo take each back and make it
// again; Save writes NAME-points.csv; a session left without saving comes
// back from the journal; a damaged points file is reported and set aside.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "model/points_file.h"
#include "platform/widgets/image_view.h"
#include "support/bmp_writer.h"
#include "support/form_fixture.h"
#include "ui/Unit1.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Discs of radius 4 on a 200 by 120 picture, the first two centred half a
// pixel right of a pixel's centre (two columns of equal ink).
struct Disc {
  double x;
  double y;
};
const std::vector<Disc> kDiscs = {{40.5, 30}, {100.5, 60}, {150, 90}, {60, 95}};

std::string ChartBmp() {
  return testing::MakeBmp24(200, 120, [](int x, int y) -> std::uint32_t {
    for (const Disc& d : kDiscs) {
      if (std::hypot(x - d.x, y - d.y) <= 4) {
        return 0x1F77B4;
      }
    }
    return 0xFFFFFF;
  });
}

std::vector<PixelPoint> PointsOf(const PointSets& points) {
  return {points.Points().begin(), points.Points().end()};
}

class PointsWindowTest : public testing::FormTest {
 protected:
  void SetUp() override { testing::WriteBmp(dir() / "image.bmp", ChartBmp()); }
  void StartInPointsMode() {
    StartShown();
    Find<QAction>("Points1")->trigger();
    ASSERT_TRUE(Find<QAction>("Points1")->isChecked());
  }
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(Find<TImage>("Image1"), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(Find<TImage>("Image1"), to);
    QTest::mouseRelease(Find<TImage>("Image1"), Qt::LeftButton, Qt::NoModifier, to);
  }
  void Undo() { Find<QAction>("Undo1")->trigger(); }
  void Redo() { Find<QAction>("Redo1")->trigger(); }
};

TEST_F(PointsWindowTest, AddSelectMoveDeleteAndUndoEach) {
  StartInPointsMode();
  TForm1& f = form();
  // Off the disc's centre: the point goes to the centre, in set 1 (line 1).
  ClickPicture(42, 32);
  const PixelPoint added{1, 4050, 9000};
  EXPECT_EQ(PointsOf(f.CurrentSession().Points), std::vector<PixelPoint>{added});
  ASSERT_EQ(testing::FindControl<TImage>(f, "Image1")->Marks().size(), 1u);
  EXPECT_TRUE(testing::FindControl<TImage>(f, "Image1")->Marks()[0].selected);
  // No height went into the table.
  EXPECT_EQ(CellText(5, 1), "");
  // Paper, the current line 2: a point at the pixel itself, in set 2.
  testing::FindControl<QAction>(f, "NextLine1")->trigger();
  ClickPicture(10, 100);
  EXPECT_EQ(PointsOf(f.CurrentSession().Points), (std::vector<PixelPoint>{added, {2, 1000, 2000}}));

  // A click on the first point's cross selects it and moves nothing; a drag
  // takes it where the pointer lets go; Delete removes it.
  ClickPicture(41, 30);
  EXPECT_EQ(PointsOf(f.CurrentSession().Points).size(), 2u);
  EXPECT_TRUE(testing::FindControl<QAction>(f, "DeletePoint1")->isEnabled());
  Drag(QPoint(40, 30), QPoint(70, 20));
  const PixelPoint moved{1, 7000, 10000};
  EXPECT_EQ(PointsOf(f.CurrentSession().Points), (std::vector<PixelPoint>{moved, {2, 1000, 2000}}));
  QTest::keyClick(testing::FindControl<TImage>(f, "Image1"), Qt::Key_Delete);
  EXPECT_EQ(PointsOf(f.CurrentSession().Points), (std::vector<PixelPoint>{{2, 1000, 2000}}));
  EXPECT_FALSE(testing::FindControl<QAction>(f, "DeletePoint1")->isEnabled());

  // Each change is one step: back through the delete, the move and the add.
  Undo();
  EXPECT_EQ(PointsOf(f.CurrentSession().Points), (std::vector<PixelPoint>{moved, {2, 1000, 2000}}));
  Undo();
  EXPECT_EQ(PointsOf(f.CurrentSession().Points), (std::vector<PixelPoint>{added, {2, 1000, 2000}}));
  Undo();
  EXPECT_EQ(PointsOf(f.CurrentSession().Points), std::vector<PixelPoint>{added});
  EXPECT_EQ(testing::FindControl<TImage>(f, "Image1")->Marks().size(), 1u);
  Redo();
  Redo();
  EXPECT_EQ(PointsOf(f.CurrentSession().Points), (std::vector<PixelPoint>{moved, {2, 1000, 2000}}));

  // Save writes the points beside the table; out of the mode a click traces.
  testing::FindControl<QAction>(f, "Save1")->trigger();
  EXPECT_EQ(ReadText("image-points.csv"), "set,x,height\r\n1,70.00,100.00\r\n2,10.00,20.00\r\n");
  testing::FindControl<QAction>(f, "Points1")->trigger();
  ClickPicture(40, 30);
  EXPECT_EQ(CellText(5, 2), "90");
  EXPECT_EQ(PointsOf(f.CurrentSession().Points).size(), 2u);
}

TEST_F(PointsWindowTest, FindSimilarMarkersAddsEveryMarkerOnceAsOneStep) {
  StartShown();
  TForm1& f = form();
  OpenPictureMenuAt(100, 60);
  testing::FindControl<QAction>(f, "FindMarkers1")->trigger();
  // Each disc's centre to a fraction of a pixel (their edges are not
  // anti-aliased, so each half-pixel place is drawn a little unlike).
  auto allFound = [&] {
    const std::vector<PixelPoint> found = PointsOf(f.CurrentSession().Points);
    ASSERT_EQ(found.size(), kDiscs.size());
    for (const Disc& d : kDiscs) {
      const bool near = std::any_of(found.begin(), found.end(), [&](const PixelPoint& p) {
        return p.set == 1 && std::abs(p.X() - d.x) <= 0.3 &&
               std::abs(p.Height() - (120 - d.y)) <= 0.3;
      });
      EXPECT_TRUE(near) << d.x << "," << d.y;
    }
  };
  allFound();
  const std::vector<PixelPoint> expected = PointsOf(f.CurrentSession().Points);
  EXPECT_EQ(testing::FindControl<TImage>(f, "Image1")->Marks().size(), kDiscs.size());
  // Again: every marker has its point already.
  OpenPictureMenuAt(150, 90);
  testing::FindControl<QAction>(f, "FindMarkers1")->trigger();
  EXPECT_EQ(PointsOf(f.CurrentSession().Points), expected);
  Undo();
  EXPECT_TRUE(f.CurrentSession().Points.Empty());
  // Paper: no marker there, nothing changes.
  dialogs().Clear();
  OpenPictureMenuAt(10, 10);
  testing::FindControl<QAction>(f, "FindMarkers1")->trigger();
  EXPECT_TRUE(f.CurrentSession().Points.Empty());
  EXPECT_EQ(dialogs().Messages().size(), 1u);
}

// Points added and not saved come back from the journal at the next start.
TEST_F(PointsWindowTest, AnUnsavedSessionsPointsComeBackFromTheJournal) {
  StartInPointsMode();
  ClickPicture(100, 60);
  ClickPicture(150, 90);
  Drag(QPoint(150, 90), QPoint(160, 80));
  ASSERT_TRUE(fs::exists(dir() / ".image.csv.journal"));
  const std::vector<PixelPoint> before = PointsOf(session().Points);
  ASSERT_EQ(before.size(), 2u);
  fs::rename(dir() / ".image.csv.journal", dir() / "journal.keep");
  Start();  // the old window goes without its closing, as a kill would
  EXPECT_TRUE(session().Points.Empty());
  fs::rename(dir() / "journal.keep", dir() / ".image.csv.journal");
  dialogs().QueueAnswer(true);
  Start();
  EXPECT_EQ(PointsOf(session().Points), before);
  EXPECT_EQ(Find<TImage>("Image1")->Marks().size(), 2u);
  // The journal's steps are steps again: the move, then each add.
  Find<QAction>("Undo1")->trigger();
  EXPECT_EQ(session().Points.Count(), 2u);
  EXPECT_NE(PointsOf(session().Points), before);
  Find<QAction>("Undo1")->trigger();
  Find<QAction>("Undo1")->trigger();
  EXPECT_EQ(session().Points.Count(), 0u);
}

// A points file that cannot be read is named with its line and column and
// kept as it is; points saved later set it aside first.
TEST_F(PointsWindowTest, ADamagedPointsFileIsKeptAndSetAside) {
  const std::string damaged = "set,x,height\r\n1,5.00,5.00\r\n1,x,2\r\n";
  WriteText("image-points.csv", damaged);
  Start();
  ASSERT_EQ(dialogs().Errors().size(), 1u);
  EXPECT_NE(dialogs().Errors()[0].find("image-points.csv, line 3, column 3"), std::string::npos)
      << dialogs().Errors()[0];
  EXPECT_TRUE(session().Points.Empty());
  Find<QAction>("Save1")->trigger();
  EXPECT_EQ(ReadText("image-points.csv"), damaged);
  StartInPointsMode();  // the file is still damaged
  ClickPicture(100, 60);
  Find<QAction>("Save1")->trigger();
  EXPECT_EQ(ReadText("image-points.csv.damaged"), damaged);
  // In the set of the current line, the table file's last.
  EXPECT_EQ(ReadText("image-points.csv"),
            "set,x,height\r\n" + std::to_string(session().CurrentLine) + ",100.50,60.00\r\n");
}

// Writes docs/points.png into the folder VANTREL_SCREENSHOTS names: the
// three sets of the scatter corpus' r-05.png (VANTREL_SCATTER_CHART names it)
// found from one marker each, the current line giving the set.
TEST_F(PointsWindowTest, DISABLED_Screenshot) {
  const char* target = std::getenv("VANTREL_SCREENSHOTS");
  const char* chart = std::getenv("VANTREL_SCATTER_CHART");
  if (target == nullptr || chart == nullptr) {
    GTEST_SKIP() << "VANTREL_SCREENSHOTS and VANTREL_SCATTER_CHART name the folder and chart";
  }
  fs::copy_file(chart, dir() / "scatter.png");
  PictureSource source;
  source.fileName = "scatter.png";
  source.named = true;
  StartShown(source);
  form().resize(1000, 760);
  Find<QAction>("FitPicture1")->trigger();
  // The seeds of bench/corpus/scatter/r-05.truth, one set after another.
  const QPoint seeds[] = {{153, 620}, {908, 360}, {258, 481}};
  TImage* image = Find<TImage>("Image1");
  for (const QPoint& seed : seeds) {
    // The pointer over the seed's pixel at the zoom shown.
    const double scale = image->Scale();
    QTest::mouseMove(image, QPoint(int((seed.x() + 0.5) * scale), int((seed.y() + 0.5) * scale)));
    ASSERT_EQ(QPoint(session().PointerX, session().PointerY), seed);
    Find<QAction>("FindMarkers1")->trigger();
    Find<QAction>("NextLine1")->trigger();
  }
  Find<QAction>("PreviousLine1")->trigger();
  Find<QAction>("Points1")->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(form().grab().toImage().save(QString::fromUtf8(target) + "/points.png"));
}

}  // namespace
}  // namespace vantrel
