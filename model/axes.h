// SPDX-License-Identifier: GPL-3.0-or-later
// Axes calibration: reference points that tie picture pixels to the chart's
// own values, the fit of each axis, and the NAME.axes file that keeps them.
// Pixels are stored as the table counts them: pixel x from the left, height
// from 1 at the picture's bottom row.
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

struct AxisPoint {
  int x = 0;       // pixel column
  int height = 0;  // picture height - pixel row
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

// value (or log10 of it on a logarithmic axis) = a + bx * x + bh * height.
struct AxisFit {
  bool plane = false;  // false: aligned with the picture (one of bx, bh is 0)
  double a = 0;
  double bx = 0;
  double bh = 0;
  AxisScale scale = AxisScale::Linear;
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
AxisFit FitAxis(Axis axis, AxisScale scale, const std::vector<AxisPoint>& points);

// The points and scales of both axes, with their fits kept up to date.
class Calibration {
 public:
  Calibration();
  const std::vector<AxisPoint>& Points(Axis axis) const { return axes_[Index(axis)].points; }
  AxisScale Scale(Axis axis) const { return axes_[Index(axis)].scale; }

  // Raises EAxesError, changing nothing, for a value at or below 0 on a
  // logarithmic axis.
  void AddPoint(Axis axis, const AxisPoint& point);
  void RemovePoint(Axis axis, std::size_t index);
  // Raises EAxesError, changing nothing, when a point's value is at or below 0
  // and the scale is logarithmic.
  void SetScale(Axis axis, AxisScale scale);

  // The fit, or nullptr when the axis has none; Problem() then says why.
  const AxisFit* Fit(Axis axis) const;
  const AxesFault& Problem(Axis axis) const { return axes_[Index(axis)].problem; }
  bool BothFitted() const { return Fit(Axis::X) && Fit(Axis::Y); }

  // The axes file's content: "scale x linear|log", "scale y ...", then one
  // "x|y PIXELX HEIGHT VALUE" line per point, each ending in LF.
  std::string ToText() const;
  // Raises EAxesError naming the first bad line; nothing is kept then.
  static Calibration FromText(std::string_view text);

 private:
  struct AxisData {
    std::vector<AxisPoint> points;
    AxisScale scale = AxisScale::Linear;
    std::optional<AxisFit> fit;
    AxesFault problem;
  };
  static std::size_t Index(Axis axis) { return static_cast<std::size_t>(axis); }
  void Refit(Axis axis);

  std::array<AxisData, 2> axes_{};
};

// The chart values at a pixel for the note over the picture, "X 12.5  Y 0.25"
// (six significant digits, always with "."), or empty while an axis has no fit.
std::string ChartValuesNote(const Calibration& calibration, int x, int height);

// NAME.axes for the table file NAME.csv (the name as it is when it has no
// ".csv" ending).
std::string AxesFileName(std::string_view dataFileName);

// The axis' name as the messages and the file write it: "X" or "Y".
const char* AxisName(Axis axis);

}  // namespace vantrel
