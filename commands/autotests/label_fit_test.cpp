// SPDX-License-Identifier: GPL-3.0-or-later
// The robust fit of an axis' labels: which labels it keeps, which it leaves
// out as misread, and when it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/axes_finder.h"

namespace vantrel {
namespace {

// Labels as read at their ticks' positions (pixels along the axis).
std::vector<LabelReading> Readings(const std::vector<std::pair<double, std::string>>& labels) {
  // Each text is read under both decimal marks, since "1,000" is a thousand under one and one
  // under the other; the fit has to settle which holds. The readings keep the labels' order, so
  // entry i of a fit's `used` is about label i.
  std::vector<LabelReading> readings;
  for (const auto& [position, text] : labels) {
    LabelReading r;
    r.position = position;
    r.withPoint = ReadLabelValue(text, DecimalMark::Point);
    r.withComma = ReadLabelValue(text, DecimalMark::Comma);
    readings.push_back(r);
  }
  return readings;
}

// For a case that expects a refusal only `problem` is compared, so its `scale` and empty `used`
// are mere fillers.
struct FitCase {
  const char* what;
  std::vector<std::pair<double, std::string>> labels;
  FindProblem problem;
  AxisScale scale;
  std::vector<bool> used;  // when found
};

TEST(FitLabels, KeepsTheLabelsThatAgreeAndRefusesRatherThanGuess) {
  // Some refusals turn on one detail. Of the six labels with as many misread as not, 0, 10 and 20
  // lie on one line, but exactly half is not enough. The values 1, 3 and 6 lie exactly on a line
  // of 0.02 per pixel, and are refused only for their steps of 2 and 3.
  const FitCase cases[] = {
      {"a clean linear axis",
       {{100, "0"}, {200.1, "10"}, {299.9, "20"}, {400, "30"}},
       FindProblem::None,
       AxisScale::Linear,
       {true, true, true, true}},
      {"a misread label is left out",
       {{100, "0"}, {200, "10"}, {300, "70"}, {400, "30"}, {500, "40"}},
       FindProblem::None,
       AxisScale::Linear,
       {true, true, false, true, true}},
      {"decades",
       {{50, "10^-1"}, {100, "1"}, {150, "10"}, {200, "100"}},
       FindProblem::None,
       AxisScale::Logarithmic,
       {true, true, true, true}},
      {"a missing label: steps of one and two",
       {{100, "0.5"}, {200, "1.0"}, {400, "2.0"}},
       FindProblem::None,
       AxisScale::Linear,
       {true, true, true}},
      {"two labels", {{100, "0"}, {200, "10"}}, FindProblem::TooFewAgree, AxisScale::Linear, {}},
      {"as many misread as not",
       {{100, "0"}, {200, "10"}, {300, "20"}, {400, "95"}, {500, "13"}, {600, "77"}},
       FindProblem::TooFewAgree,
       AxisScale::Linear,
       {}},
      {"ticks that miss by more than half a pixel",
       {{100, "0"}, {201.5, "10"}, {299, "20"}, {400.8, "30"}},
       FindProblem::LooseFit,
       AxisScale::Linear,
       {}},
      {"thousands or thousandths",
       {{100, "0"}, {200, "1,000"}, {300, "2,000"}, {400, "3,000"}},
       FindProblem::TwoReadings,
       AxisScale::Linear,
       {}},
      {"values no axis steps by",
       {{100, "1"}, {200, "3"}, {350, "6"}},
       FindProblem::UnevenSteps,
       AxisScale::Linear,
       {}},
      {"years, which fit a logarithmic scale as well, but no such axis labels 1995",
       {{100, "1990"}, {240.8, "1995"}, {381.2, "2000"}, {521.6, "2005"}, {662, "2010"}},
       FindProblem::None,
       AxisScale::Linear,
       {true, true, true, true, true}},
      {"a logarithmic axis' 2, 3 and 5 between its decades",
       {{100, "1"}, {130.1, "2"}, {147.7, "3"}, {169.9, "5"}, {200, "10"}},
       FindProblem::None,
       AxisScale::Logarithmic,
       {true, true, true, true, true}},
      {"dates a month apart",
       {{100, "2024-01"}, {131, "2024-02"}, {160, "2024-03"}, {191, "2024-04"}},
       FindProblem::None,
       AxisScale::Linear,
       {true, true, true, true}},
  };
  for (const FitCase& c : cases) {
    // The last argument is the number of words in the row, here all of them labels.
    const LabelFit fit = FitLabels(Readings(c.labels), {}, int(c.labels.size()));
    EXPECT_EQ(fit.problem, c.problem) << c.what;
    if (c.problem == FindProblem::None) {
      EXPECT_EQ(fit.scale, c.scale) << c.what;
      EXPECT_EQ(fit.used, c.used) << c.what;
      EXPECT_LE(fit.residual, kWorstResidual) << c.what;
    }
  }
}

TEST(FitLabels, HalfOfTheRowMustAgree) {
  // Three labels agree, but the row held eight words: a legend's numbers.
  const std::vector<LabelReading> readings = Readings({{100, "1"}, {200, "2"}, {300, "3"}});
  EXPECT_EQ(FitLabels(readings, {}, 3).problem, FindProblem::None);
  // The same readings pass as three of three and fail as three of eight: only the row's count
  // differs.
  EXPECT_EQ(FitLabels(readings, {}, 8).problem, FindProblem::TooFewAgree);
}

TEST(FitLabels, ADroppedPointIsReadBackWhereTheRowShowsDecimals) {
  // "-2.5", "2.5" and "5.0" read without their points; "-5.0" and "0.0" with.
  std::vector<LabelReading> readings =
      Readings({{100, "-5.0"}, {200, "-25"}, {300, "0.0"}, {400, "25"}, {500, "50"}});
  // Read without their points, -25, 0, 25 and 50 rise by 0.25 per pixel, which asks for -50 at
  // 100, so the four outvote the correctly read -5.0.
  const LabelFit plain = FitLabels(readings, {}, 5);
  ASSERT_EQ(plain.problem, FindProblem::None);
  EXPECT_FALSE(plain.used[0]);  // -5 does not fit -25, 0, 25, 50
  for (const std::size_t i : {1, 3, 4}) {
    // Gives -2.5, 2.5 and 5 as a further reading; the plain ones stay, so the fit has to choose.
    // Labels 0 and 2 showed their points and get none.
    readings[i].lostPoint = LabelValue{readings[i].withPoint->value / 10, AxisKind::Number};
  }
  // With the points back, -5, -2.5, 0, 2.5 and 5 rise by 0.025 per pixel, and five labels agree
  // instead of four.
  const LabelFit lost = FitLabels(readings, {}, 5);
  ASSERT_EQ(lost.problem, FindProblem::None);
  EXPECT_TRUE(lost.lost);
  EXPECT_EQ(lost.used, (std::vector<bool>{true, true, true, true, true}));
}

TEST(FitLabels, AFactorMultipliesTheNumbersAndASnappedTickHasItsHalfPixel) {
  std::vector<LabelReading> readings = Readings({{100, "0"}, {200, "1"}, {300.45, "2"}});
  EXPECT_EQ(FitLabels(readings, {1e6, 0}, 3).problem, FindProblem::None);
  // The positions 100, 200.8 and 299.2 are now so uneven that any evenly spaced line misses at
  // least one by 0.6 of a pixel or more.
  readings[1].position = 200.8;
  readings[2].position = 299.2;
  EXPECT_EQ(FitLabels(readings, {}, 3).problem, FindProblem::LooseFit);
  // Only the slack changes, by reference in the same readings, so it alone turns the refusal into
  // a fit.
  for (LabelReading& r : readings) {
    r.slack = 0.5;
  }
  EXPECT_EQ(FitLabels(readings, {}, 3).problem, FindProblem::None);
}

}  // namespace
}  // namespace vantrel
