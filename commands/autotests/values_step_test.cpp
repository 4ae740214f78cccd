// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/values_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/grid_cells.h"
#include "platform/core/progress.h"
#include "support/expect_error.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

// X is 0 at x 0 and 10 at x 100 (0.1 a pixel, so columns x 0, 10, 20, 30
// give X 0, 1, 2, 3); Y is 0 at height 10 and 100 at height 110 (1 a pixel),
// or on a logarithmic Y 1 at height 10 and 100 at height 110.
Calibration StraightAxes(AxisScale yScale = AxisScale::Linear) {
  Calibration axes;
  axes.SetScale(Axis::Y, yScale);
  axes.AddPoint(Axis::X, {0, 5, 0});
  axes.AddPoint(Axis::X, {100, 5, 10});
  axes.AddPoint(Axis::Y, {3, 10, yScale == AxisScale::Linear ? 0.0 : 1.0});
  axes.AddPoint(Axis::Y, {3, 110, 100});
  return axes;
}

// a: Y 0, 10, 20, 30 at X 0 to 3; b: Y 50 and 70 at X 1 and 2; c: the ends
// of a alone, a gap between; d: no point.
GridCells StraightTable() {
  GridCells cells(5, 5);
  cells.SetRowCells(0, {"", "0", "10", "20", "30"});
  cells.SetRowCells(1, {"a", "10", "20", "30", "40"});
  cells.SetRowCells(2, {"b", "", "60", "80", ""});
  cells.SetRowCells(3, {"c", "10", "", "", "40"});
  cells.SetRowCells(4, {"d"});
  return cells;
}

TEST(StepValues, AStraightLineAtAHalfStep) {
  EXPECT_EQ(BuildStepValuesText(StraightTable(), StraightAxes(), {0, 0.5, 3}),
            "x,a,b,c,d\r\n"
            "0,0,,0,\r\n"
            "0.5,5,,5,\r\n"
            "1,10,50,10,\r\n"
            "1.5,15,60,15,\r\n"
            "2,20,70,20,\r\n"
            "2.5,25,,25,\r\n"
            "3,30,,30,\r\n");
}

TEST(StepValues, RowsOutsideEveryLineAreEmptyAndTheClipboardFormUsesTabs) {
  EXPECT_EQ(BuildStepValuesText(StraightTable(), StraightAxes(), {-1, 2, 4.5}, '\t'),
            "x\ta\tb\tc\td\r\n"
            "-1\t\t\t\t\r\n"
            "1\t10\t50\t10\t\r\n"
            "3\t30\t\t30\t\r\n");
}

TEST(StepValues, ALineNamedHeadsItsColumnInItsLabelsPlace) {
  SetLabels names;
  names.SetName(2, "fit \"b\"");
  names.SetColor(3, 0xFF0000);
  EXPECT_EQ(BuildStepValuesText(StraightTable(), StraightAxes(), {1, 1, 1}, ',', &names),
            "x,a,\"fit \"\"b\"\"\",c,d\r\n"
            "1,10,50,10,\r\n");
}

TEST(StepValues, ALogarithmicAxisIsInterpolatedInLogSpace) {
  // One line from Y 1 at X 0 to Y 100 at X 1: a straight line in log10(Y).
  GridCells cells(3, 2);
  cells.SetRowCells(0, {"", "0", "10"});
  cells.SetRowCells(1, {"1", "10", "110"});
  EXPECT_EQ(BuildStepValuesText(cells, StraightAxes(AxisScale::Logarithmic), {0, 0.25, 1}),
            "x,1\r\n0,1\r\n0.25," + ShortestText(std::sqrt(10.0)) + "\r\n0.5,10\r\n0.75," +
                ShortestText(std::pow(10.0, 1.5)) + "\r\n1,100\r\n");
  // A logarithmic X: halfway in log10(X) between X 1 and X 10 is X 3.16...
  Calibration logX;
  logX.SetScale(Axis::X, AxisScale::Logarithmic);
  logX.AddPoint(Axis::X, {0, 5, 1});
  logX.AddPoint(Axis::X, {10, 5, 10});
  logX.AddPoint(Axis::Y, {3, 10, 0});
  logX.AddPoint(Axis::Y, {3, 110, 100});
  const std::string text = BuildStepValuesText(cells, logX, {1, 1, 10});
  // Y 0 at X 1, 100 at X 10: Y at X 2 is 100 * log10(2).
  const std::size_t two = text.find("\r\n2,");
  ASSERT_NE(two, std::string::npos) << text;
  EXPECT_NEAR(std::stod(text.substr(two + 4)), 100 * std::log10(2.0), 1e-9);
}

TEST(StepValues, APlaneXAxisTakesEachPointsOwnX) {
  // X = x / 10 + (height - 10) / 100: the point at x 10, height 110 lies at
  // X 2, not at the 1 its column alone would give.
  Calibration axes;
  axes.AddPoint(Axis::X, {0, 10, 0});
  axes.AddPoint(Axis::X, {100, 10, 10});
  axes.AddPoint(Axis::X, {0, 110, 1});
  axes.AddPoint(Axis::Y, {3, 10, 0});
  axes.AddPoint(Axis::Y, {3, 110, 100});
  GridCells cells(3, 2);
  cells.SetRowCells(0, {"", "0", "10"});
  cells.SetRowCells(1, {"1", "10", "110"});
  const std::string text = BuildStepValuesText(cells, axes, {0.5, 1, 1.5});
  const std::size_t half = text.find("\r\n0.5,");
  const std::size_t oneAndHalf = text.find("\r\n1.5,");
  ASSERT_EQ(text.substr(0, 3), "x,1");
  ASSERT_NE(half, std::string::npos) << text;
  ASSERT_NE(oneAndHalf, std::string::npos) << text;
  EXPECT_NEAR(std::stod(text.substr(half + 6)), 25, 1e-9);
  EXPECT_NEAR(std::stod(text.substr(oneAndHalf + 6)), 75, 1e-9);
}

TEST(StepValues, TheDefaultsSpanTheTracedPointsAtARoundStep) {
  const StepRange range = DefaultStepRange(StraightTable(), StraightAxes());
  // X 0 to 3 over about 100 rows: 0.03 a row, nearest round step 0.02.
  EXPECT_EQ(range.start, 0);
  EXPECT_EQ(range.step, 0.02);
  EXPECT_EQ(range.end, 3);
  GridCells wide(3, 2);
  wide.SetRowCells(0, {"", "0", "10"});
  wide.SetRowCells(1, {"1", "10", "20"});
  wide.SetRowCells(2, {"2", "", ""});
  Calibration axes;
  axes.AddPoint(Axis::X, {0, 5, 1.3});
  axes.AddPoint(Axis::X, {10, 5, 97.4});
  axes.AddPoint(Axis::Y, {3, 10, 0});
  axes.AddPoint(Axis::Y, {3, 110, 100});
  const StepRange span = DefaultStepRange(wide, axes);
  EXPECT_EQ(span.start, 2);
  EXPECT_EQ(span.step, 1);
  EXPECT_EQ(span.end, 97);
}

TEST(StepValues, NothingIsWrittenWhenTheTableOrTheRangeIsBad) {
  testing::TempDir dir;
  const std::string name = (dir / "image-values-step.csv").string();
  GridCells cells = StraightTable();
  cells.SetCell(2, 1, "2O");
  EXPECT_EQ(testing::ErrorMessage<EConvertError>([&] {
              SaveStepValues(cells, StraightAxes(), {0, 1, 3}, name);
            }),
            EConvertError("2O").what());
  EXPECT_FALSE(FileExists(name));
  EXPECT_THROW(SaveStepValues(StraightTable(), StraightAxes(), {0, 1e-9, 3}, name), EStepError);
  EXPECT_FALSE(FileExists(name));
  {
    // The user's Cancel at the first row.
    struct StopAtOnce : ProgressSink {
      bool Report(Work, std::uint64_t, std::uint64_t, bool canStop) override { return canStop; }
    } stop;
    ProgressScope scope(&stop);
    EXPECT_THROW(SaveStepValues(StraightTable(), StraightAxes(), {0, 1, 3}, name), EAbort);
  }
  EXPECT_FALSE(FileExists(name));
  SaveStepValues(StraightTable(), StraightAxes(), {0, 1, 3}, name);
  EXPECT_EQ(testing::ReadFile(name),
            BuildStepValuesText(StraightTable(), StraightAxes(), {0, 1, 3}));
}

TEST(StepValues, FileNameFollowsTheTable) {
  EXPECT_EQ(StepValuesFileName("image.csv"), "image-values-step.csv");
  EXPECT_EQ(StepValuesFileName("paper-p3.csv"), "paper-p3-values-step.csv");
}

}  // namespace
}  // namespace vantrel
