// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/point_sets.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrel {
namespace {

TEST(PointSetsTest, CoordinatesAreWholeHundredthsWithTwoDecimals) {
  struct Case {
    double pixels;
    std::int32_t hundredths;
    const char* text;
  };
  // Ties go to even, as every rounding of the table does.
  const Case cases[] = {{12.0, 1200, "12.00"},
                        {0.125, 12, "0.12"},
                        {0.135, 14, "0.14"},
                        {-0.05, -5, "-0.05"},
                        {-3.999, -400, "-4.00"},
                        {7.5, 750, "7.50"},
                        {1e12, 2147483647, "21474836.47"}};
  for (const Case& c : cases) {
    // Height gets the negated value, so each row checks both signs. 0.125 is 12.5 hundredths and
    // goes to the even 12, while 0.135 goes to 14. 1e12 would be 1e14 hundredths and is held at
    // 2147483647, its negative at -2147483647.
    const PixelPoint point = PointAt(2, c.pixels, -c.pixels);
    EXPECT_EQ(point.x, c.hundredths) << c.pixels;
    EXPECT_EQ(point.height, -c.hundredths) << c.pixels;
    EXPECT_EQ(HundredthsText(point.x), c.text) << c.pixels;
  }
  EXPECT_EQ(PointAt(1, 4, 9.25).Height(), 9.25);
}

TEST(PointSetsTest, PointsStayOrderedBySetThenXAndEachRemovalTakesOne) {
  PointSets points;
  points.Add({2, 100, 5});
  points.Add({1, 300, 7});
  points.Add({1, 100, 9});
  // The same point twice on purpose: duplicates are kept, so set 1 has three points and the
  // removal below must leave two.
  points.Add({1, 100, 9});
  EXPECT_EQ(std::vector<PixelPoint>(points.Points().begin(), points.Points().end()),
            (std::vector<PixelPoint>{{1, 100, 9}, {1, 100, 9}, {1, 300, 7}, {2, 100, 5}}));
  EXPECT_EQ(points.InSet(1).size(), 3u);
  EXPECT_EQ(points.InSet(3).size(), 0u);
  EXPECT_EQ(points.LastSet(), 2);
  EXPECT_TRUE(points.Remove({1, 100, 9}));
  EXPECT_EQ(points.InSet(1).size(), 2u);
  // One hundredth off in x is another point, so nothing is removed.
  EXPECT_FALSE(points.Remove({1, 101, 9}));

  // These carry set 9, but ReplaceSet stores them under the set it is given, 1, and leaves set 2
  // alone.
  const std::vector<PixelPoint> found{{9, 50, 50}, {9, 60, 60}};
  points.ReplaceSet(1, found);
  EXPECT_EQ(std::vector<PixelPoint>(points.Points().begin(), points.Points().end()),
            (std::vector<PixelPoint>{{1, 50, 50}, {1, 60, 60}, {2, 100, 5}}));
}

}  // namespace
}  // namespace vantrel
