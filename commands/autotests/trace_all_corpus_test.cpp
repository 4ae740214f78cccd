// SPDX-License-Identifier: GPL-3.0-or-later
// A slice of the chart corpus as a regression guard for Trace all curves:
// charts of ggplot2, gnuplot, matplotlib and R on which every curve is found
// once, no other line is drawn and the lines come in the legend's order (as
// the auto bench judges them; its figures for the whole corpus are in
// docs/reliability.md).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "commands/trace_all.h"
#include "model/conventions.h"
#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "support/corpus_charts.h"

namespace vantrel {
namespace {

using corpus::ChartTruth;

// The line's heights by the guide's x.
std::map<int, int> LineHeights(const GridCells& cells, int line) {
  std::map<int, int> heights;
  for (int col = 1; col < cells.ColCount(); ++col) {
    if (const auto height = TryStrToInt(cells.Cell(col, line))) {
      heights[int(ColumnX(col))] = *height;
    }
  }
  return heights;
}

TEST(TraceAllCorpus, EveryCurveOnceInTheLegendsOrder) {
  const char* charts[] = {
      "ggplot2-grey/ggplot2-grey-003.json",
      "gnuplot-png/gnuplot-png-013.json",
      // Its red curve's pieces meet only round its sharp peak.
      "gnuplot-png/gnuplot-png-034.json",
      // Dash-dotted and dashed: the lines of their pieces lie far apart.
      "gnuplot-pngcairo/gnuplot-pngcairo-023.json",
      // A dotted black grid line traced on past the frame is no curve.
      "matplotlib-classic/matplotlib-classic-028.json",
      "matplotlib-default/matplotlib-default-030.json",
      "matplotlib-ggplot/matplotlib-ggplot-002.json",
      // Its dotted red curve with markers: long pieces far apart.
      "matplotlib-ggplot/matplotlib-ggplot-022.json",
      "matplotlib-seaborn/matplotlib-seaborn-016.json",
      "r-base/r-base-000.json",
  };
  for (const char* file : charts) {
    const std::optional<ChartTruth> chart =
        corpus::ReadChart(std::string(VANTREL_CORPUS_DIR) + "/" + file);
    ASSERT_TRUE(chart) << file;
    TBitmap picture;
    ASSERT_TRUE(corpus::LoadPicture(*chart, picture)) << file;
    GridCells cells(ColumnCountForWidth(picture.Width()), 1);
    const TracedCurves traced = TraceAllCurves(picture, cells, 1);
    ASSERT_EQ(traced.curves.size(), chart->curves.size()) << file;
    // Each line of a curve of its own, in the legend's order where there is
    // one (the truth lists the curves in it), else top to bottom at the left.
    std::vector<bool> taken(chart->curves.size(), false);
    for (int line = 1; line <= int(traced.curves.size()); ++line) {
      const std::map<int, int> heights = LineHeights(cells, line);
      int best = -1;
      int bestOn = 0;
      for (std::size_t c = 0; c < chart->curves.size(); ++c) {
        const int on = corpus::HeightsOnCurve(heights, chart->curves[c]);
        if (on > bestOn) {
          bestOn = on;
          best = int(c);
        }
      }
      ASSERT_GE(best, 0) << file << " line " << line;
      EXPECT_GE(bestOn, corpus::kOfCurveShare * double(heights.size())) << file << " " << line;
      EXPECT_FALSE(taken[std::size_t(best)]) << file << ": a second line of a curve";
      taken[std::size_t(best)] = true;
      if (!chart->legends.empty()) {
        EXPECT_EQ(chart->curves[std::size_t(best)].label,
                  chart->legends.front().texts[std::size_t(line - 1)])
            << file << " line " << line;
      }
    }
  }
}

}  // namespace
}  // namespace vantrel
