// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/step_range.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "model/axes.h"

namespace vantrel {

namespace {

// Turns the typed start, step and end into a checked range, and the range into its rows and back
// into texts. ReadStepRange parses and then runs StepRowCount for its checks; refusals here are
// thrown as EStepError. The row count bounds the rows to pass to StepX, which start at 0. On a
// date axis the range holds seconds while the step's text is in days.
[[noreturn]] void Refuse(StepProblem problem, std::string text = {}) {
  throw EStepError({problem, std::move(text)});
}

double Number(std::string_view text) {
  const std::optional<double> value = ParseAxisValue(text);
  if (!value) {
    Refuse(StepProblem::NotANumber, std::string(text));
  }
  return *value;
}

}  // namespace

DatePrecision DateStepPrecision(double step) {
  // Tried from coarse to fine: half a day, 43200, is no whole day but is whole minutes.
  return std::fmod(step, kDaySeconds) == 0 ? DatePrecision::Day
         : std::fmod(step, 60) == 0        ? DatePrecision::Minute
         : std::fmod(step, 1) == 0         ? DatePrecision::Second
                                           : DatePrecision::Millisecond;
}

StepRange ReadStepRange(std::string_view start, std::string_view step, std::string_view end,
                        AxisKind xKind) {
  if (xKind == AxisKind::Date) {
    const auto date = [](std::string_view text) {
      const std::optional<double> value = ParseDateValue(text);
      if (!value) {
        Refuse(StepProblem::NotANumber, std::string(text));
      }
      return *value;
    };
    // Braces evaluate in order, so with several bad texts the first one is reported.
    StepRange range{date(start), Number(step) * kDaySeconds, date(end)};
    StepRowCount(range);
    return range;
  }
  StepRange range{Number(start), Number(step), Number(end)};
  StepRowCount(range);
  return range;
}

std::string StepRangeText(const StepRange& range, int which, AxisKind xKind) {
  if (xKind != AxisKind::Date) {
    return ShortestText(which == 0 ? range.start : which == 1 ? range.step : range.end);
  }
  if (which == 1) {
    return ShortestText(range.step / kDaySeconds);
  }
  return DateText(which == 0 ? range.start : range.end, DateStepPrecision(range.step));
}

std::int64_t StepRowCount(const StepRange& range) {
  // The negated tests here and below also refuse NaN.
  if (!(range.step > 0)) {
    Refuse(StepProblem::StepNotAbove0);
  }
  if (range.end < range.start) {
    Refuse(StepProblem::EndBeforeStart);
  }
  const double steps = (range.end - range.start) / range.step;
  if (!(steps < double(kMaxStepRows))) {
    Refuse(StepProblem::TooManyRows);
  }
  // The start is a row too: 0 to 0.3 by 0.1 gives 2.9999999999999996 steps, which the slack lifts
  // to 3, so 4 rows.
  return static_cast<std::int64_t>(std::floor(steps + 1e-9)) + 1;
}

double StepX(const StepRange& range, std::int64_t row) {
  // Multiplying from the start keeps rounding errors from adding up over the rows.
  const double x = range.start + static_cast<double>(row) * range.step;
  char text[40];
  const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 15);
  double cut = x;
  // The text has no terminating zero, so its end comes from `written.ptr`.
  std::from_chars(text, written.ptr, cut);
  return cut;
}

}  // namespace vantrel
