// SPDX-License-Identifier: GPL-3.0-or-later
// Guides, header labels and traced lines drawn onto a bare bitmap from the
// table's cells, without a window.
#include "view/drawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/errors.h"
#include "platform/core/grid_cells.h"
#include "support/expect_error.h"
#include "view/autotests/guides_oracle.h"

namespace vantrel {
namespace {
using testing::ErrorMessage;

using Point = std::pair<int, int>;

// Every pixel that is not white, with its colour (0xRRGGBB).
std::map<Point, std::uint32_t> DrawnPixels(const TBitmap& picture) {
  std::map<Point, std::uint32_t> drawn;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const std::uint32_t color = picture.Pixel(x, y) & 0xFFFFFFu;
      if (color != clWhite) {
        drawn[{x, y}] = color;
      }
    }
  }
  return drawn;
}

// n pixels from (x, y), each step moving by (dx, dy), all in `color`.
std::map<Point, std::uint32_t> Stroke(int x, int y, int dx, int dy, int n, std::uint32_t color) {
  std::map<Point, std::uint32_t> pixels;
  for (int i = 0; i < n; ++i) {
    pixels[{x + i * dx, y + i * dy}] = color;
  }
  return pixels;
}

// A table whose header row gives columns 1.. the x positions 0, 10, ...
GridCells HeaderedTable(int colCount, int rowCount) {
  GridCells cells(colCount, rowCount);
  for (int c = 1; c < colCount; ++c) {
    cells.SetCell(c, 0, std::to_string((c - 1) * 10));
  }
  return cells;
}

struct GuideCase {
  int width;
  int height;
  int labels;  // header cells 1..labels get 0, 10, ...
};

class GuidesTest : public ::testing::TestWithParam<GuideCase> {};

TEST_P(GuidesTest, RedGuideAtEveryTenthPixelColumnTopToBottomAndHeaderLabelled) {
  const GuideCase& param = GetParam();
  TBitmap picture;
  picture.SetSize(param.width, param.height);
  GridCells cells(5, 5);
  cells.SetCell(1, 0, "stale");

  DrawGuides(picture.Canvas(), cells, param.width, param.height);

  for (int y = 0; y < param.height; ++y) {
    for (int x = 0; x < param.width; ++x) {
      const std::uint32_t expected = x % 10 == 0 ? clRed : clWhite;
      ASSERT_EQ(picture.Pixel(x, y) & 0xFFFFFFu, expected) << "at " << x << "," << y;
    }
  }
  for (int k = 1; k <= param.labels; ++k) {
    EXPECT_EQ(cells.Cell(k, 0), std::to_string((k - 1) * 10)) << "header " << k;
  }
  EXPECT_EQ(cells.Cell(param.labels + 1, 0), "") << "labelled past the picture";
  EXPECT_EQ(cells.ColCount(), 5) << "guides never size the table";
}

// 465 ends its guides at 460; 470 labels 470 too, whose guide lies just
// outside the bitmap.
INSTANTIATE_TEST_SUITE_P(Widths, GuidesTest,
                         ::testing::Values(GuideCase{465, 12, 47}, GuideCase{470, 12, 48},
                                           GuideCase{9, 3, 1}, GuideCase{10, 3, 2},
                                           GuideCase{1, 1, 1}),
                         [](const ::testing::TestParamInfo<GuideCase>& info) {
                           return "Width" + std::to_string(info.param.width);
                         });

struct LineCase {
  const char* name;
  std::vector<std::string> heights;  // columns 1, 2, ... at x 0, 10, ...
  std::map<Point, std::uint32_t> drawn;
};

constexpr int kHeight = 200;

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, DrawsOnlyWhatNeighbouringPointsJoin) {
  const LineCase& param = GetParam();
  const int colCount = static_cast<int>(param.heights.size()) + 1;
  GridCells cells = HeaderedTable(colCount, 3);
  for (int c = 1; c < colCount; ++c) {
    cells.SetCell(c, 2, param.heights[static_cast<std::size_t>(c - 1)]);
  }
  TBitmap picture;
  picture.SetSize(60, kHeight);

  DrawTableLine(picture.Canvas(), cells, 2, kHeight, clLime);

  EXPECT_EQ(DrawnPixels(picture), param.drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    ::testing::Values(
        // The empty second cell cuts the first point off; only 120 to 130 is joined.
        LineCase{"GapLeavesOnlyTheSegmentAfterIt",
                 {"100", "", "120", "130"},
                 Stroke(20, 80, 1, -1, 10, clLime)},
        LineCase{"EndPixelExcluded", {"10", "10"}, Stroke(0, 190, 1, 0, 10, clLime)},
        LineCase{"LonePointDrawsNothing", {"", "50", ""}, {}},
        // A point on pixel row 0 is reached without a segment but starts one.
        LineCase{"TopRowPointStartsButIsNotReached",
                 {"150", "200", "190"},
                 Stroke(10, 0, 1, 1, 10, clLime)},
        LineCase{"HeightsOutsideThePictureAreClipped", {"0", "-5", "", "260", "300"}, {}},
        LineCase{"NumberTextsInAnyForm",
                 {" 12", "+12", "$C", "0x0C"},
                 Stroke(0, 188, 1, 0, 30, clLime)}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(DrawTableLineTest, HeaderThatIsNoNumberStopsDrawingAtItsColumn) {
  GridCells cells = HeaderedTable(5, 2);
  cells.SetCell(3, 0, "x");
  for (int c = 1; c < 5; ++c) {
    cells.SetCell(c, 1, "10");
  }
  TBitmap picture;
  picture.SetSize(50, 50);

  EXPECT_EQ(
      ErrorMessage<EConvertError>([&] { DrawTableLine(picture.Canvas(), cells, 1, 50, clRed); }),
      "'x' は整数ではありません");
  // The segment before the bad column stays on the picture.
  EXPECT_EQ(DrawnPixels(picture), Stroke(0, 40, 1, 0, 10, clRed));
}

TEST(DrawTableLineTest, HeightThatIsNoNumberFailsWithItsText) {
  GridCells cells = HeaderedTable(4, 2);
  cells.SetCell(1, 1, "10");
  cells.SetCell(2, 1, "1.5");
  TBitmap picture;
  picture.SetSize(50, 50);

  EXPECT_EQ(
      ErrorMessage<EConvertError>([&] { DrawTableLine(picture.Canvas(), cells, 1, 50, clRed); }),
      "'1.5' は整数ではありません");
}

TEST(DrawTableLineTest, NegativeRowFailsWithTheListIndexErrorBeforeDrawing) {
  GridCells cells = HeaderedTable(4, 2);
  TBitmap picture;
  picture.SetSize(50, 50);

  EXPECT_EQ(ErrorMessage<EListIndexError>(
                [&] { DrawTableLine(picture.Canvas(), cells, -5, 50, clLime); }),
            "リストのインデックスが範囲を超えています (-5)");
  EXPECT_TRUE(DrawnPixels(picture).empty());
}

TEST(DrawAllTableLinesTest, DrawsRowsAndColumnsOfTheExtentOnlyInRed) {
  // Two columns (x 0 and 10) and data rows 1 and 2 lie inside the extent.
  GridCells cells = HeaderedTable(3, 3);
  const int height = 50;
  cells.SetCell(1, 1, "15");
  cells.SetCell(2, 1, "15");
  cells.SetCell(3, 0, "20");  // a column outside the extent...
  cells.SetCell(3, 1, "15");  // ...whose segment from x 10 must not appear
  cells.SetCell(1, 2, "25");
  cells.SetCell(2, 2, "25");
  cells.SetCell(1, 3, "35");  // a row outside the extent
  cells.SetCell(2, 3, "35");
  TBitmap picture;
  picture.SetSize(40, height);

  DrawAllTableLines(picture.Canvas(), cells, height);

  // Row 0 holds the header "0", "10"; drawn as a line it would rise from the
  // bottom edge.
  std::map<Point, std::uint32_t> expected = Stroke(0, 35, 1, 0, 10, clRed);
  expected.merge(Stroke(0, 25, 1, 0, 10, clRed));
  EXPECT_EQ(DrawnPixels(picture), expected);
}

}  // namespace
}  // namespace vantrel
