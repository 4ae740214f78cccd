// SPDX-License-Identifier: GPL-3.0-or-later
// Find axes: the chart's axes from its own tick labels. The labels under the
// plot and left of it are found as words of print, read by a text reader,
// tied to the tick mark (or grid line) beside each, and each axis is fitted
// value against pixel, linear or logarithmic, by a fit that leaves out labels
// that do not agree. An axis it is not sure of is refused with the reason,
// never set. No window.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "commands/axis_labels.h"
#include "commands/chart_marks.h"
#include "model/axes.h"
#include "model/axis_finding.h"
#include "platform/core/text_reader.h"

namespace vantrel {

class TBitmap;

// What happened to a label that was read.
enum class LabelUse {
  Used,      // one of the axis' points
  Rejected,  // its value does not fit the others: misread, or not a tick label
  Unread,    // no value could be read, or no tick lies beside it
};

struct FoundLabel {
  Axis axis = Axis::X;
  PixelBox box;      // on the picture, rows from the top
  std::string text;  // as read
  std::optional<double> value;
  LabelUse use = LabelUse::Unread;
  AxisKind kind = AxisKind::Number;
};

// The found axis: what the messages tell (AxisFinding), and its points as
// Calibration::ReplaceAxis takes them.
struct FoundAxis : AxisFinding {
  std::vector<AxisPoint> points;
  AxisLean lean;
};

struct FoundAxes {
  std::array<FoundAxis, 2> axes;
  std::vector<FoundLabel> labels;  // every label read, both axes
  const FoundAxis& Of(Axis axis) const { return axes[static_cast<std::size_t>(axis)]; }
};

// The limits of the fit: a label whose tick misses the fit by more than
// kRejectPixels is left out as misread; the labels kept must all lie within
// kWorstResidual, at least kLeastAgreeing of them and more than are left out.
constexpr double kRejectPixels = 2.0;
// At most so many cut-outs are read for one picture (Tesseract takes 2 to 4
// ms for one): a scan whose lines of words all fail, each read again with
// letters, stays within a second.
constexpr int kMostReads = 250;
constexpr double kWorstResidual = 0.5;
constexpr int kLeastAgreeing = 3;

// The axes of the chart on `picture` (as its file holds it: no guides).
FoundAxes FindAxes(const TBitmap& picture, TextReader& reader);

// The fit of one axis' labels: a label's position along the axis (pixels) and
// its readings with either decimal mark (none where the mark reads no value).
struct LabelReading {
  // The text as read, and, where the other labels of the line show decimals
  // and this one none, its value had the reader dropped its point.
  double position = 0;
  // How far the tick may lie from its value as drawn: half a pixel for a
  // tick drawn on whole pixels (the program moved it there to draw it
  // crisply), else 0. A residual counts beyond it.
  double slack = 0;
  std::optional<LabelValue> withPoint;
  std::optional<LabelValue> withComma;
  std::optional<LabelValue> lostPoint;
};
struct LabelFit {
  FindProblem problem = FindProblem::None;
  Rival rival = Rival::Scale;
  AxisScale scale = AxisScale::Linear;
  DecimalMark mark = DecimalMark::Point;
  bool lost = false;       // the dropped points read back
  std::vector<bool> used;  // per reading
  double residual = 0;
  double rms = 0;  // of the labels used, in pixels, before any slack
  int agreeing = 0;
};
// Tries both scales and both decimal marks (and the points dropped), each
// robustly (every pair of labels as a start, misread labels left out), and
// applies the limits above; the labels that agree must also be at least half
// of the `words` in their line, and on a linear scale of numbers evenly
// stepped (every step a whole number of the smallest). A date axis is linear;
// `factor` multiplies every number.
LabelFit FitLabels(const std::vector<LabelReading>& readings, AxisFactor factor = {},
                   int words = 0);

}  // namespace vantrel
