// SPDX-License-Identifier: GPL-3.0-or-later
// `vantrel --find-markers X,HEIGHT PICTURE`: the markers like the one at the
// pixel written to the points file as set 1, the other sets kept; no marker
// there or a damaged points file write nothing; and `--export-values` with
// the points in chart values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/export_values.h"
#include "app/find_markers.h"
#include "model/points_file.h"
#include "support/bmp_writer.h"
#include "support/form_fixture.h"

namespace vantrel {
namespace {

// Discs of radius 4 on a 200 by 100 picture, centred on whole pixels.
const std::vector<std::pair<int, int>> kDiscs = {{30, 30}, {70, 60}, {110, 25}, {150, 70}};

std::string ChartBmp() {
  return testing::MakeBmp24(200, 100, [](int x, int y) -> std::uint32_t {
    for (const auto& [cx, cy] : kDiscs) {
      if (std::hypot(x - cx, y - cy) <= 4) {
        return 0x1F77B4;
      }
    }
    return 0xFFFFFF;
  });
}

struct CommandRun {
  int exit = 0;
  std::string out;
  std::string err;
};

CommandRun StartCommand(const std::vector<std::string>& arguments) {
  std::ostringstream parseOut;
  std::ostringstream parseErr;
  const CommandLine line = ParseCommandLine(arguments, parseOut, parseErr);
  EXPECT_EQ(parseErr.str(), "");
  std::ostringstream out;
  std::ostringstream err;
  CommandRun run;
  run.exit = line.findMarkers ? RunFindMarkers(line, out, err) : RunExportValues(line, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

class FindMarkersCommandTest : public testing::FormTest {
 protected:
  void SetUp() override { testing::WriteBmp(dir() / "chart.bmp", ChartBmp()); }
  std::string PointsPath() const { return (dir() / "chart-points.csv").string(); }
};

TEST_F(FindMarkersCommandTest, WritesTheMarkersAsSetOneAndKeepsTheOtherSets) {
  WriteText("chart-points.csv", "set,x,height\r\n1,5.00,5.00\r\n2,12.25,40.50\r\n");
  // The disc at (70, 60) from the top has height 100 - 60 = 40.
  const CommandRun run = StartCommand({"--find-markers", "71,41", "chart.bmp"});
  EXPECT_EQ(run.exit, kExitOk) << run.err;
  EXPECT_EQ(run.out, "4 points found, 0 unsure: chart-points.csv\n");
  PointsFault fault;
  const std::vector<PixelPoint> points = ReadPointsText(ReadText("chart-points.csv"), fault);
  ASSERT_EQ(points.size(), 5u);
  for (std::size_t i = 0; i < kDiscs.size(); ++i) {
    EXPECT_EQ(points[i].set, 1);
    EXPECT_EQ(points[i].x, kDiscs[i].first * 100);
    EXPECT_EQ(points[i].height, (100 - kDiscs[i].second) * 100);
  }
  EXPECT_EQ(points[4], (PixelPoint{2, 1225, 4050}));
}

TEST_F(FindMarkersCommandTest, NoMarkerOrADamagedPointsFileWritesNothing) {
  CommandRun run = StartCommand({"--find-markers", "190,95", "chart.bmp"});
  EXPECT_EQ(run.exit, kExitFailed);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("no marker at pixel 190,95"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(PointsPath()));

  const std::string damaged = "set,x,height\r\n1,5.00,5.00\r\n1,x,2\r\n";
  WriteText("chart-points.csv", damaged);
  run = StartCommand({"--find-markers", "30,70", "chart.bmp"});
  EXPECT_EQ(run.exit, kExitFailed);
  EXPECT_NE(run.err.find("chart-points.csv, line 3, column 3"), std::string::npos) << run.err;
  EXPECT_EQ(ReadText("chart-points.csv"), damaged);
}

// The short and long exports end with the points in chart values; without
// points they are as before.
TEST_F(FindMarkersCommandTest, ExportValuesIncludesThePoints) {
  WriteText("chart.csv", ",0,10,\r\n1,50,,\r\n");
  WriteText("chart.axes",
            "scale x linear\nscale y linear\nx 0 1 0\nx 200 1 20\ny 1 0 0\ny 1 100 10\n");
  const CommandRun before = StartCommand({"--export-values=long", "chart.bmp"});
  ASSERT_EQ(before.exit, kExitOk) << before.err;
  EXPECT_EQ(ReadText("chart-values-long.csv"), "line,x,y\r\n1,0,5\r\n");
  WriteText("chart-points.csv", "set,x,height\r\n1,30.50,70.00\r\n2,150.00,30.25\r\n");
  for (const char* form : {"short", "long"}) {
    const CommandRun run = StartCommand({std::string("--export-values=") + form, "chart.bmp"});
    ASSERT_EQ(run.exit, kExitOk) << run.err;
  }
  EXPECT_EQ(ReadText("chart-values-long.csv"),
            "line,x,y\r\n1,0,5\r\n\r\nset,x,y\r\n1,3.05,7\r\n2,15,3.025\r\n");
  // The short form's columns are the picture's, x 0 to 200.
  EXPECT_EQ(ReadText("chart-values.csv"),
            ",0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\r\n1,5,,,,,,,,,,,,,,,,,,,,\r\n"
            "\r\nset,x,y\r\n1,3.05,7\r\n2,15,3.025\r\n");
}

}  // namespace
}  // namespace vantrel
