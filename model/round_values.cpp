// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/round_values.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

constexpr int kMantissas[] = {1, 2, 5};
constexpr int kMostLines = 10;

double PowerOfTen(int exponent) {
  // Exact for the powers a double holds exactly, the nearest otherwise.
  return std::pow(10.0, exponent);
}

// The first and last multiples of `step` inside [low, high].
std::pair<long long, long long> MultiplesWithin(double low, double high, const RoundStep& step) {
  const double value = step.Value();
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
  return exponent >= 0 ? units * PowerOfTen(exponent) : units / PowerOfTen(-exponent);
}

RoundStep StepForAtMost(double low, double high, int most) {
  const double span = high - low;
  // Starts a decade below the step that the span alone would ask for, and
  // goes up until the multiples are few enough.
  RoundStep step{1, static_cast<int>(std::floor(std::log10(span / most))) - 1};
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
  if (!(low < high) || !std::isfinite(low) || !std::isfinite(high)) {
    return {};
  }
  if (scale == AxisScale::Linear || !(low > 0)) {
    return LinearValues(low, high);
  }
  const int firstDecade = static_cast<int>(std::floor(std::log10(low)));
  const int lastDecade = static_cast<int>(std::floor(std::log10(high)));
  const int decades = lastDecade - firstDecade;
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
      if (value >= low * (1 - 1e-12) && value <= high * (1 + 1e-12)) {
        values.push_back(value);
      }
    }
  }
  if (values.size() < 3 && decades <= 1) {
    return LinearValues(low, high);
  }
  return values;
}

}  // namespace vantrel
