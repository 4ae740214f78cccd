// SPDX-License-Identifier: GPL-3.0-or-later
// Round values along an axis: steps of 1, 2 or 5 times a power of ten, and the
// decades with their 2 and 5 on a logarithmic axis. The fitted grid, the plot's
// ticks and the stepped export's default step take them from here. No Qt.
#pragma once

#include <string>
#include <vector>

#include "model/axes.h"

namespace vantrel {

// A step of 1, 2 or 5 times 10^exponent.
struct RoundStep {
  int mantissa = 1;  // 1, 2 or 5
  int exponent = 0;
  double Value() const;
  // k steps, as the nearest double to the decimal k * mantissa * 10^exponent
  // (0.1 * 3 would give 0.30000000000000004).
  double Times(long long k) const;
};

// The smallest round step that gives at most `most` multiples between `low`
// and `high`; `low` < `high`, both finite.
RoundStep StepForAtMost(double low, double high, int most);

// The round step nearest to span / count on a logarithmic scale: about
// `count` steps across the span. `span` > 0.
RoundStep StepNear(double span, int count);

// The round values between `low` and `high` (either order, ends included) to
// draw lines or ticks at: on a linear axis the multiples of the smallest
// round step that gives at most 10 of them; on a logarithmic axis (both ends
// above 0) the decades with their 2 and 5 while the range spans at most three
// decades, the decades alone up to twelve, every n-th decade beyond; a range
// inside one decade that holds fewer than three of those gets the linear
// values instead. Ascending.
std::vector<double> RoundValues(double low, double high, AxisScale scale);

// Round dates between `low` and `high` (seconds, either order): whole years
// (by 1, 2, 5, 10, ... years), months (by 1, 2, 3, 6), days (by 1, 2, 7, 14),
// hours (by 1, 2, 3, 6, 12), minutes or seconds (by 1, 2, 5, 10, 15, 30),
// the finest step that gives at most 10 of them. Ascending.
std::vector<double> RoundDateValues(double low, double high);

// The round values of `fit`'s axis between `low` and `high`: dates on a date
// axis, RoundValues otherwise.
std::vector<double> RoundValuesOf(const AxisFit& fit, double low, double high);

// A round value's text for a tick or a grid line: the shortest number, or on
// a date axis the date to the precision the round dates' step needs.
std::string RoundValueText(const AxisFit& fit, double value, const std::vector<double>& values);

}  // namespace vantrel
