// SPDX-License-Identifier: GPL-3.0-or-later
// Axes calibration: reference points that tie picture pixels to the chart's
// own values, the fit of each axis, and the NAME.axes file that keeps them.
// Pixels are stored as the table counts them: pixel x from the left, height
// from 1 at the picture's bottom row. Points typed by hand lie on whole
// pixels; points found from a chart's ticks (Find axes) lie between them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/errors.h"

namespace vantrel {

enum class Axis { X = 0, Y = 1 };
enum class AxisScale { Linear, Logarithmic };
// What an axis' values are: numbers, or dates and times as seconds from
// 1970-01-01 00:00 (model/axis_dates).
enum class AxisKind { Number, Date };

struct AxisPoint {
  double x = 0;       // pixel column
  double height = 0;  // picture height - pixel row
  double value = 0;
  bool operator==(const AxisPoint&) const = default;
};

// Why an axis has no fit, or why a point, a scale or the axes file was
// refused. The words for each are ui/texts' (AxesFaultMessage).
enum class AxesProblem {
  None,
  TooFewPoints,    // fewer than two points
  SameColumn,      // X: two points in the same pixel column
  SameHeight,      // Y: two points at the same height
  OnOneLine,       // three or more points on one line: no plane
  SameValue,       // every point has the same value
  NotAboveZero,    // a value at or below 0 on a logarithmic axis
  UnreadableLine,  // a line of the axes file that is no scale and no point
  LogDate,         // a date axis cannot be logarithmic
};

struct AxesFault {
  AxesProblem problem = AxesProblem::None;
  Axis axis = Axis::X;
  double value = 0;      // NotAboveZero: the value refused
  int line = 0;          // UnreadableLine: its number, from 1
  std::string lineText;  // UnreadableLine: its first 80 bytes
};

// A refused point, scale, fit or axes file. It carries the fault, not words:
// the window turns it into its message (TForm1::RunGuarded).
class EAxesError : public Exception {
 public:
  explicit EAxesError(AxesFault fault) : Exception(std::string()), fault_(std::move(fault)) {}
  const AxesFault& Fault() const { return fault_; }

 private:
  AxesFault fault_;
};

// The value of a text typed for a reference point: optional sign, digits with
// "." or "," as the decimal mark, an optional exponent ("1e-3", "2,5E+4");
// spaces around it are allowed. Anything else, or a value too large for a
// double, gives nullopt.
std::optional<double> ParseAxisValue(std::string_view text);

// The shortest text that reads back as the same double, always with "."
// (std::to_chars, whatever the locale).
std::string ShortestText(double value);

// How a found axis' lines of one value lean across it, in pixels across per
// pixel along them: `lean` where they meet the picture's bottom row (X) or
// left column (Y), changing by `fan` per pixel along the axis on a scan
// seen in a slight perspective, whose lines of one value meet far away.
// In that perspective the scale also shrinks along the axis, the far end's
// pixels holding more of its values: `along` per pixel along it (the other
// axis' fan, which the same tilt of the paper makes).
struct AxisLean {
  double lean = 0;
  double fan = 0;
  double along = 0;
  bool operator==(const AxisLean&) const = default;
};

// Where the line of one value through (x, height) meets the bottom row (X)
// or the left column (Y), in a measure along the axis that its values are
// straight in: for X (x - lean * h) / (1 + along * x + (fan - along * lean)
// * h), whose divisor is 0 where the lines of one value meet.
double AlongAxis(Axis axis, const AxisLean& lean, double x, double height);

// value (or log10 of it on a logarithmic axis) = (a + bx * x + bh * height)
// / (1 + dx * x + dh * height); the divisor is 1 but for a found axis with a
// fan.
struct AxisFit {
  bool plane = false;  // false: aligned with the picture (one of bx, bh is 0)
  // Fitted along its found axis line by least squares (see FitAxis).
  bool found = false;
  double a = 0;
  double bx = 0;
  double bh = 0;
  double dx = 0;
  double dh = 0;
  AxisScale scale = AxisScale::Linear;
  AxisKind kind = AxisKind::Number;
  // An aligned fit's two points, as pixel positions (x or height) and
  // values on the axis's scale: values between them are taken from them
  // directly, so that a height halfway between 0 and 4 gives 2 exactly and
  // not 2 plus the rounding of a slope.
  bool alongHeight = false;  // the positions are heights (Y), else pixel columns (X)
  double from = 0;
  double to = 1;
  double fromValue = 0;
  double toValue = 0;

  double ValueAt(double x, double height) const;
  // How many pixels the fit misses `point` by: the distance from it to the
  // line of pixels where the fit gives its value, along the steepest way.
  double Residual(const AxisPoint& point) const;
};

// Fits an axis: two points give the aligned fit (x from the pixel column,
// y from the height only), three or more not on one line a least-squares
// plane over (pixel x, height). Raises EAxesError for fewer than two points,
// two points at the same pixel column (X) or height (Y), three or more points
// on one line, or a value at or below 0 on a logarithmic axis.
//
// A found axis (`lean` given) lies along one line of ticks, which gives no
// plane: its values are fitted by least squares along the axis, against u,
// where its line of one value through the point meets the picture's bottom
// row (X: u = (x - lean * height) / (1 + fan * height)) or left column (Y:
// u = (height - lean * x) / (1 + fan * x)); lean and fan are 0 on a picture
// that is not turned. Two or more points with different u are needed.
AxisFit FitAxis(Axis axis, AxisScale scale, const std::vector<AxisPoint>& points,
                std::optional<AxisLean> lean = std::nullopt);

// The text of a value on a fitted axis: the shortest number text, or on a date
// axis the ISO 8601 date to the precision a pixel of the axis needs.
std::string AxisValueText(const AxisFit& fit, double value);

// The points and scales of both axes, with their fits kept up to date.
class Calibration {
 public:
  Calibration();
  const std::vector<AxisPoint>& Points(Axis axis) const { return axes_[Index(axis)].points; }
  AxisScale Scale(Axis axis) const { return axes_[Index(axis)].scale; }
  AxisKind Kind(Axis axis) const { return axes_[Index(axis)].kind; }
  // A found axis' lean (see FitAxis); none for points placed by hand. It
  // goes with the axis' last point.
  std::optional<AxisLean> Lean(Axis axis) const { return axes_[Index(axis)].lean; }

  // Raises EAxesError, changing nothing, for a value at or below 0 on a
  // logarithmic axis.
  void AddPoint(Axis axis, const AxisPoint& point);
  void RemovePoint(Axis axis, std::size_t index);
  // Raises EAxesError, changing nothing, when a point's value is at or below 0
  // and the scale is logarithmic.
  void SetScale(Axis axis, AxisScale scale);
  // Raises EAxesError (LogDate), changing nothing, for a date axis on a
  // logarithmic scale.
  void SetKind(Axis axis, AxisKind kind);
  // Puts a found axis in the place of the axis' points, scale and kind.
  void ReplaceAxis(Axis axis, std::vector<AxisPoint> points, AxisScale scale, AxisKind kind,
                   std::optional<AxisLean> lean);

  // The fit, or nullptr when the axis has none; Problem() then says why.
  const AxisFit* Fit(Axis axis) const;
  const AxesFault& Problem(Axis axis) const { return axes_[Index(axis)].problem; }
  bool BothFitted() const { return Fit(Axis::X) && Fit(Axis::Y); }
  // A point's value as the Axes window shows it: AxisValueText where the
  // axis is fitted; a date without a fit to the precision that shows it whole.
  std::string ValueText(Axis axis, double value) const;

  // The axes file's content: "scale x linear|log", "scale y ...", then
  // "kind x|y date" for a date axis and "found x|y LEAN [FAN [ALONG]]" for
  // a found one,
  // then one "x|y PIXELX HEIGHT VALUE" line per point, each ending in LF.
  // The pixels of a found axis' points may have decimals; a date's value is
  // its seconds. Without dates and found axes the text is what it always was.
  std::string ToText() const;
  // Raises EAxesError naming the first bad line; nothing is kept then.
  static Calibration FromText(std::string_view text);

 private:
  struct AxisData {
    std::vector<AxisPoint> points;
    AxisScale scale = AxisScale::Linear;
    AxisKind kind = AxisKind::Number;
    std::optional<AxisLean> lean;
    std::optional<AxisFit> fit;
    AxesFault problem;
  };
  static std::size_t Index(Axis axis) { return static_cast<std::size_t>(axis); }
  void Refit(Axis axis);

  std::array<AxisData, 2> axes_{};
};

// The chart values at a pixel for the note over the picture, "X 12.5  Y 0.25"
// (six significant digits, always with "."; a date as AxisValueText writes
// it), or empty while an axis has no fit.
std::string ChartValuesNote(const Calibration& calibration, int x, int height);

// The value of a point typed for `kind`: a number as ParseAxisValue reads it,
// or a date as ParseDateValue does. Nullopt for anything else.
std::optional<double> ParseKindValue(AxisKind kind, std::string_view text);

// NAME.axes for the table file NAME.csv (the name as it is when it has no
// ".csv" ending).
std::string AxesFileName(std::string_view dataFileName);

// The axis' name as the messages and the file write it: "X" or "Y".
const char* AxisName(Axis axis);

}  // namespace vantrel
