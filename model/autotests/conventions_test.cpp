// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/conventions.h"

#include <gtest/gtest.h>

#include <utility>

namespace vantrel {
namespace {

TEST(SnapColumn, TakesTheNearestColumnWithTiesToTheMultipleOfTwenty) {
  // The column is x / 10 rounded to the nearest whole number, halves to the even one, plus 1. So
  // 15 gives 1.5, then 2, then column 3; 25 gives 2.5, also 2, and column 3 again. Below zero the
  // same holds: -15 gives -2 and column -1.
  const std::pair<long long, int> cases[] = {
      {0, 1},  {4, 1},  {5, 1},  {6, 2},    {14, 2},   {15, 3},   {16, 3},     {25, 3},     {35, 5},
      {45, 5}, {-5, 1}, {-6, 0}, {-15, -1}, {-25, -1}, {639, 65}, {1005, 101}, {1015, 103},
  };
  for (const auto& [x, column] : cases) {
    EXPECT_EQ(SnapColumn(x), column) << "x = " << x;
  }
}

TEST(ColumnCountForWidth, CoversEveryTenthPixelFromZero) {
  // The count is the width divided by 10, rounded down, plus 2: 649 gives 64 + 2 = 66.
  const std::pair<int, int> cases[] = {{0, 2}, {1, 2}, {9, 2}, {10, 3}, {640, 66}, {649, 66}};
  for (const auto& [width, count] : cases) {
    EXPECT_EQ(ColumnCountForWidth(width), count) << "width = " << width;
  }
}

TEST(TableFileName, IsThePictureNameUpToItsFirstDotPlusCsv) {
  EXPECT_EQ(TableFileName("image.bmp"), "image.csv");
  EXPECT_EQ(TableFileName("chart.v2.bmp"), "chart.csv");
  // No dot: the part before it is empty, as SplitAt has it.
  EXPECT_EQ(TableFileName("image"), ".csv");
}

}  // namespace
}  // namespace vantrel
