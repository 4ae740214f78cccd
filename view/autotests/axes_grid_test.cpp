// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/axes_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// A 640 by 480 picture. Picture coordinates put a pixel's centre at .5: the
// pixel column x lies at x + 0.5, the height h at 480 - h + 0.5.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

Calibration Axes(const std::vector<std::pair<Axis, AxisPoint>>& points,
                 AxisScale yScale = AxisScale::Linear) {
  Calibration calibration;
  calibration.SetScale(Axis::Y, yScale);
  for (const auto& [axis, point] : points) {
    calibration.AddPoint(axis, point);
  }
  return calibration;
}

std::vector<GridLine> LinesOf(const std::vector<GridLine>& lines, Axis axis) {
  std::vector<GridLine> of;
  for (const GridLine& line : lines) {
    if (line.axis == axis) {
      of.push_back(line);
    }
  }
  return of;
}

std::vector<std::string> Labels(const std::vector<GridLine>& lines) {
  std::vector<std::string> labels;
  for (const GridLine& line : lines) {
    labels.push_back(line.label);
  }
  return labels;
}

// X 0 at x 100 and 100 at x 500 (4 pixels per unit); Y 0 at height 40 and 1
// at height 440 (400 pixels per unit).
const std::vector<std::pair<Axis, AxisPoint>> kAligned = {{Axis::X, {100, 40, 0}},
                                                          {Axis::X, {500, 40, 100}},
                                                          {Axis::Y, {20, 40, 0}},
                                                          {Axis::Y, {20, 440, 1}}};

TEST(AxesGridTest, AlignedAxesGiveUprightAndLevelLinesAtTheirPixels) {
  const std::vector<GridLine> lines = AxesGridLines(Axes(kAligned), kWidth, kHeight);
  // The picture spans X -25.125 to 134.875 and Y -0.09875 to 1.10125.
  const std::vector<GridLine> xs = LinesOf(lines, Axis::X);
  EXPECT_EQ(Labels(xs),
            (std::vector<std::string>{"-20", "0", "20", "40", "60", "80", "100", "120"}));
  const GridLine& x20 = xs[2];  // x 100 + 20 * 4 = 180
  EXPECT_DOUBLE_EQ(x20.x1, 180.5);
  EXPECT_DOUBLE_EQ(x20.x2, 180.5);
  EXPECT_DOUBLE_EQ(x20.labelX, 180.5);
  EXPECT_DOUBLE_EQ(x20.labelY, kHeight);  // at the bottom edge
  const std::vector<GridLine> ys = LinesOf(lines, Axis::Y);
  EXPECT_EQ(Labels(ys), (std::vector<std::string>{"0", "0.2", "0.4", "0.6", "0.8", "1"}));
  const GridLine& y04 = ys[2];  // height 40 + 0.4 * 400 = 200, row 280
  EXPECT_DOUBLE_EQ(y04.y1, 280.5);
  EXPECT_DOUBLE_EQ(y04.y2, 280.5);
  EXPECT_DOUBLE_EQ(y04.labelX, 0);  // at the left edge
  EXPECT_DOUBLE_EQ(y04.labelY, 280.5);
  EXPECT_DOUBLE_EQ(std::abs(y04.x2 - y04.x1), kWidth);
}

TEST(AxesGridTest, APlaneAxisGivesSlantedLinesAcrossThePicture) {
  // X = (x - 100) / 4 + (height - 40) / 40: the X line of 20 crosses the
  // bottom edge (height 0.5) where (x - 100) / 4 = 20.9875, x 183.95, and the
  // top edge (height 480.5) where (x - 100) / 4 = 8.9875, x 135.95.
  std::vector<std::pair<Axis, AxisPoint>> points = kAligned;
  points[0] = {Axis::X, {100, 40, 0}};
  points[1] = {Axis::X, {500, 40, 100}};
  points.push_back({Axis::X, {100, 440, 10}});
  const std::vector<GridLine> xs = LinesOf(AxesGridLines(Axes(points), kWidth, kHeight), Axis::X);
  const GridLine* x20 = nullptr;
  for (const GridLine& line : xs) {
    if (line.label == "20") {
      x20 = &line;
    }
  }
  ASSERT_NE(x20, nullptr);
  const bool topFirst = x20->y1 < x20->y2;
  const double topX = topFirst ? x20->x1 : x20->x2;
  const double bottomX = topFirst ? x20->x2 : x20->x1;
  EXPECT_NEAR(topX, 136.45, 1e-9);
  EXPECT_NEAR(bottomX, 184.45, 1e-9);
  EXPECT_NEAR(x20->labelX, 184.45, 1e-9);
  EXPECT_DOUBLE_EQ(x20->labelY, kHeight);
  // The Y axis stays aligned: level lines.
  for (const GridLine& line : LinesOf(AxesGridLines(Axes(points), kWidth, kHeight), Axis::Y)) {
    EXPECT_DOUBLE_EQ(line.y1, line.y2);
  }
}

TEST(AxesGridTest, ALogarithmicAxisGivesDecadesWithTheirTwoAndFive) {
  // Y 1 at height 40 and 100 at height 440: log10(Y) rises 0.005 a pixel. The
  // picture spans Y 0.634 to 159.4.
  std::vector<std::pair<Axis, AxisPoint>> points = kAligned;
  points[2] = {Axis::Y, {20, 40, 1}};
  points[3] = {Axis::Y, {20, 440, 100}};
  const std::vector<GridLine> ys =
      LinesOf(AxesGridLines(Axes(points, AxisScale::Logarithmic), kWidth, kHeight), Axis::Y);
  EXPECT_EQ(Labels(ys), (std::vector<std::string>{"1", "2", "5", "10", "20", "50", "100"}));
  // 20 at height 40 + log10(20) / 0.005 = 300.206, row 179.794.
  EXPECT_NEAR(ys[4].y1, kHeight - (40 + std::log10(20.0) / 0.005) + 0.5, 1e-9);
  EXPECT_NEAR(ys[4].y1, 180.294, 1e-3);
  EXPECT_DOUBLE_EQ(ys[3].y1, kHeight - 240 + 0.5);  // 10 at height 240
}

TEST(AxesGridTest, AnAxisWithoutAFitIsRefusedWithItsReason) {
  std::vector<std::pair<Axis, AxisPoint>> points = kAligned;
  points.pop_back();
  try {
    AxesGridLines(Axes(points), kWidth, kHeight);
    FAIL() << "no error";
  } catch (const EAxesError& error) {
    EXPECT_EQ(error.Fault().problem, AxesProblem::TooFewPoints);
    EXPECT_EQ(error.Fault().axis, Axis::Y);
  }
}

}  // namespace
}  // namespace vantrel
