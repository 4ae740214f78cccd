// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/round_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

// Checks the choice of round values for an axis range and the decimal steps behind it. The
// parameterised cases pass a range and scale to RoundValues and compare the result as text, while
// the plain tests take StepNear and RoundStep alone. Values lie within the range, ends included,
// and ascend even when the range is given reversed.
struct RoundCase {
  const char* name;
  double low;
  double high;
  AxisScale scale;
  std::vector<std::string> values;  // as ShortestText writes them
};

// Text shows a value that is off in its last bit: 3 * 0.1 in binary floating point is
// 0.30000000000000004, not 0.3.
std::vector<std::string> Texts(const std::vector<double>& values) {
  std::vector<std::string> texts;
  for (const double v : values) {
    texts.push_back(ShortestText(v));
  }
  return texts;
}

class RoundValuesTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundValuesTest, GivesTheRoundValuesOfTheRange) {
  const RoundCase& c = GetParam();
  EXPECT_EQ(Texts(RoundValues(c.low, c.high, c.scale)), c.values);
}

// Linear steps are 1, 2 or 5 times a power of ten: Negative keeps step 1 with ten values, while
// Hundred moves on to 20. Logarithmic ranges thin out as they grow, from 1, 2 and 5 per decade to
// whole decades and then to every third one. A range of no width gives no values.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundValuesTest,
    ::testing::Values(
        // Steps of 10 would give 11 lines, so 20.
        RoundCase{"Hundred", 0, 100, AxisScale::Linear, {"0", "20", "40", "60", "80", "100"}},
        RoundCase{"Reversed", 100, 0, AxisScale::Linear, {"0", "20", "40", "60", "80", "100"}},
        RoundCase{"Tenths",
                  0.13,
                  0.87,
                  AxisScale::Linear,
                  {"0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8"}},
        RoundCase{"Negative",
                  -7.5,
                  2.5,
                  AxisScale::Linear,
                  {"-7", "-6", "-5", "-4", "-3", "-2", "-1", "0", "1", "2"}},
        RoundCase{"Fives",
                  3,
                  48,
                  AxisScale::Linear,
                  {"5", "10", "15", "20", "25", "30", "35", "40", "45"}},
        RoundCase{"ThreeDecades",
                  0.634,
                  159.4,
                  AxisScale::Logarithmic,
                  {"1", "2", "5", "10", "20", "50", "100"}},
        RoundCase{"FourDecades", 0.5, 2013, AxisScale::Logarithmic, {"1", "10", "100", "1000"}},
        // 2 and 5 of one decade leave a linear scale's values more telling.
        RoundCase{"InsideADecade",
                  20,
                  80,
                  AxisScale::Logarithmic,
                  {"20", "30", "40", "50", "60", "70", "80"}},
        RoundCase{"ThirtyDecades",
                  1e-10,
                  1e20,
                  AxisScale::Logarithmic,
                  {"1e-10", "1e-07", "1e-04", "0.1", "100", "1e+05", "1e+08", "1e+11", "1e+14",
                   "1e+17", "1e+20"}},
        RoundCase{"Empty", 5, 5, AxisScale::Linear, {}}),
    [](const ::testing::TestParamInfo<RoundCase>& info) { return std::string(info.param.name); });

// The step is near span / count by ratio, not by difference: 730 / 100 is 7.3, closer to 5 by
// difference, yet 10 is expected. 300 / 100 is 3 and goes down to 2.
TEST(RoundStepTest, StepNearGivesAboutTheCountAsked) {
  struct Case {
    double span;
    int count;
    double step;
  };
  for (const Case& c : {Case{1000, 100, 10}, Case{730, 100, 10}, Case{300, 100, 2},
                        Case{0.04, 100, 0.0005}, Case{16, 100, 0.2}}) {
    EXPECT_EQ(StepNear(c.span, c.count).Value(), c.step) << c.span;
  }
}

// A RoundStep is a digit and a power of ten, so {2, -3} is 0.002 and seven of them must give
// exactly 0.014.
TEST(RoundStepTest, MultiplesAreTheDecimalsTheyStandFor) {
  EXPECT_EQ(ShortestText(RoundStep{1, -1}.Times(3)), "0.3");
  EXPECT_EQ(ShortestText(RoundStep{2, -3}.Times(7)), "0.014");
  EXPECT_EQ(ShortestText(RoundStep{5, 2}.Times(-3)), "-1500");
}

}  // namespace
}  // namespace vantrel
