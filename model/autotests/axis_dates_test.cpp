// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/axis_dates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace vantrel {
namespace {

// Differences of DateSeconds are compared against multiples of this, so it is a double of seconds
// as they are.
constexpr double kDay = 86400;

TEST(DateSeconds, CountsFromTheEpochOverLeapYearsBothWays) {
  EXPECT_EQ(DateSeconds(1970, 1, 1), 0);
  EXPECT_EQ(DateSeconds(2024, 3, 15, 12, 30), 1710505800);
  EXPECT_EQ(DateSeconds(2000, 3, 1) - DateSeconds(2000, 2, 28), 2 * kDay);  // 2000 leaps
  EXPECT_EQ(DateSeconds(1900, 3, 1) - DateSeconds(1900, 2, 28), kDay);      // 1900 does not
  // The date counts back from the epoch and the time of day forward from midnight: -86400 + 86370
  // = -30.
  EXPECT_EQ(DateSeconds(1969, 12, 31, 23, 59, 30), -30);
  // Whole seconds of this size are exact in a double, so the way through CivilOf and back must
  // give the very same number. The negative values need the day rounded down: cut towards zero,
  // -30 would fall on 1970-01-01 with a time below midnight.
  for (const double seconds : {0.0, -30.0, 1710505800.0, -2208988800.0, 253402300799.0}) {
    const CivilTime t = CivilOf(seconds);
    EXPECT_EQ(DateSeconds(t.year, t.month, t.day, t.hour, t.minute, t.second), seconds);
  }
}

TEST(ParseDateValue, TakesTheIsoFormsAYearAndAMonthByName) {
  // Parts left out take their first value, so "2024-03" is 1 March and "2024" is 1 January. The
  // fraction .25 is exact in binary, which lets the loop compare with no tolerance.
  const std::pair<const char*, double> cases[] = {
      {"2024-03-15", DateSeconds(2024, 3, 15)},
      {" 2024-03-15 ", DateSeconds(2024, 3, 15)},
      {"2024-03-15 12:30", DateSeconds(2024, 3, 15, 12, 30)},
      {"2024-03-15T12:30", DateSeconds(2024, 3, 15, 12, 30)},
      {"2024-03-15T12:30:45", DateSeconds(2024, 3, 15, 12, 30, 45)},
      {"2024-03-15 00:00:00.25", DateSeconds(2024, 3, 15) + 0.25},
      {"2024-03", DateSeconds(2024, 3, 1)},
      {"2024", DateSeconds(2024, 1, 1)},
      {"Mar 2024", DateSeconds(2024, 3, 1)},
      {"march 2024", DateSeconds(2024, 3, 1)},
      {"Sept 2024", DateSeconds(2024, 9, 1)},
      {"Dec. 1999", DateSeconds(1999, 12, 1)},
      {"2024-02-29", DateSeconds(2024, 2, 29)},
  };
  for (const auto& [text, seconds] : cases) {
    EXPECT_EQ(ParseDateValue(text), std::optional<double>(seconds)) << text;
  }
}

TEST(ParseDateValue, RefusesWhatIsNoDate) {
  // Most of these are near a form that is taken: a day or month out of range, a month of one
  // digit, an hour without minutes, text left over after a whole date.
  for (const char* text :
       {"", "2023-02-29", "2024-13", "2024-00-10", "2024-3-15", "24-03-15", "999", "12:30",
        "2024-03-15 24:00", "2024-03-15 12", "2024-03-15T12:30:", "Mar", "Mar 24", "Foo 2024",
        "2024/03/15", "15.03.2024", "2024-03-15x", "1.5", "-2024"}) {
    EXPECT_EQ(ParseDateValue(text), std::nullopt) << text;
  }
}

TEST(DateText, WritesIsoToThePrecisionAPixelNeeds) {
  EXPECT_EQ(PrecisionFor(3 * kDay), DatePrecision::Day);
  // The sign of the step does not count: a day backwards needs no finer text than a day forwards.
  EXPECT_EQ(PrecisionFor(-kDay), DatePrecision::Day);
  EXPECT_EQ(PrecisionFor(600), DatePrecision::Minute);
  EXPECT_EQ(PrecisionFor(5), DatePrecision::Second);
  EXPECT_EQ(PrecisionFor(0.01), DatePrecision::Millisecond);
  // One time serves all four precisions. Its 5.25 seconds are under half a minute, so the minute
  // stays 12:30, while the day, past its half, moves on.
  const double t = DateSeconds(2024, 3, 15, 12, 30, 5.25);
  EXPECT_EQ(DateText(t, DatePrecision::Day), "2024-03-16");  // past noon: rounds up
  EXPECT_EQ(DateText(t, DatePrecision::Minute), "2024-03-15T12:30");
  EXPECT_EQ(DateText(t, DatePrecision::Second), "2024-03-15T12:30:05");
  EXPECT_EQ(DateText(t, DatePrecision::Millisecond), "2024-03-15T12:30:05.250");
  // A rounding that carries into the next minute, hour and day.
  EXPECT_EQ(DateText(DateSeconds(2024, 12, 31, 23, 59, 59.9996), DatePrecision::Millisecond),
            "2025-01-01T00:00:00.000");
  // -0.4 is nearest to second 0 and so gives the epoch itself; -1 is a whole second and belongs to
  // the day before.
  EXPECT_EQ(DateText(-0.4, DatePrecision::Second), "1970-01-01T00:00:00");
  EXPECT_EQ(DateText(-1, DatePrecision::Second), "1969-12-31T23:59:59");
}

}  // namespace
}  // namespace vantrel
