// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/trace_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "commands/trace_walk_rules.h"

namespace vantrel::tracing {

using namespace rules;

Walker::Walker(ColumnRuns& runs, const WalkGuides& guides, const WalkStart& start, int dir,
               std::vector<PathPoint>* path, std::vector<int>* unsure)
    : runs_(runs),
      guides_(guides),
      dir_(dir),
      thickness_(start.thickness),
      widths_{start.thickness},
      path_(path),
      unsure_(unsure),
      x_(start.x),
      track_(start.run),
      lastCleanX_(start.x) {
  course_.Anchor(start.x, start.run.Centre(), start.slope);
}

double Walker::Expected(double slope) const {
  return ExpectedRows(thickness_, slope);
}

double Walker::CentreOf(const Run& run, double slope) const {
  return CentreOfRun(run, thickness_, slope);
}

bool Walker::IsClean(const Run& run, double slope) const {
  return IsCleanRun(run, thickness_, slope);
}

double Walker::ShortTolerance(int gap, double slope) const {
  return (kCourseTolerance + kShortGrowth * std::abs(gap)) * std::sqrt(1 + slope * slope);
}

double Walker::Tolerance(int gap, double slope) const {
  return std::min(kCourseTolerance + kCourseGrowth * std::abs(gap), kCourseLimit) *
         std::sqrt(1 + slope * slope);
}

bool Walker::Recent(int joinX, int x) const {
  return std::abs(x - joinX) <= kJoinMemory + static_cast<int>(thickness_);
}

bool Walker::Step() {
  const int x = x_ + dir_;
  if (x < 0 || x >= runs_.Width()) {
    return false;
  }
  x_ = x;
  const bool guide = guides_.isGuide(x);
  if (guide && !probing_) {
    if (const std::optional<double> kept = guides_.keptRow(x)) {
      return TakeKept(x, *kept);
    }
  }
  const double slope = course_.Slope();
  const double predicted = course_.At(x);
  if (mode_ != Mode::Clean) {
    const double reach = Tolerance(x - lastCleanX_, slope);
    if (predicted < -reach || predicted > runs_.Height() - 1 + reach) {
      return false;  // the course has left the picture
    }
  }
  switch (mode_) {
    case Mode::Clean:
      StepClean(x);
      break;
    case Mode::Blob:
      StepBlob(x);
      break;
    case Mode::Break:
      if (const std::optional<Run> exit = SearchExit(x, {})) {
        Accept(x, *exit);
      }
      break;
  }
  if (lastCleanX_ == x || !guide) {
    return true;
  }
  NoteGuide(x, predicted);
  ++guidesSinceClean_;
  // Only where the course crosses open paper does the curve count as gone;
  // under another ink it is hidden and the walk goes on.
  const int row = std::clamp(static_cast<int>(std::lround(predicted)), 0, runs_.Height() - 1);
  return runs_.At(x, row) != Ink::Background || ++misses_ < guides_.missesToStop;
}

void Walker::Accept(int x, const Run& run) {
  const double slope = course_.Slope();
  widths_.push_back(run.Length() / std::sqrt(1 + slope * slope));
  if (widths_.size() > kWidthRuns) {
    widths_.pop_front();
  }
  double sum = 0;
  for (const double width : widths_) {
    sum += width;
  }
  thickness_ = std::max(1.0, sum / double(widths_.size()));
  const double centre = CentreOf(run, slope);
  // Where the curve comes out from under a mark, its first columns may still
  // be partly covered: they steer the course but give no height.
  if (mode_ == Mode::Break && std::abs(x - lastCleanX_) > kShortGap && !probing_) {
    edgeColumns_ = kEdgeColumns;
  }
  if (edgeColumns_ > 0) {
    --edgeColumns_;
  } else {
    path_->push_back({x, centre, run.Length()});
  }
  // Out of a step the curve goes on from where it is: the heights before the
  // step are no part of its course.
  if (mode_ != Mode::Clean &&
      std::abs(centre - course_.At(x)) > Tolerance(x - lastCleanX_, slope)) {
    course_.Anchor(x, centre, slope);
  } else {
    course_.Add(x, centre);
  }
  track_ = run;
  mode_ = Mode::Clean;
  blob_.clear();
  blobJoined_ = false;
  strokeEnded_ = false;
  lastCleanX_ = x;
  misses_ = 0;
  guidesSinceClean_ = 0;
}

bool Walker::TakeKept(int x, double row) {
  course_.Anchor(x, row, course_.Slope());
  const int y = static_cast<int>(std::lround(row));
  runs_.Find(x, y - kKeptReach, y + kKeptReach, scratch_);
  const auto nearest =
      std::min_element(scratch_.begin(), scratch_.end(), [row](const Run& a, const Run& b) {
        return std::abs(a.Centre() - row) < std::abs(b.Centre() - row);
      });
  if (nearest != scratch_.end() && std::abs(nearest->Centre() - row) <= kKeptReach) {
    track_ = *nearest;
    mode_ = Mode::Clean;
  } else {
    mode_ = Mode::Break;
  }
  blob_.clear();
  blobJoined_ = false;
  lastJoinX_.reset();
  lastCleanX_ = x;
  misses_ = 0;
  guidesSinceClean_ = 0;
  return true;
}

// Whether another line arrives at `run` of column x: a run of the previous
// column that touches it, is none of the runs followed, and itself comes from
// further back (a speck does not).
bool Walker::JoinsFromBehind(int x, const Run& run, const std::vector<Run>& ours) {
  const int previous = x - dir_;
  const int before = previous - dir_;
  if (before < 0 || before >= runs_.Width()) {
    return false;
  }
  std::vector<Run> arriving;
  runs_.Touching(previous, run, arriving);
  for (const Run& other : arriving) {
    if (std::find(ours.begin(), ours.end(), other) != ours.end()) {
      continue;
    }
    runs_.Touching(before, other, scratch_);
    if (!scratch_.empty()) {
      return true;
    }
  }
  return false;
}

void Walker::StepClean(int x) {
  std::vector<Run> next;
  runs_.Touching(x, track_, next);
  if (next.empty()) {
    // The last run before the curve goes under a mark may be partly covered
    // already: shorter than the curve is tall, it gives no height.
    const double slope = course_.Slope();
    const double tall = thickness_ * std::sqrt(1 + slope * slope);
    if (!path_->empty() && path_->back().x == lastCleanX_ && tall >= kPartialFrom &&
        path_->back().length < tall - 1) {
      path_->pop_back();
    }
    mode_ = Mode::Break;
    if (const std::optional<Run> exit = SearchExit(x, {})) {
      Accept(x, *exit);
    }
    return;
  }
  const double slope = course_.Slope();
  if (next.size() == 1) {
    const Run& run = next.front();
    const bool joining = JoinsFromBehind(x, run, {track_});
    if (joining) {
      lastJoinX_ = x;
    }
    const bool joined = lastJoinX_ && Recent(*lastJoinX_, x);
    // Where another line merges into the curve's run, the run's middle is no
    // longer the curve's: the course holds until they part.
    const bool merging = joining && run.Length() > track_.Length();
    // Off its course, the curve's own run is taken only where no other line
    // has just joined it: a kink, a step, a spike, not a turn onto a frame.
    if (!merging && IsClean(run, slope) &&
        (!joined || std::abs(CentreOf(run, slope) - course_.At(x)) <= Tolerance(1, slope))) {
      Accept(x, run);
      return;
    }
    mode_ = Mode::Blob;
    blob_ = next;
    blobJoined_ = joined;
    return;
  }
  if (const std::optional<Run> branch = ChooseBranch(x, next)) {
    Accept(x, *branch);
    return;
  }
  mode_ = Mode::Blob;
  blob_ = next;
  blobJoined_ = true;
}

void Walker::StepBlob(int x) {
  ++blobColumns_;
  // A run grown long where another ink crosses it is the curve passing under
  // that ink, not a mark of the curve's own colour.
  lonelyBlob_ = lonelyBlob_ ||
                (!blobJoined_ &&
                 std::none_of(blob_.begin(), blob_.end(), [](const Run& r) { return r.covered; }));
  std::vector<Run> next;
  for (const Run& run : blob_) {
    runs_.Touching(x, run, scratch_);
    for (const Run& touching : scratch_) {
      AddUnique(next, touching);
    }
  }
  for (const Run& run : next) {
    if (JoinsFromBehind(x, run, blob_)) {
      blobJoined_ = true;
      lastJoinX_ = x;
      break;
    }
  }
  const double slope = course_.Slope();
  std::vector<Run> clean;
  for (const Run& run : next) {
    if (IsClean(run, slope)) {
      clean.push_back(run);
    }
  }
  // A marker, a step: the one way out of a mark no other line joined is the
  // curve's, wherever it goes.
  if (!blobJoined_ && next.size() == 1 && clean.size() == 1) {
    Accept(x, clean.front());
    return;
  }
  // Where the mark parts into lines, the one that goes on as the curve did.
  if (clean.size() > 1) {
    if (const std::optional<Run> branch = ChooseBranch(x, clean)) {
      Accept(x, *branch);
      return;
    }
  }
  if (const std::optional<Run> exit = SearchExit(x, clean)) {
    Accept(x, *exit);
    return;
  }
  blob_ = std::move(next);
  if (blob_.empty()) {
    mode_ = Mode::Break;
    strokeEnded_ = true;
  }
}

void Walker::NoteGuide(int x, double predicted) {
  if (unsure_ == nullptr) {
    return;
  }
  const int reach = kAmbiguityReach * (guidesSinceClean_ + 1);
  std::vector<Run> found;
  runs_.Find(x, static_cast<int>(std::floor(predicted)) - reach - 1,
             static_cast<int>(std::ceil(predicted)) + reach + 1, found);
  std::vector<double> distances;
  for (const Run& run : found) {
    distances.push_back(std::abs(run.Centre() - predicted));
  }
  std::sort(distances.begin(), distances.end());
  if (distances.size() > 1 && distances[0] <= reach &&
      distances[1] - distances[0] <= kAmbiguityMargin) {
    unsure_->push_back(x);
  }
}

}  // namespace vantrel::tracing
