// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/axes.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

#include "model/axis_dates.h"
#include "platform/core/numbers.h"

namespace vantrel {

namespace {

// Turns reference points into a formula per axis that maps picture pixels to chart values, and
// keeps points and settings as lines of text. A change to a Calibration is checked first, then
// stored, then passed to Refit, which calls FitAxis and keeps either the fit or the fault that
// prevented it. On a logarithmic axis the fitting works on log10 of the values, and ValueAt raises
// the result back to a power of ten. FromText fills the axes directly, line by line, so it makes
// the same checks and refits once the last line is read.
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
  // Written as a negation so that NaN is refused too: `value <= 0` would be false for it and let
  // it through to log10.
  if (scale == AxisScale::Logarithmic && !(value > 0)) {
    Refuse(axis, AxesProblem::NotAboveZero, value);
  }
}

bool Whole(double pixel) {
  // The bound lets ToText cast a whole pixel to int without overflow, and it also turns infinity
  // away, which equals its own floor.
  return pixel == std::floor(pixel) && std::abs(pixel) < 2147483648.0;
}

// The sign of twice the signed area of the triangle a, b, c: exact for whole
// pixels, as typed points are.
int Cross(const AxisPoint& a, const AxisPoint& b, const AxisPoint& c) {
  if (Whole(a.x) && Whole(a.height) && Whole(b.x) && Whole(b.height) && Whole(c.x) &&
      Whole(c.height)) {
    const auto i = [](double pixel) { return static_cast<std::int64_t>(pixel); };
    // For a (0, 0), b (10, 0) and c (5, 5) this is 10 * 5 - 0 * 5 = 50, so the sign is 1; with c
    // (5, 0) it is 0 and the three lie on one line.
    const std::int64_t area = (i(b.x) - i(a.x)) * (i(c.height) - i(a.height)) -
                              (i(b.height) - i(a.height)) * (i(c.x) - i(a.x));
    return area > 0 ? 1 : area < 0 ? -1 : 0;
  }
  // One operand of each subtraction is widened first, so the differences and products are all
  // worked out in long double.
  const long double area =
      (static_cast<long double>(b.x) - a.x) * (static_cast<long double>(c.height) - a.height) -
      (static_cast<long double>(b.height) - a.height) * (static_cast<long double>(c.x) - a.x);
  return area > 0 ? 1 : area < 0 ? -1 : 0;
}

// Needs at least one point, since it reads front(). FitAxis asks this before its plane fit, whose
// determinant is 0 for points on one line.
bool OnOneLine(const std::vector<AxisPoint>& points) {
  // The first point that differs from the first one spans the line, if any.
  const AxisPoint& first = points.front();
  const AxisPoint* second = nullptr;
  for (const AxisPoint& p : points) {
    // Cross gives 0 for every p when its first two points coincide, so a repeated first point has
    // to be passed over, or any set starting with a duplicate would look straight.
    if (p.x != first.x || p.height != first.height) {
      second = &p;
      break;
    }
  }
  // All points coincide, which fixes no plane either.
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

// Rebuilds the text in `plain` in the one spelling from_chars takes, checking it on the way: "
// +2,5E+4 " becomes "2.5e+4" and gives 25000.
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
  // A leading plus is dropped because from_chars refuses it there; in the exponent below it is
  // accepted and copied as it stands.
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
  // The count covers both sides of the decimal mark, so "5." and ".5" pass while "-" and "." do
  // not.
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
  // Anything left over refuses the whole text. In "1,234.5" the comma is taken as the decimal mark
  // and the scan stops at the point, so it is refused, whereas "1,234" reads as 1.234.
  if (i != text.size()) {
    return std::nullopt;
  }
  double value = 0;
  const char* end = plain.data() + plain.size();
  const auto [ptr, error] = std::from_chars(plain.data(), end, value);
  // The grammar above sets no limit on size, so "1e999" gets this far and is refused through
  // `error`.
  if (error != std::errc() || ptr != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string ShortestText(double value) {
  // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
  // to_chars writes no terminating zero, hence the string is built from its end pointer.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

double AlongAxis(Axis axis, const AxisLean& lean, double x, double height) {
  // For X, a line of one result u satisfies x * (1 - along * u) = u + height * (lean + k * u). Its
  // lean is `lean` at u = 0 and changes there by k + along * lean per unit of u, which is `fan`
  // with this k. Y is the same with x and height exchanged.
  const double k = lean.fan - lean.along * lean.lean;
  return axis == Axis::X ? (x - lean.lean * height) / (1 + lean.along * x + k * height)
                         : (height - lean.lean * x) / (1 + lean.along * height + k * x);
}

double AxisFit::ValueAt(double x, double height) const {
  // The aligned form divides by to - from, which the fits keep from being 0. On a logarithmic axis
  // the interpolation runs between logarithms: halfway between 1 and 100 t is 1, and the value is
  // 10.
  const double t =
      plane ? (a + bx * x + bh * height) / (1 + dx * x + dh * height)
            : fromValue + ((alongHeight ? height : x) - from) * (toValue - fromValue) / (to - from);
  return scale == AxisScale::Logarithmic ? std::pow(10.0, t) : t;
}

double AxisFit::Residual(const AxisPoint& point) const {
  // With a divisor of 1 the fit is a flat plane, and the miss in value over the plane's steepness
  // is the exact distance in pixels: a miss of 1 at 0.5 per pixel is 2 pixels. Aligned fits work
  // here too, as they also fill a, bx and bh.
  if (dx == 0 && dh == 0) {
    const double miss = a + bx * point.x + bh * point.height - Transformed(scale, point.value);
    return std::abs(miss) / std::hypot(bx, bh);
  }
  // Through the value's gradient at the point: the divisor bends it.
  const double divisor = 1 + dx * point.x + dh * point.height;
  const double t = (a + bx * point.x + bh * point.height) / divisor;
  // Quotient rule: the derivative of N / D is (N' - t * D') / D with t = N / D. The distance found
  // this way is a first-order one, close for small misses.
  const double gx = (bx - t * dx) / divisor;
  const double gh = (bh - t * dh) / divisor;
  return std::abs(t - Transformed(scale, point.value)) / std::hypot(gx, gh);
}

namespace {

// The least-squares fit of a found axis along u (see FitAxis).
AxisFit FitAlongLean(Axis axis, AxisScale scale, const std::vector<AxisPoint>& points,
                     AxisLean leaning) {
  const double lean = leaning.lean;
  const double fan = leaning.fan;
  // The divisor's terms along the axis and across it: the lines of one value
  // meet where it is 0 (see AlongAxis).
  const double g = leaning.along;
  const double k = fan - g * lean;
  // Reduces each point to its single position u along the axis, after which the fit is an ordinary
  // straight line of transformed value against u.
  const auto along = [axis, leaning](const AxisPoint& p) {
    return AlongAxis(axis, leaning, p.x, p.height);
  };
  // Means are taken out before the products are summed, so that large positions do not swamp the
  // small differences that carry the slope. FitAxis has already refused fewer than two points, so
  // n is not 0.
  long double mu = 0, mv = 0;
  for (const AxisPoint& p : points) {
    mu += along(p);
    mv += Transformed(scale, p.value);
  }
  const long double n = static_cast<long double>(points.size());
  mu /= n;
  mv /= n;
  long double suu = 0, suv = 0;
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (const AxisPoint& p : points) {
    const double u = along(p);
    low = std::min(low, u);
    high = std::max(high, u);
    suu += (u - mu) * (u - mu);
    suv += (u - mu) * (Transformed(scale, p.value) - mv);
  }
  // With equal positions suu is 0 and the slope undefined. What counts is u, not the raw pixel:
  // with a lean of 0.1 the X points (15, 50) and (20, 100) both have u = 10 and are refused,
  // although their columns differ.
  if (!(low < high)) {
    Refuse(axis, axis == Axis::X ? AxesProblem::SameColumn : AxesProblem::SameHeight);
  }
  const double slope = static_cast<double>(suv / suu);
  AxisFit fit;
  fit.found = true;
  fit.scale = scale;
  fit.a = static_cast<double>(mv - suv / suu * mu);
  // (a + slope * (x - lean * h) / (1 + g * x + k * h)), over the divisor (X).
  double& along_ = axis == Axis::X ? fit.bx : fit.bh;
  double& across = axis == Axis::X ? fit.bh : fit.bx;
  // Puts a + slope * u over the common divisor 1 + g * x + k * h: for X the numerator becomes a +
  // (a * g + slope) * x + (a * k - slope * lean) * h. Leaving out the a * g and a * k terms would
  // shift values wherever the divisor is not 1.
  along_ = slope + fit.a * g;
  across = fit.a * k - slope * lean;
  (axis == Axis::X ? fit.dx : fit.dh) = g;
  (axis == Axis::X ? fit.dh : fit.dx) = k;
  if (lean == 0 && fan == 0 && g == 0) {
    // Aligned with the picture: taken between two positions as a two-point
    // fit is, so that exports and the grid treat it alike.
    fit.alongHeight = axis == Axis::Y;
    fit.from = low;
    fit.to = high;
    // Both values come from the fitted line and not from the outermost points, so that
    // interpolating between them agrees with a, bx and bh. Here u is the plain pixel position,
    // since lean, fan and g are all 0.
    fit.fromValue = fit.a + slope * low;
    fit.toValue = fit.a + slope * high;
  } else {
    fit.plane = true;
  }
  return fit;
}

}  // namespace

// A given lean decides the method whatever the number of points; without one, two points give an
// aligned fit and more give a plane. The result's kind stays at its default, and Refit sets it.
AxisFit FitAxis(Axis axis, AxisScale scale, const std::vector<AxisPoint>& points,
                std::optional<AxisLean> lean) {
  if (points.size() < 2) {
    Refuse(axis, AxesProblem::TooFewPoints);
  }
  // Has to come before any branch, as each of them takes log10 of the values on a logarithmic
  // axis.
  for (const AxisPoint& p : points) {
    CheckPositive(axis, scale, p.value);
  }
  AxisFit fit;
  fit.scale = scale;
  if (lean) {
    fit = FitAlongLean(axis, scale, points, *lean);
  } else if (points.size() == 2) {
    const AxisPoint& p = points[0];
    const AxisPoint& q = points[1];
    const double pp = axis == Axis::X ? p.x : p.height;
    const double qp = axis == Axis::X ? q.x : q.height;
    if (pp == qp) {
      Refuse(axis, axis == Axis::X ? AxesProblem::SameColumn : AxesProblem::SameHeight);
    }
    const double tp = Transformed(scale, p.value);
    const double tq = Transformed(scale, q.value);
    // Values 0 and 50 at columns 10 and 110 give a slope of 0.5 and a = -5. The slope form serves
    // Residual and AxisValueText, while ValueAt uses the two end positions stored below, so both
    // forms must describe the same line.
    const double slope = (tq - tp) / (qp - pp);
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
    // The 2 x 2 normal equations, solved by Cramer's rule. The determinant is 0 exactly when the
    // points lie on one line, which is why OnOneLine is asked first.
    const long double det = sxx * shh - sxh * sxh;
    const long double bx = (sxv * shh - shv * sxh) / det;
    const long double bh = (shv * sxx - sxv * sxh) / det;
    fit.plane = true;
    fit.bx = static_cast<double>(bx);
    fit.bh = static_cast<double>(bh);
    // Moves the centred plane back to pixel coordinates: it passes through the mean point at the
    // mean value.
    fit.a = static_cast<double>(mv - bx * mx - bh * mh);
  }
  // Checks the result of all three branches. A fit with no slope gives one value everywhere and
  // would make Residual divide by 0; the negated comparison catches a NaN slope as well.
  if (!(std::hypot(fit.bx, fit.bh) > 0) || !std::isfinite(fit.a)) {
    Refuse(axis, AxesProblem::SameValue);
  }
  return fit;
}

std::string AxisValueText(const AxisFit& fit, double value) {
  if (fit.kind == AxisKind::Date) {
    // The length of (bx, bh) is the seconds one pixel spans, as a date axis is linear. 30 days
    // over 600 pixels are 4320 seconds per pixel, so the text goes down to minutes.
    return DateText(value, PrecisionFor(std::hypot(fit.bx, fit.bh)));
  }
  return ShortestText(value);
}

Calibration::Calibration() {
  // An axis without points has a fault too: refitting here makes Problem() say TooFewPoints from
  // the start instead of None.
  Refit(Axis::X);
  Refit(Axis::Y);
}

void Calibration::AddPoint(Axis axis, const AxisPoint& point) {
  // Checked before the point is stored, so a refusal leaves the list as it was. A point that
  // merely spoils the fit, such as a second one in the same column, is kept, and Refit records the
  // problem.
  CheckPositive(axis, Scale(axis), point.value);
  axes_[Index(axis)].points.push_back(point);
  Refit(axis);
}

void Calibration::RemovePoint(Axis axis, std::size_t index) {
  AxisData& data = axes_[Index(axis)];
  std::vector<AxisPoint>& points = data.points;
  // An index past the end is ignored, with no refit.
  if (index < points.size()) {
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(index));
    // The scale is not reset with the others: an emptied logarithmic axis stays logarithmic.
    if (points.empty()) {
      // An empty axis takes numbers or dates afresh, placed by hand.
      data.kind = AxisKind::Number;
      data.lean.reset();
    }
    Refit(axis);
  }
}

void Calibration::SetScale(Axis axis, AxisScale scale) {
  if (scale == AxisScale::Logarithmic && Kind(axis) == AxisKind::Date) {
    Refuse(axis, AxesProblem::LogDate);
  }
  // Every point is checked before the scale changes; otherwise a refusal halfway would leave a
  // logarithmic axis holding values that have no logarithm.
  for (const AxisPoint& p : Points(axis)) {
    CheckPositive(axis, scale, p.value);
  }
  axes_[Index(axis)].scale = scale;
  Refit(axis);
}

void Calibration::SetKind(Axis axis, AxisKind kind) {
  if (kind == AxisKind::Date && Scale(axis) == AxisScale::Logarithmic) {
    Refuse(axis, AxesProblem::LogDate);
  }
  // The points' values are not converted, just read differently: a number 86400 becomes the start
  // of 1970-01-02.
  axes_[Index(axis)].kind = kind;
  Refit(axis);
}

void Calibration::ReplaceAxis(Axis axis, std::vector<AxisPoint> points, AxisScale scale,
                              AxisKind kind, std::optional<AxisLean> lean) {
  if (kind == AxisKind::Date && scale == AxisScale::Logarithmic) {
    Refuse(axis, AxesProblem::LogDate);
  }
  for (const AxisPoint& p : points) {
    CheckPositive(axis, scale, p.value);
  }
  AxisData& data = axes_[Index(axis)];
  data.points = std::move(points);
  data.scale = scale;
  // Asks data.points, because `points` has been moved from by now. An empty list gets the kind and
  // lean of an emptied axis, as in RemovePoint.
  data.kind = data.points.empty() ? AxisKind::Number : kind;
  data.lean = data.points.empty() ? std::nullopt : lean;
  Refit(axis);
}

const AxisFit* Calibration::Fit(Axis axis) const {
  const std::optional<AxisFit>& fit = axes_[Index(axis)].fit;
  // Points into this object, and Refit resets what it points to, so the pointer must not be held
  // across a change to the axis.
  return fit ? &*fit : nullptr;
}

std::string Calibration::ValueText(Axis axis, double value) const {
  if (const AxisFit* fit = Fit(axis)) {
    return AxisValueText(*fit, value);
  }
  if (Kind(axis) != AxisKind::Date) {
    return ShortestText(value);
  }
  // Takes the coarsest precision that loses nothing: 90000 is no whole number of days but is one
  // of minutes, so it shows as 1970-01-02T01:00.
  const DatePrecision precision = std::fmod(value, 86400) == 0 ? DatePrecision::Day
                                  : std::fmod(value, 60) == 0  ? DatePrecision::Minute
                                  : std::fmod(value, 1) == 0   ? DatePrecision::Second
                                                               : DatePrecision::Millisecond;
  return DateText(value, precision);
}

// Must follow every change to an axis' points, scale, kind or lean. Clearing both results first
// leaves the axis with either a fit or a problem, not a stale one beside a new one.
void Calibration::Refit(Axis axis) {
  AxisData& data = axes_[Index(axis)];
  data.fit.reset();
  data.problem = {};
  try {
    data.fit = FitAxis(axis, data.scale, data.points, data.lean);
    data.fit->kind = data.kind;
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
  // These lines must come before the points: FromText accepts pixels between whole ones just for
  // an axis whose "found" line it has already read.
  for (Axis axis : {Axis::X, Axis::Y}) {
    if (Kind(axis) == AxisKind::Date) {
      text += axis == Axis::X ? "kind x date\n" : "kind y date\n";
    }
    if (const std::optional<AxisLean> lean = Lean(axis)) {
      text += (axis == Axis::X ? "found x " : "found y ") + ShortestText(lean->lean);
      // The numbers are told apart by position, so a fan of 0 is still written when `along`
      // follows it: lean 0.1, fan 0 and along 0.002 give "found x 0.1 0 0.002".
      if (lean->fan != 0 || lean->along != 0) {
        text += " " + ShortestText(lean->fan);
      }
      if (lean->along != 0) {
        text += " " + ShortestText(lean->along);
      }
      text += "\n";
    }
  }
  // A found point's pixel between whole ones in plain decimals, never with
  // an exponent: the file reads no other pixels back.
  const auto pixel = [](double value) {
    if (Whole(value)) {
      return IntToStr(static_cast<int>(value));
    }
    // Fixed notation spells out every zero: a double near 1e308 takes 309 digits and the tiniest
    // ones more than 320 characters.
    char digits[400];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    return std::string(digits, written.ptr);
  };
  for (Axis axis : {Axis::X, Axis::Y}) {
    for (const AxisPoint& p : Points(axis)) {
      text += axis == Axis::X ? "x " : "y ";
      text += pixel(p.x) + " " + pixel(p.height) + " " + ShortestText(p.value) + "\n";
    }
  }
  return text;
}

namespace {

// The words are views into `line`, valid as long as its text is. Runs of spaces count as one
// separator, while a tab stays part of a word.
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

// A found point's pixel: digits with a decimal point (and a sign), as
// ShortestText writes one between whole pixels.
constexpr double kFarthestPixel = 1e9;

std::optional<double> FractionalPixel(std::string_view word) {
  std::size_t i = !word.empty() && word[0] == '-' ? 1 : 0;
  const std::size_t point = word.find('.');
  // Needs a digit on both sides of the point, so "0.5" and "-0.25" pass, but ".5", "5." and "12"
  // do not. A second point fails the digit test below.
  if (point == std::string_view::npos || point == i || point + 1 == word.size()) {
    return std::nullopt;
  }
  for (; i < word.size(); ++i) {
    if (i != point && !IsDigit(word[i])) {
      return std::nullopt;
    }
  }
  // Within a picture's reach (the pixel limit's side and more): a pixel
  // beyond it is damage, and a whole one is written back as an int.
  const std::optional<double> value = ParseAxisValue(word);
  return value && std::abs(*value) <= kFarthestPixel ? value : std::nullopt;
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
    // After a last line without LF this is one past the size, which ends the loop.
    start = end + 1;
    // Blank lines are counted too, so the number in a fault matches the line in the file.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) {
      continue;
    }
    // Stays false unless a branch accepts the whole line, so unknown words, a wrong count and a
    // bad number all end in the one refusal below.
    bool good = false;
    if (words[0] == "scale" && words.size() == 3) {
      const std::optional<Axis> axis = AxisWord(words[1]);
      if (axis && (words[2] == "linear" || words[2] == "log")) {
        // Set directly and not through SetScale, since the axis is incomplete while lines are
        // still coming in; the loop after this one makes the checks.
        calibration.axes_[Index(*axis)].scale =
            words[2] == "log" ? AxisScale::Logarithmic : AxisScale::Linear;
        good = true;
      }
    } else if (words[0] == "kind" && words.size() == 3) {
      const std::optional<Axis> axis = AxisWord(words[1]);
      if (axis && (words[2] == "date" || words[2] == "number")) {
        calibration.axes_[Index(*axis)].kind =
            words[2] == "date" ? AxisKind::Date : AxisKind::Number;
        good = true;
      }
    } else if (words[0] == "found" && words.size() >= 3 && words.size() <= 5) {
      const std::optional<Axis> axis = AxisWord(words[1]);
      const auto number = [](std::string_view word) {
        // ParseAxisValue takes a comma as the decimal mark for typed text, but ToText writes a
        // point, so a comma is refused here and in a point's value.
        return word.find(',') == std::string_view::npos ? ParseAxisValue(word) : std::nullopt;
      };
      const std::optional<double> lean = number(words[2]);
      const std::optional<double> fan = words.size() >= 4 ? number(words[3]) : 0.0;
      const std::optional<double> along = words.size() == 5 ? number(words[4]) : 0.0;
      if (axis && lean && fan && along) {
        calibration.axes_[Index(*axis)].lean = AxisLean{*lean, *fan, *along};
        good = true;
      }
    } else if (words.size() == 4) {
      const std::optional<Axis> axis = AxisWord(words[0]);
      // Only plain decimals: the file is written so, and anything else is damage.
      // A found axis, named before its points, may have pixels between whole ones.
      const bool found = axis && calibration.axes_[Index(*axis)].lean.has_value();
      const auto pixel = [found](std::string_view word) -> std::optional<double> {
        if (const std::optional<int> whole = PlainDecimal(word)) {
          return *whole;
        }
        return found ? FractionalPixel(word) : std::nullopt;
      };
      const std::optional<double> x = pixel(words[1]);
      const std::optional<double> height = pixel(words[2]);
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
  // Runs after all lines because their order is free for scale and kind: "scale x log" may follow
  // the points it applies to. A throw discards the local calibration.
  for (Axis axis : {Axis::X, Axis::Y}) {
    if (calibration.Kind(axis) == AxisKind::Date &&
        calibration.Scale(axis) == AxisScale::Logarithmic) {
      Refuse(axis, AxesProblem::LogDate);
    }
    for (const AxisPoint& p : calibration.Points(axis)) {
      CheckPositive(axis, calibration.Scale(axis), p.value);
    }
    calibration.Refit(axis);
  }
  return calibration;
}

std::string ChartValuesNote(const Calibration& calibration, int x, int height) {
  // Makes it valid to dereference Fit() for both axes below.
  if (!calibration.BothFitted()) {
    return {};
  }
  const auto text = [](double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
  };
  const auto valueAt = [&](Axis axis) {
    const AxisFit& fit = *calibration.Fit(axis);
    const double value = fit.ValueAt(x, height);
    return fit.kind == AxisKind::Date ? AxisValueText(fit, value) : text(value);
  };
  return "X " + valueAt(Axis::X) + "  Y " + valueAt(Axis::Y);
}

std::optional<double> ParseKindValue(AxisKind kind, std::string_view text) {
  return kind == AxisKind::Date ? ParseDateValue(text) : ParseAxisValue(text);
}

std::string AxesFileName(std::string_view dataFileName) {
  constexpr std::string_view kTableEnding = ".csv";
  // The size is tested first because the subtraction is unsigned and would wrap for a shorter
  // name. The match is case-sensitive: "scan.csv" gives "scan.axes", but "scan.CSV" gives
  // "scan.CSV.axes".
  if (dataFileName.size() >= kTableEnding.size() &&
      dataFileName.substr(dataFileName.size() - kTableEnding.size()) == kTableEnding) {
    dataFileName.remove_suffix(kTableEnding.size());
  }
  return std::string(dataFileName) + ".axes";
}

}  // namespace vantrel
