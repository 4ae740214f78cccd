// SPDX-License-Identifier: GPL-3.0-or-later
// "Find axes" and "Use axes of another picture..." in the window: charts of
// the corpus (matplotlib and R, with their truth) read with Tesseract, the
// axes found set as points that the Axes window lists and the labels read
// boxed on the picture while it is open; an axis not found keeps its points.
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/axes.h"
#include "platform/widgets/image_view.h"
#include "support/file_dialog_answer.h"
#include "support/form_fixture.h"
#include "ui/Unit1.h"
#include "ui/axes_window.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// A chart of the corpus and, from its truth file, where two values of each
// axis lie (x for X, the row for Y) and how many pixels a unit spans there.
struct CorpusChart {
  const char* file;
  int height;
  bool logY;
  double xData[2], xPixel[2];
  double yData[2], yPixel[2];
};

constexpr CorpusChart kCharts[] = {
    {"r-base/r-base-002.png", 480, false, {-1, 3}, {78.937, 588.863}, {-3, 3}, {393.1889, 71.4111}},
    {"matplotlib-default/matplotlib-default-004.png",
     480,
     true,
     {0, 6.283185307179586},
     {79.5, 575.5},
     {1, 100},
     {426.7, 57.1}},
};

class FindAxesWindowTest : public testing::FormTest {
 protected:
  void StartOn(const CorpusChart& chart) {
    fs::copy_file(fs::path(VANTREL_CORPUS) / chart.file, dir() / "chart.png",
                  fs::copy_options::overwrite_existing);
    PictureSource source;
    source.fileName = "chart.png";
    source.named = true;
    Start(source);
    dialogs().Clear();
  }
};

TEST_F(FindAxesWindowTest, FindsTheAxesOfCorpusChartsWithinHalfAPixel) {
  for (const CorpusChart& chart : kCharts) {
    StartOn(chart);
    Find<QAction>("FindAxes1")->trigger();
    ASSERT_EQ(dialogs().Messages().size(), 1u) << chart.file;
    const std::string report = dialogs().Messages().front();
    ASSERT_TRUE(session().Axes.BothFitted()) << chart.file << "\n" << report;
    EXPECT_NE(report.find("X axis: linear"), std::string::npos) << report;
    EXPECT_NE(report.find(chart.logY ? "Y axis: logarithmic" : "Y axis: linear"), std::string::npos)
        << report;
    const AxisFit& x = *session().Axes.Fit(Axis::X);
    const AxisFit& y = *session().Axes.Fit(Axis::Y);
    for (int i = 0; i < 2; ++i) {
      const double xPerPixel =
          (chart.xData[1] - chart.xData[0]) / (chart.xPixel[1] - chart.xPixel[0]);
      EXPECT_NEAR(x.ValueAt(chart.xPixel[i], 200), chart.xData[i], 0.5 * std::abs(xPerPixel))
          << chart.file;
      const double height = chart.height - chart.yPixel[i];
      const double t = y.ValueAt(300, height);
      if (chart.logY) {
        const double perPixel = (std::log10(chart.yData[1]) - std::log10(chart.yData[0])) /
                                (chart.yPixel[0] - chart.yPixel[1]);
        EXPECT_NEAR(std::log10(t), std::log10(chart.yData[i]), 0.5 * perPixel) << chart.file;
      } else {
        const double perPixel =
            (chart.yData[1] - chart.yData[0]) / (chart.yPixel[0] - chart.yPixel[1]);
        EXPECT_NEAR(t, chart.yData[i], 0.5 * perPixel) << chart.file;
      }
    }
    // Kept beside the table as found axes.
    const std::string file = ReadText("chart.axes");
    EXPECT_NE(file.find("found x"), std::string::npos);
    EXPECT_NE(file.find("found y"), std::string::npos);
  }
}

TEST_F(FindAxesWindowTest, TheLabelsReadAreBoxedWhileTheAxesWindowIsOpen) {
  StartOn(kCharts[0]);
  Find<QAction>("FindAxes1")->trigger();
  ASSERT_TRUE(session().Axes.BothFitted());
  EXPECT_TRUE(Find<TImage>("Image1")->Overlay().boxes.empty());
  Find<QAction>("Axes1")->trigger();
  AxesWindow& axes = *Find<AxesWindow>("AxesWindow1");
  const PictureOverlay& shown = Find<TImage>("Image1")->Overlay();
  ASSERT_FALSE(shown.boxes.empty());
  // A box round each label, with the value read above it; the used ones in
  // the grid's blue, one per point the Axes window lists.
  std::vector<std::string> values;
  for (const Axis axis : {Axis::X, Axis::Y}) {
    for (const AxisPoint& point : session().Axes.Points(axis)) {
      values.push_back(ShortestText(point.value));
    }
  }
  std::vector<std::string> boxed;
  for (const OverlayBox& box : shown.boxes) {
    if (box.color.blue() == 255) {
      boxed.push_back(box.label.toStdString());
      const QPointF centre = box.box.center();
      EXPECT_GE(centre.x(), 0);
      EXPECT_LE(centre.y(), kCharts[0].height);
    }
  }
  std::sort(values.begin(), values.end());
  std::sort(boxed.begin(), boxed.end());
  EXPECT_EQ(boxed, values);
  EXPECT_EQ(std::size_t(axes.Points->rowCount()), values.size());
  axes.hide();
  EXPECT_TRUE(Find<TImage>("Image1")->Overlay().boxes.empty());
}

TEST_F(FindAxesWindowTest, AnAxisNotFoundKeepsItsPoints) {
  WritePicture(300, 200, "blank.bmp");
  WriteText("blank.axes", "scale x linear\nscale y linear\nx 10 5 0\nx 210 5 2\n");
  PictureSource source;
  source.fileName = "blank.bmp";
  source.named = true;
  Start(source);
  dialogs().Clear();
  Find<QAction>("FindAxes1")->trigger();
  ASSERT_EQ(dialogs().Messages().size(), 1u);
  EXPECT_NE(dialogs().Messages().front().find("X axis not found"), std::string::npos);
  EXPECT_NE(dialogs().Messages().front().find("Y axis not found"), std::string::npos);
  EXPECT_EQ(session().Axes.Points(Axis::X).size(), 2u);
  EXPECT_EQ(ReadText("blank.axes"), "scale x linear\nscale y linear\nx 10 5 0\nx 210 5 2\n");
}

TEST_F(FindAxesWindowTest, UsesTheAxesOfAnotherPicture) {
  WritePicture(300, 200, "second.bmp");
  const std::string other =
      "scale x linear\nscale y log\nx 0 5 0\nx 200 5 100\ny 3 10 1\ny 3 90 1000\n";
  WriteText("first.axes", other);
  PictureSource source;
  source.fileName = "second.bmp";
  source.named = true;
  Start(source);
  auto seen = std::make_shared<testing::FileDialogSeen>();
  testing::AnswerFileDialog(&form(), std::string("first.axes"), seen);
  Find<QAction>("AxesFrom1")->trigger();
  EXPECT_TRUE(seen->opened);
  EXPECT_TRUE(seen->qtsOwn);
  ASSERT_TRUE(session().Axes.BothFitted());
  EXPECT_EQ(session().Axes.Scale(Axis::Y), AxisScale::Logarithmic);
  EXPECT_EQ(ReadText("second.axes"), other);

  // A damaged file is refused whole: the axes stay.
  WriteText("broken.axes", "scale x cubic\n");
  dialogs().Clear();
  testing::AnswerFileDialog(&form(), std::string("broken.axes"), seen);
  Find<QAction>("AxesFrom1")->trigger();
  EXPECT_EQ(dialogs().Errors().size(), 1u);
  EXPECT_EQ(ReadText("second.axes"), other);
  EXPECT_TRUE(session().Axes.BothFitted());
}

// The README's picture of the labels read (run by hand):
//   VANTREL_SCREENSHOTS=/tmp/shots find_axes_window_test --gtest_also_run_disabled_tests
//   --gtest_filter='*Screenshot'
TEST_F(FindAxesWindowTest, DISABLED_Screenshot) {
  const char* target = std::getenv("VANTREL_SCREENSHOTS");
  if (target == nullptr) {
    GTEST_SKIP() << "VANTREL_SCREENSHOTS names the folder";
  }
  fs::copy_file(fs::path(VANTREL_CORPUS) / kCharts[1].file, dir() / "chart.png");
  PictureSource source;
  source.fileName = "chart.png";
  source.named = true;
  StartShown(source);
  form().resize(780, 720);
  Find<QAction>("FindAxes1")->trigger();
  Find<QAction>("Axes1")->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(form().grab().toImage().save(QString::fromUtf8(target) + "/find-axes.png"));
}

}  // namespace
}  // namespace vantrel
