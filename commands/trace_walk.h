// SPDX-License-Identifier: GPL-3.0-or-later
// The walk along a curve, one pixel column at a time: the run of the curve's
// ink in each column is taken only when the curve's pixels join it to the one
// before, or, past a break (a dash's gap, a label, a curve on top), when it
// lies on the curve's continued course and the curve goes on from it.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "commands/trace_runs.h"

namespace vantrel::tracing {

// What the walk is told of the guide columns and the table.
struct WalkGuides {
  // Whether x is a guide column inside the table.
  std::function<bool(int x)> isGuide;
  // The row a height the user gave at guide x stands for, when there is one.
  std::function<std::optional<double>(int x)> keptRow;
  int missesToStop = 8;
};

class Walker {
 public:
  // Walks from `start` in direction `dir` (1 right, -1 left); the points
  // taken go to `path`, the guide columns left unsure to `unsure`.
  Walker(ColumnRuns& runs, const WalkGuides& guides, const WalkStart& start, int dir,
         std::vector<PathPoint>* path, std::vector<int>* unsure);

  // One pixel column on; false where the walk ends.
  bool Step();

  // The furthest column the walk reached.
  int Reached() const { return x_; }

 private:
  enum class Mode {
    Clean,  // on the curve, `track_` its run in the last column
    Blob,   // the curve's run merged with other marks, `blob_` followed
    Break,  // no run of the curve joined to the last one
  };

  double Expected(double slope) const;
  double CentreOf(const Run& run, double slope) const;
  bool IsClean(const Run& run, double slope) const;
  double ShortTolerance(int gap, double slope) const;
  double Tolerance(int gap, double slope) const;
  bool Recent(int joinX, int x) const;

  void Accept(int x, const Run& run);
  bool TakeKept(int x, double row);
  bool JoinsFromBehind(int x, const Run& run, const std::vector<Run>& ours);
  std::optional<Run> ChooseBranch(int x, const std::vector<Run>& branches);
  std::optional<Run> SearchExit(int x, const std::vector<Run>& joined);
  bool Confirm(int x, const Run& run, int columns);
  void StepClean(int x);
  void StepBlob(int x);
  void NoteGuide(int x, double predicted);

  ColumnRuns& runs_;
  const WalkGuides& guides_;
  int dir_;
  // The curve's thickness across its course: the mean of the last clean
  // runs', which evens out how an anti-aliased edge falls on the pixels.
  double thickness_;
  std::deque<double> widths_;
  std::vector<PathPoint>* path_;
  std::vector<int>* unsure_;
  // A probe looks ahead on a copy of the walker: it takes what it finds
  // without looking further ahead itself, and records nothing for the table.
  bool probing_ = false;

  int x_;
  Mode mode_ = Mode::Clean;
  Run track_;
  std::vector<Run> blob_;
  bool blobJoined_ = false;
  // A mark the walk followed ended in nothing; the columns walked in marks.
  bool strokeEnded_ = false;
  int blobColumns_ = 0;
  int edgeColumns_ = 0;
  // A run grew too long with no other line joining it.
  bool lonelyBlob_ = false;
  std::optional<int> lastJoinX_;
  int lastCleanX_;
  int misses_ = 0;
  int guidesSinceClean_ = 0;
  Course course_;
  std::vector<Run> scratch_;
};

}  // namespace vantrel::tracing
