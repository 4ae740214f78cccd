// SPDX-License-Identifier: GPL-3.0-or-later
// A slice of the chart corpus (bench/corpus) as a regression guard: twenty of
// its hardest charts, from every program and as scanned copies, each curve
// traced from three seeded starts as the corpus bench traces it, by the walk
// and by the global path. The goals are the bench's, 0 wrong heights and 95%
// of the guides filled on solid curves, 90% on the others; the tracer does not
// reach them yet on these charts, so each chart holds, for each way, the
// figures it reached when it was added (at most so many wrong heights, at
// least so many guides filled), and a change that loses ground on one fails
// here. Tighten a chart's figures when the tracer gains.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "platform/core/bitmap.h"
#include "support/corpus_charts.h"

namespace vantrel::corpus {
namespace {

struct SliceChart {
  const char* truth;  // under bench/corpus
  int maxWrong;       // wrong heights, over all its traces, by the walk
  int minFilled;      // guides filled, over all its traces, by the walk
  int maxWrongPath;   // the same by the global path
  int minFilledPath;
  friend void PrintTo(const SliceChart& c, std::ostream* os) { *os << c.truth; }
};

const SliceChart kSlice[] = {
    {"matplotlib-classic/matplotlib-classic-028.json", 0, 183, 0, 183},
    {"matplotlib-classic/matplotlib-classic-012.json", 1, 190, 0, 284},
    {"matplotlib-classic/matplotlib-classic-003-scan.json", 4, 529, 1, 495},
    {"matplotlib-default/matplotlib-default-036.json", 2, 521, 0, 559},
    {"matplotlib-ggplot/matplotlib-ggplot-001.json", 10, 36, 1, 59},
    {"matplotlib-ggplot/matplotlib-ggplot-014.json", 0, 120, 0, 118},
    {"matplotlib-ggplot/matplotlib-ggplot-024.json", 2, 313, 0, 282},
    {"matplotlib-seaborn/matplotlib-seaborn-025.json", 5, 166, 2, 251},
    {"matplotlib-seaborn/matplotlib-seaborn-029-scan.json", 3, 151, 3, 172},
    {"gnuplot-png/gnuplot-png-005.json", 9, 426, 0, 422},
    {"gnuplot-png/gnuplot-png-031.json", 0, 747, 0, 695},
    {"gnuplot-png/gnuplot-png-016.json", 1, 249, 0, 238},
    {"gnuplot-png/gnuplot-png-036-scan.json", 1, 140, 2, 127},
    {"gnuplot-png/gnuplot-png-010-scan.json", 3, 169, 0, 172},
    {"gnuplot-pngcairo/gnuplot-pngcairo-027.json", 4, 446, 0, 507},
    {"gnuplot-pngcairo/gnuplot-pngcairo-017.json", 5, 100, 2, 78},
    {"r-base/r-base-027.json", 4, 400, 0, 415},
    {"r-base/r-base-019.json", 3, 306, 0, 339},
    {"ggplot2-grey/ggplot2-grey-028.json", 3, 192, 1, 336},
    {"ggplot2-grey/ggplot2-grey-020.json", 3, 426, 1, 642},
};

class CorpusSlice : public ::testing::TestWithParam<SliceChart> {};

TEST_P(CorpusSlice, HoldsItsFigures) {
  const SliceChart& slice = GetParam();
  const std::optional<ChartTruth> chart =
      ReadChart(std::string(VANTREL_CORPUS_DIR) + "/" + slice.truth);
  ASSERT_TRUE(chart) << slice.truth;
  TBitmap picture;
  ASSERT_TRUE(LoadPicture(*chart, picture)) << chart->pictureFile;
  for (const TraceMethod method : {TraceMethod::Walk, TraceMethod::Path}) {
    const bool path = method == TraceMethod::Path;
    int guides = 0;
    int filled = 0;
    int unsure = 0;
    int wrong = 0;
    for (std::size_t c = 0; c < chart->curves.size(); ++c) {
      const CurveTruth& curve = chart->curves[c];
      for (const auto& start : PickStarts(curve, 3, std::uint32_t(32 + c))) {
        const TraceScore score = TraceAndScore(curve, picture, start, {method});
        guides += score.guides;
        filled += score.filled;
        unsure += score.unsure;
        wrong += score.wrong;
      }
    }
    std::printf("%-52s %s guides %5d  filled %5d  unsure %4d  wrong %3d\n", slice.truth,
                path ? "path" : "walk", guides, filled, unsure, wrong);
    EXPECT_LE(wrong, path ? slice.maxWrongPath : slice.maxWrong) << (path ? "path" : "walk");
    EXPECT_GE(filled, path ? slice.minFilledPath : slice.minFilled) << (path ? "path" : "walk");
  }
}

INSTANTIATE_TEST_SUITE_P(Charts, CorpusSlice, ::testing::ValuesIn(kSlice));

}  // namespace
}  // namespace vantrel::corpus
