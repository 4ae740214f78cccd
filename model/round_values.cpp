// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/round_values.h"

#include <algorithm>
#include <cmath>

#include "model/axis_dates.h"

namespace vantrel {

namespace {

// Picks the positions for ticks and grid lines on number and date axes. RoundValuesOf sends a date
// axis to RoundDateValues and any other to RoundValues, which walks the decades or falls back to
// LinearValues. Both linear values and long date ranges get their step from StepForAtMost, which
// counts the multiples of growing steps. Shorter date ranges take a step from fixed lists, and
// Clock or Calendar then lists the dates.
constexpr int kMantissas[] = {1, 2, 5};
constexpr int kMostLines = 10;

double PowerOfTen(int exponent) {
  // Exact for the powers a double holds exactly, the nearest otherwise.
  return std::pow(10.0, exponent);
}

// The first and last multiples of `step` inside [low, high].
std::pair<long long, long long> MultiplesWithin(double low, double high, const RoundStep& step) {
  const double value = step.Value();
  // The slack, in steps, keeps an end that is itself a multiple: 0.3 / 0.1 gives
  // 2.9999999999999996, which would otherwise round down to 2.
  return {static_cast<long long>(std::ceil(low / value - 1e-9)),
          static_cast<long long>(std::floor(high / value + 1e-9))};
}

std::vector<double> LinearValues(double low, double high) {
  const RoundStep step = StepForAtMost(low, high, kMostLines);
  const auto [first, last] = MultiplesWithin(low, high, step);
  std::vector<double> values;
  for (long long k = first; k <= last; ++k) {
    values.push_back(step.Times(k));
  }
  return values;
}

}  // namespace

double RoundStep::Value() const {
  return Times(1);
}

double RoundStep::Times(long long k) const {
  const double units = static_cast<double>(k) * mantissa;
  // Negative powers of ten have no exact double, so the whole number of units is divided by the
  // positive power and rounding happens once.
  return exponent >= 0 ? units * PowerOfTen(exponent) : units / PowerOfTen(-exponent);
}

RoundStep StepForAtMost(double low, double high, int most) {
  const double span = high - low;
  // Starts a decade below the step that the span alone would ask for, and
  // goes up until the multiples are few enough.
  RoundStep step{1, static_cast<int>(std::floor(std::log10(span / most))) - 1};
  // For 0 to 100 and at most 10, the search starts at exponent 0: steps 1, 2 and 5 give 101, 51
  // and 21 multiples, 10 gives 11 as both ends count, and 20 gives 6 and is returned.
  for (int tries = 0; tries < 12; ++tries) {
    for (const int mantissa : kMantissas) {
      step.mantissa = mantissa;
      const auto [first, last] = MultiplesWithin(low, high, step);
      if (last - first + 1 <= most) {
        return step;
      }
    }
    ++step.exponent;
  }
  return step;
}

RoundStep StepNear(double span, int count) {
  const double wanted = span / count;
  const int exponent = static_cast<int>(std::floor(std::log10(wanted)));
  RoundStep best{1, exponent};
  double bestMiss = HUGE_VAL;
  // The next decade is tried too, since its 1 may be nearer: for a wanted 8, 10 misses by a ratio
  // of 1.25 and 5 by 1.6.
  for (int e = exponent; e <= exponent + 1; ++e) {
    for (const int mantissa : kMantissas) {
      const RoundStep step{mantissa, e};
      const double miss = std::abs(std::log(step.Value() / wanted));
      if (miss < bestMiss) {
        bestMiss = miss;
        best = step;
      }
    }
  }
  return best;
}

std::vector<double> RoundValues(double low, double high, AxisScale scale) {
  if (low > high) {
    std::swap(low, high);
  }
  // Written as a negation so that NaN, which fails any comparison, also ends here, as do equal
  // ends.
  if (!(low < high) || !std::isfinite(low) || !std::isfinite(high)) {
    return {};
  }
  if (scale == AxisScale::Linear || !(low > 0)) {
    return LinearValues(low, high);
  }
  const int firstDecade = static_cast<int>(std::floor(std::log10(low)));
  const int lastDecade = static_cast<int>(std::floor(std::log10(high)));
  const int decades = lastDecade - firstDecade;
  // Rounded up, so that at most 13 decades are drawn: 24 decades give every second one, 25 every
  // third.
  const int every = decades <= 12 ? 1 : (decades + 11) / 12;
  const bool withTwoAndFive = decades <= 3;
  std::vector<double> values;
  for (int e = firstDecade; e <= lastDecade; ++e) {
    if ((e - firstDecade) % every != 0 && !withTwoAndFive) {
      continue;
    }
    for (const int mantissa : kMantissas) {
      if (mantissa != 1 && !withTwoAndFive) {
        continue;
      }
      const double value = RoundStep{mantissa, e}.Value();
      // The first decade usually starts below `low` and the last may run past `high`, so each
      // candidate is tested; the slack is relative because the values span many magnitudes.
      if (value >= low * (1 - 1e-12) && value <= high * (1 + 1e-12)) {
        values.push_back(value);
      }
    }
  }
  // For 2 to 8 only 2 and 5 are found, so the linear steps give 2, 3, ... 8 instead.
  if (values.size() < 3 && decades <= 1) {
    return LinearValues(low, high);
  }
  return values;
}

}  // namespace vantrel

namespace vantrel {

namespace {

constexpr double kMinute = 60;
constexpr double kHour = 3600;
constexpr double kDay = 86400;

// Whole months from year 0 of a date, and back.
long long MonthsOf(double seconds) {
  const CivilTime t = CivilOf(seconds);
  return static_cast<long long>(t.year) * 12 + (t.month - 1);
}
double MonthStart(long long months) {
  // Rounds down for negative months too: -1 becomes year -1, month 12, where plain division would
  // give year 0 and month 0.
  const long long year = months >= 0 ? months / 12 : -((-months + 11) / 12);
  return DateSeconds(static_cast<int>(year), static_cast<int>(months - year * 12) + 1, 1);
}

std::vector<double> Calendar(double low, double high, long long monthStep) {
  std::vector<double> values;
  long long m = MonthsOf(low);
  // Moves back to a multiple of the step counted from year 0, so steps of 3 begin in January,
  // April, July or October. The second remainder keeps the shift from being negative. The result
  // may lie before `low`, hence the test in the loop.
  m -= ((m % monthStep) + monthStep) % monthStep;
  for (; MonthStart(m) <= high; m += monthStep) {
    if (MonthStart(m) >= low) {
      values.push_back(MonthStart(m));
    }
  }
  return values;
}

std::vector<double> Clock(double low, double high, double step) {
  std::vector<double> values;
  // The steps passed in are whole seconds, so the repeated addition gathers no rounding error.
  // Multiples count from second 0, also for steps of 7 or 14 days.
  for (double v = std::ceil(low / step) * step; v <= high; v += step) {
    values.push_back(v);
  }
  return values;
}

}  // namespace

std::vector<double> RoundDateValues(double low, double high) {
  if (low > high) {
    std::swap(low, high);
  }
  constexpr int kMost = 10;
  if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) {
    return {};
  }
  // The first step that fits wins, so the steps must ascend within each list and from list to
  // list. A span of 45 minutes passes over all the seconds, then 1 and 2 minutes, and takes 5.
  for (const double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0}) {
    if ((high - low) / step <= kMost) {
      return Clock(low, high, step);
    }
  }
  for (const double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0}) {
    if ((high - low) / (step * kMinute) <= kMost) {
      return Clock(low, high, step * kMinute);
    }
  }
  for (const double step : {1.0, 2.0, 3.0, 6.0, 12.0}) {
    if ((high - low) / (step * kHour) <= kMost) {
      return Clock(low, high, step * kHour);
    }
  }
  for (const double step : {1.0, 2.0, 7.0, 14.0}) {
    if ((high - low) / (step * kDay) <= kMost) {
      return Clock(low, high, step * kDay);
    }
  }
  for (const long long months : {1LL, 2LL, 3LL, 6LL}) {
    // The mean month length serves only to choose the step; Calendar finds the true month starts.
    if ((high - low) / (months * 30.4 * kDay) <= kMost) {
      return Calendar(low, high, months);
    }
  }
  const RoundStep years = StepForAtMost(low / (365.2425 * kDay), high / (365.2425 * kDay), kMost);
  // Just past the six-month limit the round step can be half a year, so it is rounded and held to
  // at least one whole year.
  const long long step = std::max<long long>(1, std::llround(years.Value()));
  return Calendar(low, high, step * 12);
}

std::vector<double> RoundValuesOf(const AxisFit& fit, double low, double high) {
  return fit.kind == AxisKind::Date ? RoundDateValues(low, high)
                                    : RoundValues(low, high, fit.scale);
}

std::string RoundValueText(const AxisFit& fit, double value, const std::vector<double>& values) {
  if (fit.kind != AxisKind::Date) {
    return ShortestText(value);
  }
  // As fine as the values need: days when they all fall on midnight.
  DatePrecision precision = DatePrecision::Day;
  for (const double v : values) {
    if (std::fmod(v, kDay) != 0) {
      precision = std::fmod(v, kMinute) == 0 ? DatePrecision::Minute : DatePrecision::Second;
      // Stops at the finest precision, or a later value on a whole minute would set it back to
      // minutes.
      if (precision == DatePrecision::Second) {
        break;
      }
    }
  }
  return DateText(value, precision);
}

}  // namespace vantrel
