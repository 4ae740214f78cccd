// SPDX-License-Identifier: GPL-3.0-or-later
// The walk's rules in numbers, shared by its steps and its look ahead.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "commands/trace_runs.h"

namespace vantrel::tracing::rules {

// How far from its course, across it, the curve is looked for past a break:
// a little more for each pixel of the break, never more than a few pixels.
inline constexpr double kCourseTolerance = 1.5;
inline constexpr double kCourseGrowth = 0.25;
inline constexpr double kShortGrowth = 0.05;
inline constexpr double kCourseLimit = 6;
// Past a break, the curve's course from before it and the curve found beyond
// it, each carried to the break's middle, meet within this much: a little
// more for each pixel of the break, never more than a few pixels.
inline constexpr double kMeetTolerance = 1.5;
inline constexpr double kMeetGrowth = 0.1;
inline constexpr double kMeetLimit = 3;
// A branch is followed only where it stays this near the course.
inline constexpr double kBranchReach = 4;

// A run is clean (the curve's own, nothing merged with it) when it is at most
// this much longer than the curve is tall at its slope.
inline constexpr double kCleanMargin = 2;
inline constexpr double kCleanShare = 0.3;

// Out of a merge, a run is the curve's alone when it is at most this much
// longer than the curve is tall.
inline constexpr double kAloneMargin = 1;

// On a curve at least this many pixels tall, a run shorter than this share
// of its height is only part of the curve.
inline constexpr double kPartialFrom = 3;
inline constexpr double kPartialShare = 0.5;

// A break at most this wide is a dash's gap, a dot's, a one-pixel break in a
// scan: what lies on the course beyond it needs only a few columns to show
// that it goes on as the curve did.
inline constexpr int kShortGap = 6;
// Past a longer break, or a merge with another line, the curve must go on
// this many columns from what is found; past a hidden stretch longer than the
// miss limit, this many.
inline constexpr int kConfirmColumns = 8;
inline constexpr int kShortConfirmColumns = 4;
// The columns where the curve comes out from under a mark that give no
// height.
inline constexpr int kEdgeColumns = 2;
// A line crossing the curve covers at most this many of those columns.
inline constexpr int kCrossingColumns = 3;
inline constexpr int kLongConfirmColumns = 20;
// How far a branch is followed to see where it goes.
inline constexpr int kProbeColumns = 8;
// Two runs whose distances from the course differ by at most this many
// pixels cannot be told apart by it.
inline constexpr double kCourseMargin = 1.0;
// A branch is as thick as the curve within this many pixels or this share of
// its thickness, and clearly another line from this many pixels or share on.
inline constexpr double kSameThickness = 0.6;
inline constexpr double kSameShare = 0.3;
inline constexpr double kOtherThickness = 1.0;
inline constexpr double kOtherShare = 0.4;

// The curve's thickness is the mean of this many of its last runs.
inline constexpr std::size_t kWidthRuns = 16;

// A line that joined the curve is remembered for this many columns, and as
// many more as the curve is thick: a turn off the course so soon after is the
// other line's, not the curve's.
inline constexpr int kJoinMemory = 4;

// A user's height takes the run within this many rows of it.
inline constexpr int kKeptReach = 3;

// A guide left empty is unsure, not skipped, when two runs within this many
// rows a guide of the course lie about equally near it.
inline constexpr int kAmbiguityReach = 12;
inline constexpr double kAmbiguityMargin = 2;

// How many rows the curve, `thickness` thick across its course, takes in a
// pixel column at `slope`.
inline double ExpectedRows(double thickness, double slope) {
  return thickness * std::sqrt(1 + slope * slope) + std::abs(slope);
}

// The middle of the curve in `run`: where another ink covers one end of a
// run shorter than the curve is tall, half the curve's height from the end
// that shows.
inline double CentreOfRun(const Run& run, double thickness, double slope) {
  const double tall = ExpectedRows(thickness, slope) - std::abs(slope);
  if (run.topHidden != run.bottomHidden && run.Length() < tall - 0.5) {
    return run.topHidden ? run.bottom - (tall - 1) / 2 : run.top + (tall - 1) / 2;
  }
  return run.Centre();
}

// Whether a run is the curve's own, nothing merged with it: at most a little
// longer than the curve is tall at its slope. A run much shorter than the
// curve is tall is a part of it that shows beside something lying over the
// rest, unless another ink tells which.
inline bool IsCleanRun(const Run& run, double thickness, double slope) {
  const double tall = thickness * std::sqrt(1 + slope * slope);
  if (tall >= kPartialFrom && run.Length() < tall * kPartialShare &&
      run.topHidden == run.bottomHidden) {
    return false;
  }
  return run.Length() <=
         ExpectedRows(thickness, slope) + std::max(kCleanMargin, kCleanShare * thickness);
}

inline void AddUnique(std::vector<Run>& runs, const Run& run) {
  if (std::find(runs.begin(), runs.end(), run) == runs.end()) {
    runs.push_back(run);
  }
}

}  // namespace vantrel::tracing::rules
