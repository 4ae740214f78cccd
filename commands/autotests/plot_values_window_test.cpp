// SPDX-License-Identifier: GPL-3.0-or-later
// "Plot values..." and the values at a regular X step through the real window;
// and the screenshots of the grid and the plot in docs/.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/values_plot.h"
#include "commands/values_step.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "support/form_fixture.h"
#include "ui/Unit1.h"
#include "ui/plot_window.h"
#include "ui/texts.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// A 200 by 100 picture; X 0 at x 0 and 20 at x 200 (a column is X 1), Y 0 at
// height 1 and 100 at height 101.
const char kAxes[] =
    "scale x linear\n"
    "scale y linear\n"
    "x 0 50 0\n"
    "x 200 50 20\n"
    "y 7 1 0\n"
    "y 7 101 100\n";
// Columns lie at x 0, 10, 20 and 30, which is X 0 to 3 under kAxes, and a height h reads as Y h -
// 1. So line "1" gives Y 10, 20, 30, 40, and "run 2" gives 50 at X 1 and 70 at X 3, with empty
// cells at X 0 and 2.
const char kTable[] = ",0,10,20,30,\r\n1,11,21,31,41,\r\nrun 2,,51,,71,\r\n";

class PlotValuesTest : public testing::FormTest {
 protected:
  // The picture, its table and its axes must lie in the folder before StartShown, since the window
  // starts with them; each test varies only the axes text.
  void StartWith(const std::string& axes) {
    WritePicture(200, 100);
    WriteText("image.csv", kTable);
    WriteText("image.axes", axes);
    StartShown();
  }
  // Only for use once PlotValues1 has opened the window; where it may be absent, the tests ask
  // findChild instead.
  PlotWindow& Plot() { return *Find<PlotWindow>("PlotWindow1"); }
};

TEST_F(PlotValuesTest, DrawsEveryLineAndFollowsTheTableAndTheAxes) {
  StartWith(kAxes);
  Find<QAction>("PlotValues1")->trigger();
  ASSERT_NE(form().findChild<PlotWindow*>("PlotWindow1"), nullptr);
  EXPECT_TRUE(Plot().isVisible());
  ASSERT_EQ(Plot().Plot().lines.size(), 2u);
  EXPECT_EQ(Plot().Plot().lines[1].label, "run 2");
  EXPECT_EQ(Plot().Plot().lines[0].points.size(), 4u);
  // Empty cells give no point, so the second point of "run 2" is the one at X 3: height 71, Y 70.
  // It is not joined to the point at X 1 because the cell at X 2 between them is empty.
  EXPECT_EQ(Plot().Plot().lines[1].points[1].x, 3);
  EXPECT_EQ(Plot().Plot().lines[1].points[1].y, 70);
  EXPECT_FALSE(Plot().Plot().lines[1].points[1].joined);

  // A click into line 2 at x 20 (height 100 - 40 = 60) reaches the plot.
  TypeCurrentLine("2");
  ClickPicture(20, 40);
  QApplication::processEvents();
  // The click fills the gap at X 2 with height 60, Y 59. The point at X 3 moves to index 2 and is
  // now joined to its neighbour.
  ASSERT_EQ(Plot().Plot().lines[1].points.size(), 3u);
  EXPECT_EQ(Plot().Plot().lines[1].points[1].y, 59);
  EXPECT_TRUE(Plot().Plot().lines[1].points[2].joined);

  // Y 100 taken back and given to height 51 instead: Y doubles.
  DeleteAxisPoint(Axis::Y, 1);
  // Row 49 of the 100 rows is height 51. With Y 0 at height 1 and Y 100 at height 51, one height
  // is worth Y 2, so the first cell, height 11, reads (11 - 1) * 2 = 20.
  OpenPictureMenuAt(5, 49);
  dialogs().QueueInput("100");
  Find<QAction>("YAxisValue1")->trigger();
  EXPECT_EQ(Plot().Plot().lines[0].points[0].y, 20);
}

TEST_F(PlotValuesTest, SavesAsPngOrSvgAndSaysWhyItCannot) {
  StartWith(kAxes);
  Find<QAction>("PlotValues1")->trigger();
  dialogs().Clear();
  dialogs().QueueInput("plot.png");
  Plot().SaveButton->click();
  QImage png;
  // Naming the format makes the load fail unless the content really is PNG, whatever the file's
  // ending.
  ASSERT_TRUE(png.load(QString::fromStdString((dir() / "plot.png").string()), "PNG"));
  EXPECT_EQ(png.size(), Plot().Canvas->size());
  EXPECT_EQ(dialogs().Messages(),
            std::vector<std::string>{ValuesWrittenMessage("plot.png", Language::English)});

  // The upper-case ending must choose SVG just as a lower-case one would.
  dialogs().QueueInput("plot.SVG");
  Plot().SaveButton->click();
  const std::string svg = ReadText("plot.SVG");
  // A search backwards from position 0 can match only there, so this checks how the text begins.
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("run 2"), std::string::npos);  // the labels are text

  dialogs().Clear();
  dialogs().QueueInput("no-such-folder/plot.png");
  Plot().SaveButton->click();
  EXPECT_EQ(dialogs().Errors(), std::vector<std::string>{
                                    ErrorBoxText(EFCreateError("no-such-folder/plot.png").what())});
}

TEST_F(PlotValuesTest, WithoutAFitTheErrorBoxSaysWhyAndNoWindowOpens) {
  // Two X points and no Y point: the X axis can be fitted, so the fault reported is the one for Y.
  StartWith("x 0 50 0\nx 200 50 20\n");
  Find<QAction>("PlotValues1")->trigger();
  EXPECT_EQ(form().findChild<PlotWindow*>("PlotWindow1"), nullptr);
  AxesFault fault;
  fault.problem = AxesProblem::TooFewPoints;
  fault.axis = Axis::Y;
  EXPECT_EQ(dialogs().Errors(), std::vector<std::string>{ErrorBoxText(AxesFaultMessage(fault))});
}

TEST_F(PlotValuesTest, ExportsAtARegularStepThroughTheMenu) {
  StartWith(kAxes);
  // Choices count from 0, so 4 is the fifth and last option. The three inputs that follow are the
  // first X, the step and the last X.
  dialogs().QueueChoice(4);
  for (const char* answer : {"0", "0.5", "3"}) {
    dialogs().QueueInput(answer);
  }
  Find<QAction>("ExportValues1")->trigger();
  // Values between points are interpolated: at X 0.5, line "1" lies halfway between 10 and 20.
  // "run 2" is empty before its first point at X 1, but its gap at X 2 is bridged: halfway from 50
  // to 70 is 60.
  EXPECT_EQ(ReadText("image-values-step.csv"),
            "x,1,run 2\r\n0,10,\r\n0.5,15,\r\n1,20,50\r\n1.5,25,55\r\n2,30,60\r\n2.5,35,65\r\n"
            "3,40,70\r\n");
  EXPECT_EQ(dialogs().Messages(), std::vector<std::string>{ValuesWrittenMessage(
                                      "image-values-step.csv", Language::English)});
  EXPECT_EQ(dialogs().LastChoice().options.size(), 5u);
  EXPECT_EQ(dialogs().LastChoice().options[4], "image-values-step.csv (at a regular X step)");
  // Removed so that the checks below for a missing file prove that a refused or cancelled export
  // wrote none.
  fs::remove(dir() / "image-values-step.csv");

  // Refused: the reason in the error box, nothing written.
  struct Refusal {
    std::vector<const char*> answers;
    StepProblem problem;
    const char* text;
  };
  // The last case would need about three million rows, from 0 to 3 in steps of a millionth. Only
  // the case that is not a number expects the typed text in its message.
  const Refusal refusals[] = {{{"0", "a half", "3"}, StepProblem::NotANumber, "a half"},
                              {{"0", "0", "3"}, StepProblem::StepNotAbove0, ""},
                              {{"0", "0.000001", "3"}, StepProblem::TooManyRows, ""}};
  for (const Refusal& r : refusals) {
    dialogs().Clear();
    dialogs().QueueChoice(4);
    for (const char* answer : r.answers) {
      dialogs().QueueInput(answer);
    }
    Find<QAction>("ExportValues1")->trigger();
    EXPECT_EQ(dialogs().Errors(),
              std::vector<std::string>{ErrorBoxText(StepFaultMessage({r.problem, r.text}))});
    EXPECT_FALSE(fs::exists(dir() / "image-values-step.csv"));
  }
  // Cancel at any box: nothing.
  dialogs().Clear();
  dialogs().QueueChoice(4);
  dialogs().QueueInput("0");
  // An empty answer stands for Cancel, here at the second box, after the first was answered.
  dialogs().QueueInput(std::nullopt);
  Find<QAction>("ExportValues1")->trigger();
  EXPECT_EQ(dialogs().Errors(), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(dir() / "image-values-step.csv"));
}

// Writes docs/axes-grid.png (the grid over the sample chart) and
// docs/plot.png (the plot window) into the folder VANTREL_SCREENSHOTS names,
// from the sample chart VANTREL_SAMPLE_CHART names (build/dev/sample/sample.bmp).
TEST_F(PlotValuesTest, DISABLED_Screenshots) {
  const char* target = std::getenv("VANTREL_SCREENSHOTS");
  const char* sample = std::getenv("VANTREL_SAMPLE_CHART");
  // Both variables are needed; without either one the test is skipped before it touches a file.
  if (target == nullptr || sample == nullptr) {
    GTEST_SKIP() << "VANTREL_SCREENSHOTS and VANTREL_SAMPLE_CHART name the folder and chart";
  }
  fs::copy_file(sample, dir() / "image.bmp");
  // The sample's three curves (make_sample_chart.cpp) at every column, as
  // heights; its axes: X 0 at x 0 and 16 at x 640, Y 0 at the X axis (row
  // 440, height 40) and 10 at row 40 (height 440).
  constexpr int kHeight = 480;
  // The curves give picture rows, counted from the top. At x 0 this one is at row 440 - 20 - 360 =
  // 60, which the table stores as height 480 - 60 = 420, or Y 9.5 on the axes below.
  const auto bell = [](double x) {
    return 440 - 20 - 360.0 * std::exp(-x * x / (2 * 150.0 * 150.0));
  };
  const auto rise = [](double x) {
    return 440 - 40 - 300.0 / (1.0 + std::exp(-(x - 380.0) / 55.0));
  };
  const auto wave = [](double x) {
    return 440 - 180 - 110.0 * std::exp(-x / 420.0) * std::cos(x / 52.0);
  };
  std::string table = ",";
  for (int x = 0; x <= 640; x += 10) {
    table += std::to_string(x) + ",";
  }
  table += "\r\n";
  // The unary plus turns each lambda, which captures nothing, into a plain function pointer, so
  // that three different closure types fit one array.
  const std::pair<const char*, double (*)(double)> curves[] = {
      {"bell", +bell}, {"rise", +rise}, {"wave", +wave}};
  for (const auto& [label, curve] : curves) {
    table += std::string(label) + ",";
    // Stops one column short of the header's 640; the extra comma after the loop leaves that last
    // cell empty, so each line has as many fields as the header.
    for (int x = 0; x <= 630; x += 10) {
      table += std::to_string(kHeight - static_cast<int>(std::lround(curve(x)))) + ",";
    }
    table += ",\r\n";
  }
  WriteText("image.csv", table);
  WriteText("image.axes",
            "scale x linear\nscale y linear\nx 0 40 0\nx 640 40 16\ny 4 40 0\ny 4 440 10\n");
  StartShown();
  form().resize(760, 640);
  Find<QAction>("AxesGrid1")->trigger();
  // Lets pending layout and paint events from the resize and the grid run before the window is
  // grabbed.
  QApplication::processEvents();
  ASSERT_TRUE(form().grab().toImage().save(QString::fromUtf8(target) + "/axes-grid.png"));
  Find<QAction>("PlotValues1")->trigger();
  Plot().resize(720, 480);
  // The plot window has only just been opened and resized, so the grab waits until the window
  // system has exposed it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Plot()));
  ASSERT_TRUE(Plot().grab().toImage().save(QString::fromUtf8(target) + "/plot.png"));
}

}  // namespace
}  // namespace vantrel
