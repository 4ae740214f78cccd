// SPDX-License-Identifier: GPL-3.0-or-later
// The X range of the values at a regular step (commands/values_step): its
// start, step and end as the user types them, and why a range is refused.
// The words are ui/texts' (StepFaultMessage).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "model/axes.h"
#include "model/axis_dates.h"
#include "platform/core/errors.h"

namespace vantrel {

constexpr std::int64_t kMaxStepRows = 1000000;

struct StepRange {
  double start = 0;
  double step = 1;
  double end = 0;
};

enum class StepProblem {
  None,
  NotANumber,     // `text` is no number
  StepNotAbove0,  // a step of 0 or less
  EndBeforeStart,
  TooManyRows,  // more than kMaxStepRows
};

// Why a range was refused.
struct StepFault {
  StepProblem problem = StepProblem::None;
  std::string text;
};

class EStepError : public Exception {
 public:
  explicit EStepError(StepFault fault) : Exception(std::string()), fault_(std::move(fault)) {}
  const StepFault& Fault() const { return fault_; }

 private:
  StepFault fault_;
};

// Reads the three texts as the axes' values are read (ParseAxisValue) and
// checks the range; raises EStepError. On a date X axis (`xKind` Date) the
// start and end are dates (ParseDateValue) and the step a number of days.
StepRange ReadStepRange(std::string_view start, std::string_view step, std::string_view end,
                        AxisKind xKind = AxisKind::Number);

// The texts the boxes offer for a range: numbers, or on a date X axis the
// start and end as dates and the step in days.
std::string StepRangeText(const StepRange& range, int which, AxisKind xKind);

// A day in seconds, a date axis' unit; dates at a step of whole days are
// written as days, of whole minutes as minutes.
constexpr double kDaySeconds = 86400;
DatePrecision DateStepPrecision(double step);

// The rows' X values: start + k * step up to the end (a hair of rounding
// allowed), each cut to 15 significant digits so that steps of 0.1 give 0.3
// and not 0.30000000000000004. Raises EStepError for a bad range.
std::int64_t StepRowCount(const StepRange& range);
double StepX(const StepRange& range, std::int64_t row);

}  // namespace vantrel
