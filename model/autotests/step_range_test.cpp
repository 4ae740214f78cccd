// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/step_range.h"

#include <gtest/gtest.h>

#include "model/axes.h"

namespace vantrel {
namespace {

// Checks a start, step and end range: its row values, its row count and the reading of its three
// texts. Both ends count, so 0 to 1 by 0.1 has 11 rows, and 0 to 999999 by 1 just reaches
// kMaxStepRows.
TEST(StepRange, RowXIsTheDecimalOfTheStep) {
  EXPECT_EQ(ShortestText(StepX({0, 0.1, 1}, 3)), "0.3");
  EXPECT_EQ(ShortestText(StepX({0.7, 0.1, 2}, 7)), "1.4");
  EXPECT_EQ(StepRowCount({0, 0.1, 1}), 11);
  EXPECT_EQ(StepRowCount({0, 1, 999999}), kMaxStepRows);
}

struct RangeCase {
  const char* start;
  const char* step;
  const char* end;
  StepProblem problem;
};

TEST(StepRange, BadRangesAreRefusedWithTheirReason) {
  // An end of 1000000 is one row too many. A step of 1e-300 asks for about 1e300 rows, more than
  // an integer holds, and must still be refused as too many.
  const RangeCase cases[] = {
      {"a", "1", "2", StepProblem::NotANumber},
      {"0", "1,5.", "2", StepProblem::NotANumber},
      {"0", "1", "1e400", StepProblem::NotANumber},
      {"0", "0", "1", StepProblem::StepNotAbove0},
      {"0", "-0,5", "1", StepProblem::StepNotAbove0},
      {"2", "1", "1", StepProblem::EndBeforeStart},
      {"0", "1", "1000000", StepProblem::TooManyRows},
      {"0", "1e-300", "1", StepProblem::TooManyRows},
  };
  for (const RangeCase& c : cases) {
    try {
      ReadStepRange(c.start, c.step, c.end);
      ADD_FAILURE() << c.start << " " << c.step << " " << c.end << ": nothing refused";
    } catch (const EStepError& error) {
      EXPECT_EQ(error.Fault().problem, c.problem) << c.start << " " << c.step << " " << c.end;
    }
  }
  // Leading blanks, a decimal comma and exponents are accepted.
  const StepRange good = ReadStepRange(" 0,5", "2,5e-1", "1e1");
  EXPECT_EQ(good.start, 0.5);
  EXPECT_EQ(good.step, 0.25);
  EXPECT_EQ(good.end, 10);
}

}  // namespace
}  // namespace vantrel
