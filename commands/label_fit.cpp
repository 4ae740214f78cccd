// SPDX-License-Identifier: GPL-3.0-or-later
// FitLabels (axes_finder.h): the robust fit of one axis' labels, with the
// limits that make the finder refuse rather than guess.
#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/axes_finder.h"

namespace vantrel {

namespace {

// A label under one reading: where its tick lies and its value on the scale
// the fit works in.
struct Sample {
  std::size_t index;  // in the readings
  double position;
  double t;
  double slack;
};

// position = c + k * t over the inliers.
struct Line {
  double c = 0;
  double k = 0;
  double At(double t) const { return c + k * t; }
};

struct Trial {
  bool possible = false;
  bool lost = false;  // reading the dropped points
  AxisScale scale = AxisScale::Linear;
  DecimalMark mark = DecimalMark::Point;
  AxisKind kind = AxisKind::Number;
  std::vector<Sample> samples;
  std::vector<bool> in;  // per sample
  int agreeing = 0;
  int readings = 0;  // samples of this reading's kind
  double residual = 0;
  bool ambiguous = false;  // two lines fit as many labels and disagree
  Line line;
  double low = 0, high = 0;  // the labels' span of positions
};

std::vector<bool> Inliers(const std::vector<Sample>& samples, const Line& line, int& count) {
  std::vector<bool> in(samples.size());
  count = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    in[i] = std::abs(samples[i].position - line.At(samples[i].t)) <= kRejectPixels;
    count += in[i];
  }
  return in;
}

bool LeastSquares(const std::vector<Sample>& samples, const std::vector<bool>& in, Line& line) {
  double n = 0, mt = 0, mp = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (in[i]) {
      n += 1;
      mt += samples[i].t;
      mp += samples[i].position;
    }
  }
  if (n < 2) {
    return false;
  }
  mt /= n;
  mp /= n;
  double stt = 0, stp = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (in[i]) {
      stt += (samples[i].t - mt) * (samples[i].t - mt);
      stp += (samples[i].t - mt) * (samples[i].position - mp);
    }
  }
  if (!(stt > 0) || stp == 0) {
    return false;
  }
  line.k = stp / stt;
  line.c = mp - line.k * mt;
  return std::isfinite(line.k) && std::isfinite(line.c);
}

// Refits on the inliers until they stay the same.
Line Settle(const std::vector<Sample>& samples, Line line, std::vector<bool>& in, int& count) {
  for (int round = 0; round < 4; ++round) {
    Line refit;
    if (!LeastSquares(samples, in, refit)) {
      break;
    }
    int refitCount = 0;
    std::vector<bool> refitIn = Inliers(samples, refit, refitCount);
    if (refitCount < count) {
      break;
    }
    line = refit;
    const bool same = refitIn == in;
    in = std::move(refitIn);
    count = refitCount;
    if (same) {
      break;
    }
  }
  return line;
}

// Whether two fits put the same values within kWorstResidual of each other
// over the span of positions, each in its own reading of the values.
bool Agree(const Trial& a, const Trial& b) {
  const auto value = [](const Trial& trial, double position) {
    const double t = (position - trial.line.c) / trial.line.k;
    return trial.scale == AxisScale::Logarithmic ? std::pow(10.0, t) : t;
  };
  const double low = std::min(a.low, b.low);
  const double high = std::max(a.high, b.high);
  const double reach = (high - low) * 0.1;
  for (int i = 0; i <= 10; ++i) {
    const double position = low - reach + (high - low + 2 * reach) * i / 10;
    const double v = value(b, position);
    if (a.scale == AxisScale::Logarithmic && !(v > 0)) {
      return false;
    }
    const double t = a.scale == AxisScale::Logarithmic ? std::log10(v) : v;
    if (!(std::abs(a.line.At(t) - position) <= kWorstResidual)) {
      return false;
    }
  }
  return true;
}

void Robust(Trial& trial) {
  const std::vector<Sample>& samples = trial.samples;
  const std::size_t n = samples.size();
  int best = 0;
  std::vector<Line> tops;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      const Sample& a = samples[i];
      const Sample& b = samples[j];
      if (a.t == b.t || a.position == b.position) {
        continue;
      }
      Line line;
      line.k = (b.position - a.position) / (b.t - a.t);
      line.c = a.position - line.k * a.t;
      int count = 0;
      std::vector<bool> in = Inliers(samples, line, count);
      line = Settle(samples, line, in, count);
      if (count > best) {
        best = count;
        tops.clear();
      }
      if (count == best) {
        tops.push_back(line);
      }
    }
  }
  if (tops.empty()) {
    return;
  }
  trial.line = tops.front();
  trial.in = Inliers(samples, trial.line, trial.agreeing);
  trial.residual = 0;
  trial.low = HUGE_VAL;
  trial.high = -HUGE_VAL;
  for (std::size_t i = 0; i < n; ++i) {
    trial.low = std::min(trial.low, samples[i].position);
    trial.high = std::max(trial.high, samples[i].position);
    if (trial.in[i]) {
      const double miss = std::abs(samples[i].position - trial.line.At(samples[i].t));
      trial.residual = std::max(trial.residual, std::max(miss - samples[i].slack, 0.0));
    }
  }
  for (const Line& other : tops) {
    Trial rival = trial;
    rival.line = other;
    trial.ambiguous = trial.ambiguous || !Agree(trial, rival);
  }
}

Trial TrialOf(const std::vector<LabelReading>& readings, AxisFactor factor, DecimalMark mark,
              AxisScale scale, bool lost) {
  Trial trial;
  trial.scale = scale;
  trial.mark = mark;
  trial.lost = lost;
  const auto valueOf = [mark, lost](const LabelReading& r) -> const std::optional<LabelValue>& {
    if (lost && r.lostPoint) {
      return r.lostPoint;
    }
    return mark == DecimalMark::Point ? r.withPoint : r.withComma;
  };
  int dates = 0;
  int numbers = 0;
  for (const LabelReading& reading : readings) {
    const std::optional<LabelValue>& value = valueOf(reading);
    if (value) {
      (value->kind == AxisKind::Date ? dates : numbers) += 1;
    }
  }
  trial.kind = dates > numbers ? AxisKind::Date : AxisKind::Number;
  if (trial.kind == AxisKind::Date && scale == AxisScale::Logarithmic) {
    return trial;
  }
  trial.readings = std::max(dates, numbers);
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const std::optional<LabelValue>& value = valueOf(readings[i]);
    if (!value || value->kind != trial.kind) {
      continue;
    }
    double v = value->value;
    if (trial.kind == AxisKind::Number) {
      v = v * factor.factor + factor.offset;
    }
    if (scale == AxisScale::Logarithmic) {
      if (!(v > 0)) {
        continue;
      }
      v = std::log10(v);
    }
    trial.samples.push_back({i, readings[i].position, v, readings[i].slack});
  }
  trial.possible = true;
  Robust(trial);
  return trial;
}

// On a linear scale of numbers, the values that agree step evenly: each
// step between neighbours a whole number of the smallest (a label or two
// may be missing, but 1, 3, 6 are no axis' labels).
bool EvenSteps(const Trial& trial) {
  if (trial.scale != AxisScale::Linear || trial.kind != AxisKind::Number) {
    return true;
  }
  std::vector<double> values;
  for (std::size_t i = 0; i < trial.samples.size(); ++i) {
    if (trial.in[i]) {
      values.push_back(trial.samples[i].t);
    }
  }
  std::sort(values.begin(), values.end());
  // The same value twice is one tick read twice (the other axis' first
  // label in line with this one's last): no step.
  values.erase(std::unique(values.begin(), values.end()), values.end());
  double smallest = HUGE_VAL;
  for (std::size_t i = 1; i < values.size(); ++i) {
    smallest = std::min(smallest, values[i] - values[i - 1]);
  }
  for (std::size_t i = 1; i < values.size(); ++i) {
    const double steps = (values[i] - values[i - 1]) / smallest;
    if (!(std::abs(steps - std::round(steps)) <= 0.01)) {
      return false;
    }
  }
  return true;
}

// On a logarithmic scale, the values that agree are those such an axis
// labels: a power of ten times a whole number from 1 to 9 (1, 2, 5, 10, 20;
// 0.3). Years from 1990 to 2020 fit a logarithmic scale within half a pixel
// as well as a linear one, but no program labels a logarithmic axis 1995.
bool LogSteps(const Trial& trial) {
  if (trial.scale != AxisScale::Logarithmic) {
    return true;
  }
  for (std::size_t i = 0; i < trial.samples.size(); ++i) {
    if (trial.in[i]) {
      const double t = trial.samples[i].t;
      const double mantissa = std::pow(10.0, t - std::floor(t + 1e-9));
      if (!(std::abs(mantissa - std::round(mantissa)) <= 1e-6 * mantissa)) {
        return false;
      }
    }
  }
  return true;
}

bool Agreed(const Trial& trial, int words) {
  return trial.possible && trial.agreeing >= kLeastAgreeing &&
         trial.agreeing > trial.readings - trial.agreeing && 2 * trial.agreeing >= words;
}

bool Passes(const Trial& trial, int words) {
  return Agreed(trial, words) && !trial.ambiguous && trial.residual <= kWorstResidual &&
         EvenSteps(trial) && LogSteps(trial);
}

}  // namespace

LabelFit FitLabels(const std::vector<LabelReading>& readings, AxisFactor factor, int words) {
  std::vector<Trial> trials;
  const bool lostPoints = std::any_of(readings.begin(), readings.end(), [](const LabelReading& r) {
    return r.lostPoint.has_value();
  });
  for (const DecimalMark mark : {DecimalMark::Point, DecimalMark::Comma}) {
    for (const AxisScale scale : {AxisScale::Linear, AxisScale::Logarithmic}) {
      trials.push_back(TrialOf(readings, factor, mark, scale, false));
      if (lostPoints && mark == DecimalMark::Point) {
        trials.push_back(TrialOf(readings, factor, mark, scale, true));
      }
    }
  }
  LabelFit fit;
  fit.used.assign(readings.size(), false);
  const Trial* best = nullptr;
  for (const Trial& trial : trials) {
    if (Passes(trial, words) &&
        (!best || trial.agreeing > best->agreeing ||
         (trial.agreeing == best->agreeing && trial.residual < best->residual))) {
      best = &trial;
    }
  }
  if (!best) {
    // The reason of the trial that came nearest.
    const Trial* nearest = nullptr;
    for (const Trial& trial : trials) {
      if (trial.possible && (!nearest || trial.agreeing > nearest->agreeing)) {
        nearest = &trial;
      }
    }
    fit.problem = FindProblem::TooFewAgree;
    if (nearest && Agreed(*nearest, words)) {
      fit.agreeing = nearest->agreeing;
      fit.residual = nearest->residual;
      if (nearest->ambiguous) {
        fit.problem = FindProblem::TwoReadings;
        fit.rival = Rival::Direction;
      } else if (nearest->residual > kWorstResidual) {
        fit.problem = FindProblem::LooseFit;
      } else if (!EvenSteps(*nearest) || !LogSteps(*nearest)) {
        fit.problem = FindProblem::UnevenSteps;
      }
    } else if (nearest) {
      fit.agreeing = nearest->agreeing;
    }
    return fit;
  }
  // Another reading that fits as many labels as well is a guess between two.
  for (const Trial& trial : trials) {
    if (&trial == best || !Passes(trial, words) || trial.agreeing < best->agreeing) {
      continue;
    }
    if (!Agree(*best, trial)) {
      fit.problem = FindProblem::TwoReadings;
      fit.rival =
          trial.mark != best->mark || trial.lost != best->lost ? Rival::DecimalMark : Rival::Scale;
      fit.agreeing = best->agreeing;
      fit.residual = best->residual;
      return fit;
    }
  }
  fit.scale = best->scale;
  fit.mark = best->mark;
  fit.lost = best->lost;
  fit.agreeing = best->agreeing;
  fit.residual = best->residual;
  double squares = 0;
  for (std::size_t i = 0; i < best->samples.size(); ++i) {
    fit.used[best->samples[i].index] = best->in[i];
    if (best->in[i]) {
      const double miss = best->samples[i].position - best->line.At(best->samples[i].t);
      squares += miss * miss;
    }
  }
  fit.rms = std::sqrt(squares / std::max(best->agreeing, 1));
  return fit;
}

}  // namespace vantrel
