// SPDX-License-Identifier: GPL-3.0-or-later
// A date X axis through every place its values are written or shown: the
// values exports (short, long, at a regular step), the plot's ticks and the
// fitted grid's lines, each in ISO 8601 to the precision the axis needs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/values_export.h"
#include "commands/values_plot.h"
#include "commands/values_step.h"
#include "model/axis_dates.h"
#include "model/round_values.h"
#include "platform/core/grid_cells.h"
#include "support/expect_error.h"
#include "view/axes_grid.h"

namespace vantrel {
namespace {

// X: 2024-01-01 at x 0 and 2024-01-11 at x 100, a day every 10 pixels; Y:
// 0 at height 10 and 100 at height 110.
Calibration DayAxes(double lastDay = 11) {
  Calibration axes;
  axes.SetKind(Axis::X, AxisKind::Date);
  axes.AddPoint(Axis::X, {0, 5, DateSeconds(2024, 1, 1)});
  axes.AddPoint(Axis::X, {100, 5, DateSeconds(2024, 1, int(lastDay))});
  axes.AddPoint(Axis::Y, {3, 10, 0});
  axes.AddPoint(Axis::Y, {3, 110, 100});
  return axes;
}

GridCells Table() {
  GridCells cells(4, 2);
  cells.SetRowCells(0, {"", "0", "10", "20"});
  cells.SetRowCells(1, {"a", "10", "35", ""});
  return cells;
}

TEST(DateAxis, ExportsWriteIsoDatesToThePrecisionOfAPixel) {
  ValuesOptions options;
  options.pictureHeight = 120;
  // A tenth of a day a pixel: to the minute.
  EXPECT_EQ(BuildValuesText(Table(), DayAxes(), options),
            ",2024-01-01T00:00,2024-01-02T00:00,2024-01-03T00:00\r\n"
            "a,0,25,\r\n");
  options.form = ValuesForm::Long;
  EXPECT_EQ(BuildValuesText(Table(), DayAxes(), options),
            "line,x,y\r\n"
            "a,2024-01-01T00:00,0\r\n"
            "a,2024-01-02T00:00,25\r\n");
  // Ten days a pixel: to the day.
  Calibration wide = DayAxes();
  wide.RemovePoint(Axis::X, 1);
  wide.AddPoint(Axis::X, {1, 5, DateSeconds(2024, 1, 11)});
  EXPECT_EQ(BuildValuesText(Table(), wide, options),
            "line,x,y\r\n"
            "a,2024-01-01,0\r\n"
            "a,2024-04-10,25\r\n");
}

TEST(DateAxis, TheRegularStepTakesDatesAndDays) {
  const StepRange range = ReadStepRange("2024-01-01", "0.5", "2024-01-02", AxisKind::Date);
  EXPECT_EQ(range.start, DateSeconds(2024, 1, 1));
  EXPECT_EQ(range.step, 43200);
  EXPECT_EQ(BuildStepValuesText(Table(), DayAxes(), range),
            "x,a\r\n"
            "2024-01-01T00:00,0\r\n"
            "2024-01-01T12:00,12.5\r\n"
            "2024-01-02T00:00,25\r\n");
  EXPECT_EQ(StepRangeText(range, 0, AxisKind::Date), "2024-01-01T00:00");
  EXPECT_EQ(StepRangeText(range, 1, AxisKind::Date), "0.5");
  // The defaults offered read back as the range they came from.
  const StepRange days = DefaultStepRange(Table(), DayAxes());
  const StepRange back =
      ReadStepRange(StepRangeText(days, 0, AxisKind::Date), StepRangeText(days, 1, AxisKind::Date),
                    StepRangeText(days, 2, AxisKind::Date), AxisKind::Date);
  EXPECT_EQ(back.start, days.start);
  EXPECT_NEAR(back.step, days.step, 1e-6);
  EXPECT_EQ(back.end, days.end);
  EXPECT_TRUE(testing::Thrown<EStepError>(
      [] { ReadStepRange("2024-13-01", "1", "2025-01-01", AxisKind::Date); }));
}

TEST(DateAxis, ThePlotAndTheGridShowRoundDates) {
  const PlotData plot = BuildPlotData(Table(), DayAxes());
  EXPECT_EQ(plot.x.kind, AxisKind::Date);
  ASSERT_FALSE(plot.x.tickTexts.empty());
  for (const std::string& text : plot.x.tickTexts) {
    EXPECT_TRUE(ParseDateValue(text).has_value()) << text;
  }
  EXPECT_EQ(plot.y.tickTexts.front(), ShortestText(plot.y.ticks.front()));
  std::vector<std::string> labels;
  for (const GridLine& line : AxesGridLines(DayAxes(), 101, 120)) {
    if (line.axis == Axis::X) {
      labels.push_back(line.label);
    }
  }
  // Eleven days across: every other day, at most ten lines.
  EXPECT_EQ(labels, (std::vector<std::string>{"2024-01-02", "2024-01-04", "2024-01-06",
                                              "2024-01-08", "2024-01-10"}));
}

TEST(RoundDateValues, TakesTheCalendarsRoundSteps) {
  const auto texts = [](double low, double high) {
    std::vector<std::string> out;
    const std::vector<double> values = RoundDateValues(low, high);
    for (const double v : values) {
      out.push_back(DateText(v, DatePrecision::Minute));
    }
    return out;
  };
  // 53 months: every six months.
  EXPECT_EQ(texts(DateSeconds(2020, 2, 10), DateSeconds(2024, 7, 1)),
            (std::vector<std::string>{"2020-07-01T00:00", "2021-01-01T00:00", "2021-07-01T00:00",
                                      "2022-01-01T00:00", "2022-07-01T00:00", "2023-01-01T00:00",
                                      "2023-07-01T00:00", "2024-01-01T00:00", "2024-07-01T00:00"}));
  EXPECT_EQ(texts(DateSeconds(1950, 1, 1), DateSeconds(2020, 1, 1)).front(), "1950-01-01T00:00");
  EXPECT_EQ(texts(DateSeconds(1950, 1, 1), DateSeconds(2020, 1, 1)).size(), 8u);
  EXPECT_EQ(texts(DateSeconds(2024, 1, 15), DateSeconds(2024, 6, 20)),
            (std::vector<std::string>{"2024-02-01T00:00", "2024-03-01T00:00", "2024-04-01T00:00",
                                      "2024-05-01T00:00", "2024-06-01T00:00"}));
  EXPECT_EQ(texts(DateSeconds(2024, 3, 15, 9, 50), DateSeconds(2024, 3, 15, 12, 10)),
            (std::vector<std::string>{"2024-03-15T10:00", "2024-03-15T10:15", "2024-03-15T10:30",
                                      "2024-03-15T10:45", "2024-03-15T11:00", "2024-03-15T11:15",
                                      "2024-03-15T11:30", "2024-03-15T11:45", "2024-03-15T12:00"}));
  EXPECT_TRUE(RoundDateValues(5, 5).empty());
}

}  // namespace
}  // namespace vantrel
