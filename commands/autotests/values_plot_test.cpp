// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/values_plot.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "commands/values_export.h"
#include "model/round_values.h"
#include "platform/core/grid_cells.h"
#include "platform/core/point_sets.h"

namespace vantrel {
namespace {

// A short export's text cut into its rows and fields.
std::vector<std::vector<std::string>> Cut(const std::string& text) {
  // Every row, the last one too, has to end with \r\n, as the export writes it. Quotes are not
  // handled, so no label in the table may hold a comma. Empty fields are kept, so a field's index
  // is its table column.
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    std::vector<std::string>& fields = rows.emplace_back();
    std::size_t field = start;
    while (true) {
      const std::size_t comma = text.find(',', field);
      // The next comma may belong to a later row, or be missing on the last one; in both cases the
      // text up to the line end is this row's last field. In "4,,,,,7," that field starts at the
      // line end and comes out empty, which keeps the row at seven fields.
      if (comma == std::string::npos || comma > end) {
        fields.push_back(text.substr(field, end - field));
        break;
      }
      fields.push_back(text.substr(field, comma - field));
      field = comma + 1;
    }
    start = end + 2;
  }
  return rows;
}

double Number(const std::string& text) {
  // from_chars ignores the locale, and the export's digits read back as the same double, so the
  // tests can compare with EXPECT_EQ instead of a tolerance.
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Lines with gaps, a line without points, values that are not round; the
// axes aligned (the short export's X of a column holds for every height) on
// linear and logarithmic scales.
GridCells Table() {
  GridCells cells(7, 5);
  cells.SetRowCells(0, {"", "0", "10", "20", "30", "40", "50"});
  cells.SetRowCells(1, {"1", "13", "27", "", "61", "77", "80"});
  // Heights 5 and 9 at x 10 and 20 form one joined stretch; 33 at x 50 starts anew after two empty
  // cells.
  cells.SetRowCells(2, {"run 2", "", "5", "9", "", "", "33"});
  // Only the label is set. The line must still appear in the plot, because the line count is
  // compared with the export's row count.
  cells.SetRowCells(3, {"3"});
  cells.SetRowCells(4, {"4", "", "", "", "", "100", ""});
  return cells;
}

Calibration Axes(AxisScale xScale, AxisScale yScale) {
  Calibration axes;
  axes.SetScale(Axis::X, xScale);
  axes.SetScale(Axis::Y, yScale);
  // Both X points share a height and both Y points share an x, which keeps the fits aligned. All
  // four values are above zero, as a logarithmic scale needs.
  axes.AddPoint(Axis::X, {3, 1, 0.7});
  axes.AddPoint(Axis::X, {47, 1, 123.4});
  axes.AddPoint(Axis::Y, {0, 2, 0.03});
  axes.AddPoint(Axis::Y, {0, 95, 42.5});
  return axes;
}

// The parameter is the X scale, then the Y scale.
class PlotSeriesTest : public ::testing::TestWithParam<std::pair<AxisScale, AxisScale>> {};

TEST_P(PlotSeriesTest, EveryLineIsTheShortExportsRowAtItsColumnsX) {
  const auto [xScale, yScale] = GetParam();
  const GridCells cells = Table();
  const Calibration axes = Axes(xScale, yScale);
  const PlotData plot = BuildPlotData(cells, axes);
  const auto rows = Cut(BuildValuesText(cells, axes, {ValuesForm::Short, ',', 100}));
  // The export's first row is the header with each column's X, not a line.
  ASSERT_EQ(plot.lines.size(), rows.size() - 1);
  const std::vector<std::string>& header = rows[0];
  for (std::size_t line = 0; line < plot.lines.size(); ++line) {
    const std::vector<std::string>& row = rows[line + 1];
    EXPECT_EQ(plot.lines[line].label, row[0]);
    std::vector<ChartPoint> expected;
    // A point is joined only if the cell just before it gave a point too. Row 1, with its gap at x
    // 20, gives false, true, false, true, true.
    bool joined = false;
    for (std::size_t c = 1; c < row.size(); ++c) {
      if (row[c].empty()) {
        joined = false;
        continue;
      }
      expected.push_back({Number(header[c]), Number(row[c]), joined});
      joined = true;
    }
    const std::vector<ChartPoint>& points = plot.lines[line].points;
    ASSERT_EQ(points.size(), expected.size()) << "line " << row[0];
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(points[i].x, expected[i].x) << "line " << row[0] << " point " << i;
      EXPECT_EQ(points[i].y, expected[i].y) << "line " << row[0] << " point " << i;
      EXPECT_EQ(points[i].joined, expected[i].joined) << "line " << row[0] << " point " << i;
    }
  }
}

// One axis at a time is logarithmic, so a scale applied to the wrong axis would change the values.
INSTANTIATE_TEST_SUITE_P(Scales, PlotSeriesTest,
                         ::testing::Values(std::pair{AxisScale::Linear, AxisScale::Linear},
                                           std::pair{AxisScale::Logarithmic, AxisScale::Linear},
                                           std::pair{AxisScale::Linear, AxisScale::Logarithmic}));

// The comparisons are strict: a point lying exactly on an end of an axis fails.
void ExpectWithinTheAxes(const PlotData& plot, const std::vector<ChartPoint>& points) {
  for (const ChartPoint& p : points) {
    EXPECT_GT(p.x, plot.x.low);
    EXPECT_LT(p.x, plot.x.high);
    EXPECT_GT(p.y, plot.y.low);
    EXPECT_LT(p.y, plot.y.high);
  }
}

TEST(PlotData, AxesHoldEveryPointAndRoundTicksOnTheirScale) {
  for (const AxisScale scale : {AxisScale::Linear, AxisScale::Logarithmic}) {
    const PlotData plot = BuildPlotData(Table(), Axes(scale, scale));
    EXPECT_EQ(plot.x.scale, scale);
    EXPECT_EQ(plot.y.scale, scale);
    for (const PlotAxis* axis : {&plot.x, &plot.y}) {
      // Without this, two empty lists would compare equal below.
      ASSERT_FALSE(axis->ticks.empty());
      EXPECT_EQ(axis->ticks, RoundValues(axis->low, axis->high, scale));
    }
    for (const ChartLine& line : plot.lines) {
      ExpectWithinTheAxes(plot, line.points);
    }
  }
}

TEST(PlotData, CellsThatAreNoNumbersAreLeftOutAndBreakTheLine) {
  GridCells cells = Table();
  // This replaces the 27 at x 10. The export raises EConvertError for such a cell, while the plot
  // goes on without it.
  cells.SetCell(2, 1, "abc");
  const PlotData plot = BuildPlotData(cells, Axes(AxisScale::Linear, AxisScale::Linear));
  const std::vector<ChartPoint>& points = plot.lines[0].points;
  // Four of the line's five points remain, at x 0, 30, 40 and 50.
  ASSERT_EQ(points.size(), 4u);
  EXPECT_FALSE(points[1].joined);  // x 30 after the cell left out and the empty one
  EXPECT_TRUE(points[2].joined);
}

TEST(PlotData, LinesTakeTheirNamesAndColours) {
  SetLabels labels;
  // Labels are keyed by the table row, counted from 1, so row 1 is plot.lines[0].
  labels.SetName(1, "model 1");
  labels.SetColor(1, 0x1F77B4);
  const PlotData plot =
      BuildPlotData(Table(), Axes(AxisScale::Linear, AxisScale::Linear), nullptr, &labels);
  ASSERT_GE(plot.lines.size(), 2u);
  EXPECT_EQ(plot.lines[0].Title(), "model 1");
  EXPECT_EQ(plot.lines[0].color, std::optional<std::uint32_t>(0x1F77B4));
  // Without a name or colour: the label, and the plot's own colour.
  EXPECT_EQ(plot.lines[1].Title(), plot.lines[1].label);
  EXPECT_FALSE(plot.lines[1].color);
}

TEST(PlotData, AnAxisWithoutAFitIsRefused) {
  Calibration axes = Axes(AxisScale::Linear, AxisScale::Linear);
  // One X point is left, too few for a fit.
  axes.RemovePoint(Axis::X, 0);
  EXPECT_THROW(BuildPlotData(Table(), axes), EAxesError);
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// The points layer's sets come into the plot, and its axes hold them too.
TEST(PlotData, ThePointsSetsAreDrawnWithinTheAxes) {
  // Positions are in hundredths of a pixel: this one is x 200, height 150, while the lines end at
  // x 50 and height 100.
  PointSets points;
  points.Add({3, 20000, 15000});  // far right of and above every line
  // At x -5 and height 0.5 this lies left of and below every line, so the two points together push
  // out both ends of both axes.
  points.Add({1, -500, 50});
  const PlotData plot = BuildPlotData(Table(), Axes(AxisScale::Linear, AxisScale::Linear), &points);
  ASSERT_EQ(plot.sets.size(), 2u);
  // Sets come out by ascending number, not in the order added, and the unused set 2 gets no entry.
  EXPECT_EQ(plot.sets[0].set, 1);
  EXPECT_EQ(plot.sets[1].set, 3);
  for (const ChartSet& set : plot.sets) {
    ExpectWithinTheAxes(plot, set.points);
  }
  // PointCount covers the sets as well as the lines.
  EXPECT_EQ(plot.PointCount(),
            BuildPlotData(Table(), Axes(AxisScale::Linear, AxisScale::Linear)).PointCount() + 2);
}

}  // namespace
}  // namespace vantrel
