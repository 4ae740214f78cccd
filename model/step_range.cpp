// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/step_range.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "model/axes.h"

namespace vantrel {

namespace {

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

StepRange ReadStepRange(std::string_view start, std::string_view step, std::string_view end) {
  StepRange range{Number(start), Number(step), Number(end)};
  StepRowCount(range);
  return range;
}

std::int64_t StepRowCount(const StepRange& range) {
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
  return static_cast<std::int64_t>(std::floor(steps + 1e-9)) + 1;
}

double StepX(const StepRange& range, std::int64_t row) {
  const double x = range.start + static_cast<double>(row) * range.step;
  char text[40];
  const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 15);
  double cut = x;
  std::from_chars(text, written.ptr, cut);
  return cut;
}

}  // namespace vantrel
