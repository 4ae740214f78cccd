// SPDX-License-Identifier: GPL-3.0-or-later
// What "Find axes" (commands/axes_finder) tells of one axis: found, with its
// scale and the labels it used, or why not. A code with its values, never
// words: ui/texts puts it into words (FindProblemMessage, FoundAxisLine).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/axes.h"

namespace vantrel {

// Why an axis was not found.
enum class FindProblem {
  None,
  NoLabels,      // no row (X) or column (Y) of labels beside the plot
  NoTicks,       // labels, but no tick mark or grid line beside them
  TooFewAgree,   // fewer than three labels, or than half of the row's, agree on one fit
  UnevenSteps,   // the labels that agree are not evenly stepped values
  LooseFit,      // the labels that agree miss their ticks by more than the limit
  ShortSpan,     // the labels that agree lie too close together for the rest of the row
  TwoReadings,   // two readings fit equally well and disagree
  UnreadFactor,  // a text at the axis' end (a factor?) could not be read
  NoLean,        // no line across the axis, nor the other axis' ticks, tells how it leans
  Turned,        // the picture is turned or seen in perspective, as a scan is
  NotTheReader,  // the text reader could not start
};

// The rival reading of TwoReadings.
// LostPoint: labels printed with their decimals ("0.0") beside others read
// with fewer ("25"), whose points may be lost (2.5).
enum class Rival { Scale, DecimalMark, Direction, LostPoint };

struct AxisFinding {
  Axis axis = Axis::X;
  FindProblem problem = FindProblem::None;
  Rival rival = Rival::Scale;
  int agreeing = 0;     // labels on the best fit
  int labels = 0;       // words in the row (X) or column (Y) of labels
  double residual = 0;  // the worst of them, in pixels
  AxisScale scale = AxisScale::Linear;
  AxisKind kind = AxisKind::Number;
  // The factor printed at the axis' end, applied to every label.
  std::optional<std::string> factorText;
  // The texts of the labels used, in the row's order (the factor's not).
  std::vector<std::string> usedTexts;
  bool Found() const { return problem == FindProblem::None; }
};

}  // namespace vantrel
