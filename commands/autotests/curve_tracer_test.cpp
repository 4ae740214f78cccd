// SPDX-License-Identifier: GPL-3.0-or-later
// The tracer's rules on small drawn fixtures: the user's heights are kept and
// steer the walk, gaps are skipped, a fork is left unsure, the walk ends after
// its misses, the table grows to the line, and the marks land where the user
// has to click.
#include "commands/curve_tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/canvas.h"
#include "platform/core/edit_history.h"
#include "platform/core/grid_cells.h"

namespace vantrel {
namespace {

constexpr std::uint32_t kBlue = 0x2040C0;
constexpr int kWidth = 300;
constexpr int kHeight = 200;

// A white picture of kWidth by kHeight with `draw` on its canvas in blue, and a
// table sized to it (columns for x 0 to 300).
struct Fixture {
  TBitmap picture;
  GridCells cells{kWidth / 10 + 2, 2};

  explicit Fixture(const std::function<void(TCanvas&)>& draw) {
    picture.SetSize(kWidth, kHeight);
    picture.Canvas().SetPenColor(kBlue);
    draw(picture.Canvas());
  }
  // Row `line`'s cells 1 to 30 (x 0 to 290), "" where empty.
  std::vector<std::string> Line(int line) const {
    std::vector<std::string> texts;
    for (int c = 1; c <= 30; ++c) {
      texts.emplace_back(cells.Cell(c, line));
    }
    return texts;
  }
};

// Horizontal pieces: each from x0 to x1 (end excluded) on pixel row y.
void Segment(TCanvas& canvas, int x0, int x1, int y) {
  canvas.MoveTo(x0, y);
  canvas.LineTo(x1, y);
}

std::vector<std::string> Repeat(const std::string& text, int count) {
  return std::vector<std::string>(std::size_t(count), text);
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// Every rule holds for the walk and for the global path alike.
class CurveTracer : public ::testing::TestWithParam<TraceMethod> {};
INSTANTIATE_TEST_SUITE_P(Methods, CurveTracer,
                         ::testing::Values(TraceMethod::Walk, TraceMethod::Path),
                         [](const auto& info) {
                           return std::string(info.param == TraceMethod::Walk ? "Walk" : "Path");
                         });

TEST_P(CurveTracer, FollowsAStraightLineBothWaysFromThePointer) {
  Fixture f([](TCanvas& c) {
    c.MoveTo(0, 180);
    c.LineTo(300, 30);  // half a pixel up per pixel right
  });
  // Pointer on the line at x 152 (between columns for x 150 and 160).
  const TraceReport report = TraceCurve(f.picture, f.cells, 1, 152, 104, {GetParam()});
  std::vector<std::string> expected;
  for (int x = 0; x <= 290; x += 10) {
    expected.push_back(std::to_string(kHeight - (180 - x / 2)));
  }
  EXPECT_EQ(f.Line(1), expected);
  EXPECT_EQ(report.filled, 30);
  EXPECT_EQ(report.skipped, 0);
  EXPECT_EQ(report.unsure, 0);
  ASSERT_EQ(report.columns.size(), 30u);
  EXPECT_EQ(report.columns.front().col, 1);
  EXPECT_EQ(report.columns.back().col, 30);
}

TEST_P(CurveTracer, KeepsTheUsersHeightsAndFollowsThem) {
  // Two lines of the same colour; the user has put the curve on the lower one
  // at x 150 (column 16), so from there on the trace follows it.
  Fixture f([](TCanvas& c) {
    Segment(c, 0, 300, 100);
    Segment(c, 0, 300, 110);
  });
  f.cells.SetCell(16, 1, "90");  // on the lower line: 200 - 110
  f.cells.SetCell(3, 1, "101");  // a pixel off, but the user's: kept
  const TraceReport report = TraceCurve(f.picture, f.cells, 1, 40, 100, {GetParam()});
  EXPECT_EQ(f.Line(1),
            Concat({Repeat("100", 2), {"101"}, Repeat("100", 12), {"90"}, Repeat("90", 14)}));
  EXPECT_EQ(report.filled, 28);
  EXPECT_EQ(report.skipped + report.unsure, 0);
}

// The trace writes its line as one row of texts: its step keeps the row
// before (the label and the user's heights) and after, and undo gives back
// exactly the line it found.
TEST_P(CurveTracer, IsOneRowInTheHistoryThatUndoTakesBackWhole) {
  Fixture f([](TCanvas& c) { Segment(c, 0, 300, 100); });
  f.cells.SetCell(0, 1, "1");
  f.cells.SetCell(3, 1, "101");
  f.cells.SetCell(40, 1, "outside");
  const std::vector<std::string> before = f.Line(1);
  EditHistory history(f.cells);
  history.BeginAction();
  TraceCurve(f.picture, f.cells, 1, 40, 100, {GetParam()});
  const std::span<const TableChange> written = history.EndAction();
  const TableStep step(written.begin(), written.end());
  ASSERT_EQ(step.size(), 1u);
  ASSERT_EQ(step[0].kind, TableChange::Kind::kRows);
  EXPECT_EQ(step[0].row, 1);
  EXPECT_EQ(std::string(step[0].beforeRows->text.data(), step[0].beforeRows->text.size()),
            "1,,,101,");
  const std::vector<std::string> traced = f.Line(1);
  EXPECT_EQ(traced, Concat({Repeat("100", 2), {"101"}, Repeat("100", 27)}));

  history.BeginAction();
  history.Undo();
  history.EndAction();
  EXPECT_EQ(f.Line(1), before);
  EXPECT_EQ(f.cells.Cell(0, 1), "1");
  EXPECT_EQ(f.cells.Cell(40, 1), "outside");
  history.BeginAction();
  history.Redo();
  history.EndAction();
  EXPECT_EQ(f.Line(1), traced);
}

TEST_P(CurveTracer, SkipsAGapAndLeavesAForkUnsure) {
  Fixture f([](TCanvas& c) {
    Segment(c, 0, 75, 100);
    // No curve from x 75 to 104: columns for x 80, 90, 100 have none.
    Segment(c, 105, 160, 100);
    // A fork: two branches 6 pixels either side of where the curve was.
    Segment(c, 160, 205, 94);
    Segment(c, 160, 205, 106);
    Segment(c, 205, 300, 100);
  });
  const TraceReport report = TraceCurve(f.picture, f.cells, 1, 10, 100, {GetParam()});
  EXPECT_EQ(f.Line(1), Concat({Repeat("100", 8), Repeat("", 3), Repeat("100", 5), Repeat("", 5),
                               Repeat("100", 9)}));
  EXPECT_EQ(report.filled, 22);
  EXPECT_EQ(report.skipped, 3);
  EXPECT_EQ(report.unsure, 5);
  // The marks' heights for the empty columns lie on the line.
  for (const TracedColumn& column : report.columns) {
    EXPECT_EQ(column.height, 100) << "column " << column.col;
  }
}

TEST_P(CurveTracer, EndsASideAfterEightMissesInARow) {
  // A piece further on after 8 empty columns is another curve's business;
  // after 7 it is still this one.
  Fixture f([](TCanvas& c) {
    Segment(c, 0, 95, 50);      // x 0..90: columns 1-10
    Segment(c, 175, 185, 50);   // x 180: column 19, after 8 empty columns
    Segment(c, 0, 95, 150);     // the same on a second curve, lower down
    Segment(c, 165, 175, 150);  // x 170: column 18, after 7
  });
  TraceCurve(f.picture, f.cells, 1, 20, 50, {GetParam()});
  EXPECT_EQ(f.Line(1), Concat({Repeat("150", 10), Repeat("", 20)}));
  TraceCurve(f.picture, f.cells, 2, 20, 150, {GetParam()});
  EXPECT_EQ(f.Line(2), Concat({Repeat("50", 10), Repeat("", 7), {"50"}, Repeat("", 12)}));
}

TEST_P(CurveTracer, GoesOnPastAStretchHiddenLongerThanTheMissLimit) {
  // A red band lies over the line from x 95 to 204: ten guides without it,
  // more than the eight after which a line that is gone ends. Hidden under
  // another ink, it is not gone.
  Fixture f([](TCanvas& c) {
    Segment(c, 0, 300, 100);
    c.SetPenColor(0xE02020);
    for (int y = 96; y <= 104; ++y) {
      Segment(c, 95, 205, y);
    }
  });
  const TraceReport report = TraceCurve(f.picture, f.cells, 1, 20, 100, {GetParam()});
  EXPECT_EQ(f.Line(1), Concat({Repeat("100", 10), Repeat("", 11), Repeat("100", 9)}));
  EXPECT_EQ(report.filled, 19);
  EXPECT_EQ(report.skipped, 11);
  EXPECT_EQ(report.unsure, 0);
}

TEST_P(CurveTracer, TakesNoHeightFromALineOfTheSameColourItDoesNotReach) {
  // Beside the line, and never joined to it: a short stroke of the same
  // colour 4 rows off where the line has a gap, as a legend's sample line or
  // a label's letter lies. The gap's guides are skipped, not filled from it.
  Fixture f([](TCanvas& c) {
    Segment(c, 0, 95, 100);
    Segment(c, 125, 300, 100);
    Segment(c, 98, 122, 96);
  });
  const TraceReport report = TraceCurve(f.picture, f.cells, 1, 20, 100, {GetParam()});
  EXPECT_EQ(f.Line(1), Concat({Repeat("100", 10), Repeat("", 3), Repeat("100", 17)}));
  EXPECT_EQ(report.skipped + report.unsure, 3);
}

TEST_P(CurveTracer, GrowsTheTableToTheCurrentLine) {
  Fixture f([](TCanvas& c) { Segment(c, 0, 300, 120); });
  TraceCurve(f.picture, f.cells, 4, 100, 120, {GetParam()});
  EXPECT_EQ(f.cells.RowCount(), 5);
  EXPECT_EQ(f.cells.Cell(0, 4), "4");
  EXPECT_EQ(f.Line(4), Repeat("80", 30));
}

// The global path's own rules, on pictures a plotting program draws.

TEST(CurvePath, TakesTheCurvesHueWhereItLiesOverABlackGridDot) {
  // A green line 3 px thick over a black dotted grid line 10 rows below; the
  // pointer on the one pixel where the green lies over a grid dot, darker
  // than either and nearer the black.
  Fixture f([](TCanvas& c) {
    c.SetPenColor(0x008000);
    for (const int y : {99, 100, 101}) {
      Segment(c, 0, 300, y);
    }
  });
  for (int x = 0; x < kWidth; x += 2) {
    f.picture.Pixels()[std::size_t(110) * kWidth + std::size_t(x)] = 0;
  }
  f.picture.Pixels()[std::size_t(100) * kWidth + 150] = 0x003A00;
  TraceCurve(f.picture, f.cells, 1, 150, 100, {TraceMethod::Path});
  EXPECT_EQ(f.Line(1), Repeat("100", 30));
}

TEST(CurvePath, DoesNotGoOnAlongAFrameOfTheCurvesInk) {
  // A black curve inside a black frame runs down into the frame's bottom
  // side at x 150 and ends there: the frame is not the curve. (The walk alone
  // goes on along it to the corner.)
  Fixture f([](TCanvas& c) {
    c.SetPenColor(0);
    Segment(c, 20, 281, 20);
    Segment(c, 20, 281, 180);
    c.MoveTo(20, 20);
    c.LineTo(20, 181);
    c.MoveTo(280, 20);
    c.LineTo(280, 181);
    c.MoveTo(30, 150);
    c.LineTo(150, 180);  // a pixel down per 4 right: a slight turn onto the frame
  });
  TraceCurve(f.picture, f.cells, 1, 70, 160, {TraceMethod::Path});
  const std::vector<std::string> line = f.Line(1);
  for (int x = 30; x <= 130; x += 10) {
    EXPECT_EQ(line[std::size_t(x / 10)], std::to_string(kHeight - (150 + (x - 30) / 4))) << x;
  }
  // Beyond where it meets the frame (x 140 lies beside it, hidden on one
  // side): nothing along the frame.
  EXPECT_EQ(std::vector<std::string>(line.begin() + 15, line.end()), Repeat("", 15));
}

TEST(CurvePath, LeavesTheGuideUnderAThickLinesEndCapUnsure) {
  // A line 5 px thick whose last column is the guide at x 200, its cap: the
  // curve may end before it.
  Fixture f([](TCanvas& c) {
    for (int y = 98; y <= 102; ++y) {
      Segment(c, 25, 201, y);
    }
  });
  const TraceReport report = TraceCurve(f.picture, f.cells, 1, 100, 100, {TraceMethod::Path});
  const std::vector<std::string> line = f.Line(1);
  EXPECT_EQ(std::vector<std::string>(line.begin() + 3, line.begin() + 20), Repeat("100", 17));
  EXPECT_EQ(line[20], "");  // x 200
  EXPECT_EQ(report.unsure, 1);
}

TEST(CurvePath, ReadsAHeightWhereTheCurvesInkIs) {
  // A blue line of one full row (100) whose blur spreads three rows below it
  // at 42% of its colour: its ink's middle lies at row 101.1, not half-way
  // down the run (101.5, which writes 98).
  Fixture f([](TCanvas& c) {
    Segment(c, 0, 300, 100);
    c.SetPenColor(0xA1AFE5);
    for (const int y : {101, 102, 103}) {
      Segment(c, 0, 300, y);
    }
  });
  TraceCurve(f.picture, f.cells, 1, 150, 100, {TraceMethod::Path});
  EXPECT_EQ(f.Line(1), Repeat("99", 30));
}

// Paper as a scan gives it: a yellowish tint with a grain of up to 4 a
// channel, the same for a seed.
void ScanPaper(TBitmap& picture, std::uint32_t seed) {
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = int(seed >> 29) - 4;
      picture.Pixels()[std::size_t(y) * std::size_t(picture.Width()) + std::size_t(x)] =
          std::uint32_t(236 + grain) << 16 | std::uint32_t(232 + grain) << 8 |
          std::uint32_t(212 + grain);
    }
  }
}

TEST(CurvePath, TakesAScansPaleStrokeNearTheGridsGreyForTheCurve) {
  // On a scan's paper a thin purple line comes out pale, near the grey of a
  // grid: no pixel of it clearly nearer its own colour than the grid's, but
  // it is a stroke that no other ink touches. It falls a row every 15
  // columns, two rows thick.
  Fixture f([](TCanvas&) {});
  ScanPaper(f.picture, 7);
  TCanvas& c = f.picture.Canvas();
  c.SetPenColor(0xBDBDB5);
  Segment(c, 0, 300, 150);
  for (int x = 25; x < 300; x += 50) {
    c.MoveTo(x, 0);
    c.LineTo(x, 200);
  }
  c.SetPenColor(0xCFC8C6);
  for (const int y : {90, 91}) {
    c.MoveTo(0, y);
    c.LineTo(300, y + 20);
  }
  const TraceReport report = TraceCurve(f.picture, f.cells, 1, 140, 100, {TraceMethod::Path});
  const std::vector<std::string> line = f.Line(1);
  int on = 0;
  for (int x = 0; x < 300; x += 10) {
    const std::string& height = line[std::size_t(x / 10)];
    on += !height.empty() && std::abs(std::stod(height) - (kHeight - 90.5 - x / 15.0)) <= 1 ? 1 : 0;
  }
  EXPECT_GE(on, 24);
  EXPECT_EQ(report.filled, on);
}

TEST(CurveColour, TakesTheColourOfTheLineBesideThePointer) {
  // A 1-pixel line with a paler edge row above it; the pointer two rows off.
  TBitmap picture;
  picture.SetSize(40, 40);
  picture.Canvas().SetPenColor(0x9090E0);
  Segment(picture.Canvas(), 0, 40, 19);
  picture.Canvas().SetPenColor(0x1020A0);
  Segment(picture.Canvas(), 0, 40, 20);
  EXPECT_EQ(CurveColorAt(picture, 15, 18), 0x1020A0u);
  EXPECT_EQ(CurveColorAt(picture, 15, 22), 0x1020A0u);
  EXPECT_EQ(CurveColorAt(picture, 15, 20), 0x1020A0u);
}

TEST_P(CurveTracer, CountsAndMarksTheGuidesAtTheEndOfTheTracedSpan) {
  // The curve forks at x 160 and both branches run to x 234: the guides from
  // 160 to 230 are crossed by the curve, so they count as unsure and are
  // marked, although no height follows them.
  Fixture f([](TCanvas& c) {
    Segment(c, 0, 160, 100);
    Segment(c, 160, 235, 94);
    Segment(c, 160, 235, 106);
  });
  const TraceReport report = TraceCurve(f.picture, f.cells, 1, 10, 100, {GetParam()});
  EXPECT_EQ(f.Line(1), Concat({Repeat("100", 16), Repeat("", 14)}));
  EXPECT_EQ(report.filled, 16);
  EXPECT_EQ(report.skipped + report.unsure, 8);
  ASSERT_EQ(report.columns.size(), 24u);
  EXPECT_EQ(report.columns.back().col, 24);  // x 230
  for (const TracedColumn& column : report.columns) {
    EXPECT_NEAR(column.height, 100, 6) << "column " << column.col;
  }
}

TEST(TraceMarks, MarksSkippedAndUnsureColumnsAtTheirNeighboursHeight) {
  TBitmap picture;
  picture.SetSize(100, 100);
  TraceReport report;
  report.columns = {{2, TraceOutcome::Filled, 40},
                    {3, TraceOutcome::Skipped, 50},
                    {4, TraceOutcome::Unsure, 60},
                    {5, TraceOutcome::Kept, 70}};
  MarkUntracedColumns(picture.Canvas(), report, 100);
  // A cross centred on (20, 50) and one on (30, 40); nothing at the others.
  EXPECT_EQ(picture.Pixel(20, 50) & 0xFFFFFF, kSkippedMarkColor);
  EXPECT_EQ(picture.Pixel(17, 47) & 0xFFFFFF, kSkippedMarkColor);
  EXPECT_EQ(picture.Pixel(23, 47) & 0xFFFFFF, kSkippedMarkColor);
  EXPECT_EQ(picture.Pixel(30, 40) & 0xFFFFFF, kUnsureMarkColor);
  EXPECT_EQ(picture.Pixel(10, 60) & 0xFFFFFF, clWhite);
  EXPECT_EQ(picture.Pixel(40, 30) & 0xFFFFFF, clWhite);
}

}  // namespace
}  // namespace vantrel
