// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/points_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vantrel {
namespace {

// Checks the CSV form of picked points, from text in memory to the file on disk. Coordinates are
// whole hundredths, so 123456 is written as 1234.56 and even the largest 32-bit value returns
// exactly. The points are added out of order and come out sorted by set, then by x. ReadPointsText
// returns the points and sets a PointsFault, which tells an empty result from a refused one.
TEST(PointsFileTest, WrittenPointsReadBackExactly) {
  PointSets points;
  points.Add({2, -5, 100});
  points.Add({1, 123456, 78});
  points.Add({1, 0, 2147483647});
  const std::string text = BuildPointsText(points);
  EXPECT_EQ(text, "set,x,height\r\n1,0.00,21474836.47\r\n1,1234.56,0.78\r\n2,-0.05,1.00\r\n");
  PointsFault fault;
  const std::vector<PixelPoint> read = ReadPointsText(text, fault);
  EXPECT_EQ(fault.problem, PointsProblem::None);
  EXPECT_EQ(read, std::vector<PixelPoint>(points.Points().begin(), points.Points().end()));
}

TEST(PointsFileTest, WhatASpreadsheetWritesBackIsRead) {
  PointsFault fault;
  const std::vector<PixelPoint> read =
      ReadPointsText("\xEF\xBB\xBFset,x,height\n\n 3 , 12.5,+7\r2,.25,-0.1\n", fault);
  EXPECT_EQ(fault.problem, PointsProblem::None);
  EXPECT_EQ(read, (std::vector<PixelPoint>{{3, 1250, 700}, {2, 25, -10}}));
  // A header without rows is a valid empty list, whereas an empty text is refused for lacking its
  // header.
  EXPECT_TRUE(ReadPointsText("set,x,height\r\n", fault).empty());
  EXPECT_EQ(fault.problem, PointsProblem::None);
}

TEST(PointsFileTest, ADamagedFileNamesItsLineAndColumnAndGivesNothing) {
  struct Case {
    const char* text;
    PointsProblem problem;
    int line;
    int column;
  };
  const Case cases[] = {
      {"", PointsProblem::NoHeader, 1, 1},
      {"x,y\r\n1,2,3\r\n", PointsProblem::NoHeader, 1, 1},
      {"set,x,height\r\n1,2,3\r\n1,2\r\n", PointsProblem::FieldCount, 3, 4},
      {"set,x,height\r\n1,2,3,4\r\n", PointsProblem::FieldCount, 2, 7},
      {"set,x,height\n0,2,3\n", PointsProblem::BadSet, 2, 1},
      {"set,x,height\n1001,2,3\n", PointsProblem::BadSet, 2, 1},
      {"set,x,height\n1,  2.345,3\n", PointsProblem::BadNumber, 2, 5},
      {"set,x,height\n1,2,3e2\n", PointsProblem::BadNumber, 2, 5},
      {"set,x,height\n1,2,\n", PointsProblem::BadNumber, 2, 5},
      {"set,x,height\n1,99999999999,1\n", PointsProblem::BadNumber, 2, 3},
      {"set,x,height\n1,2,3\n\n1,.,3\n", PointsProblem::BadNumber, 4, 3},
  };
  for (const Case& c : cases) {
    PointsFault fault;
    EXPECT_TRUE(ReadPointsText(c.text, fault).empty()) << c.text;
    EXPECT_EQ(fault.problem, c.problem) << c.text;
    EXPECT_EQ(fault.line, c.line) << c.text;
    EXPECT_EQ(fault.column, c.column) << c.text;
  }
}

TEST(PointsFileTest, NoPointsNoFile) {
  // Entering the folder makes the bare file names below land in it.
  const testing::TempDir dir(/*enter=*/true);
  EXPECT_EQ(PointsFileName("scan.csv"), "scan-points.csv");
  PointSets points;
  SavePoints(points, "scan-points.csv");
  EXPECT_FALSE(std::filesystem::exists(dir / "scan-points.csv"));
  points.Add({1, 100, 200});
  SavePoints(points, "scan-points.csv");
  EXPECT_EQ(testing::ReadFile(dir / "scan-points.csv"), "set,x,height\r\n1,1.00,2.00\r\n");
  // Taking away the last point must remove the file at the next save, not leave a bare header.
  points.Remove({1, 100, 200});
  SavePoints(points, "scan-points.csv");
  EXPECT_FALSE(std::filesystem::exists(dir / "scan-points.csv"));
}

}  // namespace
}  // namespace vantrel
