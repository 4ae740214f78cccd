// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/axes.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "platform/core/numbers.h"

namespace vantrel {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The value the fit works in: the value itself, or its log10.
double Transformed(AxisScale scale, double value) {
  return scale == AxisScale::Logarithmic ? std::log10(value) : value;
}

[[noreturn]] void Refuse(Axis axis, AxesProblem problem, double value = 0) {
  AxesFault fault;
  fault.problem = problem;
  fault.axis = axis;
  fault.value = value;
  throw EAxesError(std::move(fault));
}

void CheckPositive(Axis axis, AxisScale scale, double value) {
  if (scale == AxisScale::Logarithmic && !(value > 0)) {
    Refuse(axis, AxesProblem::NotAboveZero, value);
  }
}

// Twice the signed area of the triangle a, b, c, exact for any int pixels.
std::int64_t Cross(const AxisPoint& a, const AxisPoint& b, const AxisPoint& c) {
  return (std::int64_t{b.x} - a.x) * (std::int64_t{c.height} - a.height) -
         (std::int64_t{b.height} - a.height) * (std::int64_t{c.x} - a.x);
}

bool OnOneLine(const std::vector<AxisPoint>& points) {
  // The first point that differs from the first one spans the line, if any.
  const AxisPoint& first = points.front();
  const AxisPoint* second = nullptr;
  for (const AxisPoint& p : points) {
    if (p.x != first.x || p.height != first.height) {
      second = &p;
      break;
    }
  }
  if (!second) {
    return true;
  }
  for (const AxisPoint& p : points) {
    if (Cross(first, *second, p) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

const char* AxisName(Axis axis) {
  return axis == Axis::X ? "X" : "Y";
}

std::optional<double> ParseAxisValue(std::string_view text) {
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() == ' ') {
    text.remove_suffix(1);
  }
  // Checked against the grammar first: from_chars alone would take "inf",
  // "nan" and hexadecimal forms.
  std::string plain;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') {
      plain += '-';
    }
    ++i;
  }
  int digits = 0;
  while (i < text.size() && IsDigit(text[i])) {
    plain += text[i++];
    ++digits;
  }
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    plain += '.';
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      plain += text[i++];
      ++digits;
    }
  }
  if (digits == 0) {
    return std::nullopt;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      plain += text[i++];
    }
    int exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
      plain += text[i++];
      ++exponentDigits;
    }
    if (exponentDigits == 0) {
      return std::nullopt;
    }
  }
  if (i != text.size()) {
    return std::nullopt;
  }
  double value = 0;
  const char* end = plain.data() + plain.size();
  const auto [ptr, error] = std::from_chars(plain.data(), end, value);
  if (error != std::errc() || ptr != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string ShortestText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

double AxisFit::ValueAt(double x, double height) const {
  const double t =
      plane ? a + bx * x + bh * height
            : fromValue + ((alongHeight ? height : x) - from) * (toValue - fromValue) / (to - from);
  return scale == AxisScale::Logarithmic ? std::pow(10.0, t) : t;
}

double AxisFit::Residual(const AxisPoint& point) const {
  const double miss = a + bx * point.x + bh * point.height - Transformed(scale, point.value);
  return std::abs(miss) / std::hypot(bx, bh);
}

AxisFit FitAxis(Axis axis, AxisScale scale, const std::vector<AxisPoint>& points) {
  if (points.size() < 2) {
    Refuse(axis, AxesProblem::TooFewPoints);
  }
  for (const AxisPoint& p : points) {
    CheckPositive(axis, scale, p.value);
  }
  AxisFit fit;
  fit.scale = scale;
  if (points.size() == 2) {
    const AxisPoint& p = points[0];
    const AxisPoint& q = points[1];
    const int pp = axis == Axis::X ? p.x : p.height;
    const int qp = axis == Axis::X ? q.x : q.height;
    if (pp == qp) {
      Refuse(axis, axis == Axis::X ? AxesProblem::SameColumn : AxesProblem::SameHeight);
    }
    const double tp = Transformed(scale, p.value);
    const double tq = Transformed(scale, q.value);
    const double slope = (tq - tp) / (double(qp) - double(pp));
    (axis == Axis::X ? fit.bx : fit.bh) = slope;
    fit.a = tp - slope * pp;
    fit.alongHeight = axis == Axis::Y;
    fit.from = pp;
    fit.to = qp;
    fit.fromValue = tp;
    fit.toValue = tq;
  } else {
    if (OnOneLine(points)) {
      Refuse(axis, AxesProblem::OnOneLine);
    }
    // Least squares over centred coordinates, in extended precision.
    long double mx = 0, mh = 0, mv = 0;
    for (const AxisPoint& p : points) {
      mx += p.x;
      mh += p.height;
      mv += Transformed(scale, p.value);
    }
    const long double n = static_cast<long double>(points.size());
    mx /= n;
    mh /= n;
    mv /= n;
    long double sxx = 0, sxh = 0, shh = 0, sxv = 0, shv = 0;
    for (const AxisPoint& p : points) {
      const long double dx = p.x - mx;
      const long double dh = p.height - mh;
      const long double dv = Transformed(scale, p.value) - mv;
      sxx += dx * dx;
      sxh += dx * dh;
      shh += dh * dh;
      sxv += dx * dv;
      shv += dh * dv;
    }
    const long double det = sxx * shh - sxh * sxh;
    const long double bx = (sxv * shh - shv * sxh) / det;
    const long double bh = (shv * sxx - sxv * sxh) / det;
    fit.plane = true;
    fit.bx = static_cast<double>(bx);
    fit.bh = static_cast<double>(bh);
    fit.a = static_cast<double>(mv - bx * mx - bh * mh);
  }
  if (!(std::hypot(fit.bx, fit.bh) > 0) || !std::isfinite(fit.a)) {
    Refuse(axis, AxesProblem::SameValue);
  }
  return fit;
}

Calibration::Calibration() {
  Refit(Axis::X);
  Refit(Axis::Y);
}

void Calibration::AddPoint(Axis axis, const AxisPoint& point) {
  CheckPositive(axis, Scale(axis), point.value);
  axes_[Index(axis)].points.push_back(point);
  Refit(axis);
}

void Calibration::RemovePoint(Axis axis, std::size_t index) {
  std::vector<AxisPoint>& points = axes_[Index(axis)].points;
  if (index < points.size()) {
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(index));
    Refit(axis);
  }
}

void Calibration::SetScale(Axis axis, AxisScale scale) {
  for (const AxisPoint& p : Points(axis)) {
    CheckPositive(axis, scale, p.value);
  }
  axes_[Index(axis)].scale = scale;
  Refit(axis);
}

const AxisFit* Calibration::Fit(Axis axis) const {
  const std::optional<AxisFit>& fit = axes_[Index(axis)].fit;
  return fit ? &*fit : nullptr;
}

void Calibration::Refit(Axis axis) {
  AxisData& data = axes_[Index(axis)];
  data.fit.reset();
  data.problem = {};
  try {
    data.fit = FitAxis(axis, data.scale, data.points);
  } catch (const EAxesError& error) {
    data.problem = error.Fault();
  }
}

std::string Calibration::ToText() const {
  std::string text;
  for (Axis axis : {Axis::X, Axis::Y}) {
    text += "scale ";
    text += axis == Axis::X ? "x " : "y ";
    text += Scale(axis) == AxisScale::Logarithmic ? "log\n" : "linear\n";
  }
  for (Axis axis : {Axis::X, Axis::Y}) {
    for (const AxisPoint& p : Points(axis)) {
      text += axis == Axis::X ? "x " : "y ";
      text += IntToStr(p.x) + " " + IntToStr(p.height) + " " + ShortestText(p.value) + "\n";
    }
  }
  return text;
}

namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') {
      ++i;
    }
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') {
      ++i;
    }
    if (i > start) {
      words.push_back(line.substr(start, i - start));
    }
  }
  return words;
}

std::optional<Axis> AxisWord(std::string_view word) {
  if (word == "x") {
    return Axis::X;
  }
  if (word == "y") {
    return Axis::Y;
  }
  return std::nullopt;
}

}  // namespace

Calibration Calibration::FromText(std::string_view text) {
  Calibration calibration;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) {
      continue;
    }
    bool good = false;
    if (words[0] == "scale" && words.size() == 3) {
      const std::optional<Axis> axis = AxisWord(words[1]);
      if (axis && (words[2] == "linear" || words[2] == "log")) {
        calibration.axes_[Index(*axis)].scale =
            words[2] == "log" ? AxisScale::Logarithmic : AxisScale::Linear;
        good = true;
      }
    } else if (words.size() == 4) {
      const std::optional<Axis> axis = AxisWord(words[0]);
      // Only plain decimals: the file is written so, and anything else is damage.
      const std::optional<int> x = PlainDecimal(words[1]);
      const std::optional<int> height = PlainDecimal(words[2]);
      const std::optional<double> value =
          words[3].find(',') == std::string_view::npos ? ParseAxisValue(words[3]) : std::nullopt;
      if (axis && x && height && value) {
        calibration.axes_[Index(*axis)].points.push_back({*x, *height, *value});
        good = true;
      }
    }
    if (!good) {
      AxesFault fault;
      fault.problem = AxesProblem::UnreadableLine;
      fault.line = lineNumber;
      fault.lineText = std::string(line.substr(0, 80));
      throw EAxesError(std::move(fault));
    }
  }
  for (Axis axis : {Axis::X, Axis::Y}) {
    for (const AxisPoint& p : calibration.Points(axis)) {
      CheckPositive(axis, calibration.Scale(axis), p.value);
    }
    calibration.Refit(axis);
  }
  return calibration;
}

std::string ChartValuesNote(const Calibration& calibration, int x, int height) {
  if (!calibration.BothFitted()) {
    return {};
  }
  const auto text = [](double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
  };
  return "X " + text(calibration.Fit(Axis::X)->ValueAt(x, height)) + "  Y " +
         text(calibration.Fit(Axis::Y)->ValueAt(x, height));
}

std::string AxesFileName(std::string_view dataFileName) {
  constexpr std::string_view kTableEnding = ".csv";
  if (dataFileName.size() >= kTableEnding.size() &&
      dataFileName.substr(dataFileName.size() - kTableEnding.size()) == kTableEnding) {
    dataFileName.remove_suffix(kTableEnding.size());
  }
  return std::string(dataFileName) + ".axes";
}

}  // namespace vantrel
