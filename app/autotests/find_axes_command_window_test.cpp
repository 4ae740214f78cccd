// SPDX-License-Identifier: GPL-3.0-or-later
// `vantrel --find-axes` on a chart of the corpus and on a picture without
// one, and `--axes-from`: what they print, write and end with.
#include "app/find_axes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "support/form_fixture.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Runs the find-axes and axes-from commands inside the test process and checks their exit codes,
// printed lines and written files. Line parses the arguments, FindAxesOf runs the result and
// gathers what it gave in a CommandRun, and CopyAxesFrom is called directly with a parsed line.
// Names are relative to the test's folder, so a run that left the working folder elsewhere would
// break the steps after it.
struct CommandRun {
  int exit = 0;
  std::string out;
  std::string err;
};

// The parser's messages are dropped with the two streams, so a refused argument shows up later as
// a failed run or check.
CommandLine Line(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  return ParseCommandLine(arguments, out, err);
}

CommandRun FindAxesOf(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  CommandRun run;
  run.exit = RunFindAxes(Line(arguments), out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

using FindAxesCommandTest = testing::FormTest;

TEST_F(FindAxesCommandTest, WritesTheAxesFoundAndTellsThemPerAxis) {
  fs::create_directory(dir() / "charts");
  fs::copy_file(fs::path(VANTREL_CORPUS) / "r-base/r-base-002.png", dir() / "charts/scan.png");
  const fs::path start = fs::current_path();
  const CommandRun run = FindAxesOf({"--find-axes", "charts/scan.png"});
  // The picture is in another folder, yet the working folder must be the same afterwards; the
  // later runs use charts/ names again.
  EXPECT_EQ(fs::current_path(), start);
  EXPECT_EQ(run.exit, kExitOk) << run.out << run.err;
  EXPECT_NE(run.out.find("X axis: linear, "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Y axis: linear, "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("worst residual"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("charts/scan.axes\n"), std::string::npos) << run.out;
  const std::string axes = ReadText("charts/scan.axes");
  EXPECT_NE(axes.find("found x 0\n"), std::string::npos) << axes;

  // A picture without a chart: nothing found, nothing written, exit 1.
  WritePicture(200, 100, "charts/blank.bmp");
  const CommandRun blank = FindAxesOf({"--find-axes", "charts/blank.bmp"});
  EXPECT_EQ(blank.exit, kExitFailed);
  EXPECT_NE(blank.out.find("X axis not found"), std::string::npos) << blank.out;
  EXPECT_FALSE(fs::exists(dir() / "charts/blank.axes"));
  // A picture that is not there: one line on standard error.
  const CommandRun missing = FindAxesOf({"--find-axes", "charts/none.png"});
  EXPECT_EQ(missing.exit, kExitFailed);
  EXPECT_EQ(missing.err.rfind("vantrel: ", 0), 0u);
}

TEST_F(FindAxesCommandTest, AxesFromCopiesACheckedFile) {
  fs::create_directory(dir() / "charts");
  WritePicture(200, 100, "charts/second.bmp");
  // Has no Y points and is still copied: the check asks that the lines can be read, not that both
  // axes have a fit.
  const std::string axes = "scale x linear\nscale y linear\nx 0 5 0\nx 200 5 100\n";
  WriteText("first.axes", axes);
  std::ostringstream err;
  EXPECT_EQ(CopyAxesFrom(Line({"--axes-from", "first.axes", "charts/second.bmp"}), err), kExitOk);
  EXPECT_EQ(ReadText("charts/second.axes"), axes);
  WriteText("broken.axes", "x 1 2\n");
  EXPECT_EQ(CopyAxesFrom(Line({"--axes-from", "broken.axes", "charts/second.bmp"}), err),
            kExitFailed);
  EXPECT_NE(err.str().find("line 1 of the axes file"), std::string::npos) << err.str();
  // The broken file is refused before anything is written, so the axes of the first copy are still
  // there.
  EXPECT_EQ(ReadText("charts/second.axes"), axes);
}

}  // namespace
}  // namespace vantrel
