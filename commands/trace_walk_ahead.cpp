// SPDX-License-Identifier: GPL-3.0-or-later
// The walk's look ahead: which branch the curve takes where lines part, and
// where it shows again past a break or out of a merge.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "commands/trace_walk.h"
#include "commands/trace_walk_rules.h"

namespace vantrel::tracing {

using namespace rules;

std::optional<Run> Walker::ChooseBranch(int x, const std::vector<Run>& branches) {
  // Lines that still touch have not parted yet: wait until they have.
  for (std::size_t i = 0; i < branches.size(); ++i) {
    for (std::size_t j = i + 1; j < branches.size(); ++j) {
      if (branches[i].top <= branches[j].bottom + 2 && branches[j].top <= branches[i].bottom + 2) {
        return std::nullopt;
      }
    }
  }
  const double slope = course_.Slope();
  const double across = std::sqrt(1 + slope * slope);
  struct Scored {
    Run run;
    double deviation;  // mean distance across the course
    double width;      // mean thickness across its course
  };
  std::vector<Scored> scored;
  for (const Run& branch : branches) {
    if (!IsClean(branch, slope)) {
      continue;
    }
    std::vector<PathPoint> seen = {{x, CentreOf(branch, slope), branch.Length()}};
    if (!probing_) {
      Walker probe(*this);
      probe.probing_ = true;
      probe.edgeColumns_ = 0;
      probe.path_ = &seen;
      probe.Accept(x, branch);
      for (int step = 0; step < kProbeColumns && probe.Step(); ++step) {
      }
    }
    double deviation = 0;
    double width = 0;
    bool onCourse = true;
    for (const PathPoint& point : seen) {
      const double off = std::abs(point.row - course_.At(point.x));
      onCourse = onCourse && off <= kBranchReach * across;
      deviation += off / across;
      width += std::max(1.0, point.length / across);
    }
    if (onCourse) {
      scored.push_back({branch, deviation / double(seen.size()), width / double(seen.size())});
    }
  }
  if (scored.empty()) {
    return std::nullopt;
  }
  if (scored.size() == 1) {
    return scored.front().run;
  }
  // A line of clearly another thickness leaving the curve, or along it, is
  // not it: one branch as thick as the curve, every other a pixel or more
  // thinner or thicker than both.
  const double alike = std::max(kSameThickness, kSameShare * thickness_);
  const double unlike = std::max(kOtherThickness, kOtherShare * thickness_);
  const auto same = std::find_if(scored.begin(), scored.end(), [&](const Scored& s) {
    return std::abs(s.width - thickness_) <= alike;
  });
  if (same != scored.end() && std::all_of(scored.begin(), scored.end(), [&](const Scored& s) {
        return &s == &*same || (std::abs(s.width - thickness_) >= unlike &&
                                std::abs(s.width - same->width) >= kOtherThickness);
      })) {
    return same->run;
  }
  std::sort(scored.begin(), scored.end(),
            [](const Scored& a, const Scored& b) { return a.deviation < b.deviation; });
  if (scored[1].deviation - scored[0].deviation > kCourseMargin) {
    return scored.front().run;
  }
  return std::nullopt;
}

std::optional<Run> Walker::SearchExit(int x, const std::vector<Run>& joined) {
  const int gap = std::abs(x - lastCleanX_);
  const double slope = course_.Slope();
  const double predicted = course_.At(x);
  // A dash's gap is bridged by the course itself; a longer break lets the
  // curve bend more before it shows again.
  const double reach = gap <= kShortGap ? ShortTolerance(gap, slope) : Tolerance(gap, slope);
  const double half = Expected(slope) / 2 + 1;
  std::vector<Run> found;
  runs_.Find(x, static_cast<int>(std::floor(predicted - reach - half)),
             static_cast<int>(std::ceil(predicted + reach + half)), found);
  for (const Run& run : joined) {
    AddUnique(found, run);
  }
  const bool merged = mode_ == Mode::Blob && blobJoined_;
  std::vector<std::pair<double, Run>> near;
  for (const Run& run : found) {
    const double off = std::abs(CentreOf(run, slope) - predicted);
    // Out of a merge with another line, only a run as thick as the curve
    // alone: the two may not have parted yet.
    const bool alone = !merged || run.Length() <= Expected(slope) + kAloneMargin;
    if (off <= reach && IsClean(run, slope) && alone) {
      near.emplace_back(off, run);
    }
  }
  if (near.empty()) {
    return std::nullopt;
  }
  std::sort(near.begin(), near.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  if (near.size() > 1 && near[1].first - near[0].first <= kCourseMargin) {
    return std::nullopt;
  }
  const Run& run = near.front().second;
  if (probing_) {
    return run;
  }
  const int columns = gap <= kShortGap && !merged                 ? kShortConfirmColumns
                      : guidesSinceClean_ >= guides_.missesToStop ? kLongConfirmColumns
                                                                  : kConfirmColumns;
  if (!Confirm(x, run, columns)) {
    return std::nullopt;
  }
  return run;
}

// Whether the curve goes on from `run` at x: joined, or past gaps no wider
// than a dash's, for `columns` columns; and whether the line it goes on
// along, carried back, meets the course from before the break in the
// break's middle, as the two sides of one curve do. A legend's sample line
// or a grid line that crosses the course's end heads elsewhere.
bool Walker::Confirm(int x, const Run& run, int columns) {
  std::vector<PathPoint> seen;
  Walker probe(*this);
  probe.probing_ = true;
  probe.edgeColumns_ = 0;
  probe.path_ = &seen;
  probe.unsure_ = nullptr;
  probe.Accept(x, run);
  probe.blobColumns_ = 0;
  probe.lonelyBlob_ = false;
  for (int step = 0; step < columns; ++step) {
    if (!probe.Step()) {
      // The picture's edge ends the proof as well as a curve going on would.
      const int next = probe.x_ + dir_;
      if (next >= 0 && next < runs_.Width()) {
        return false;
      }
      break;
    }
  }
  // A curve goes on, across at most a few lines that cross it; a letter's
  // stroke runs into a thicker one, or ends.
  if (seen.empty() || std::abs(probe.x_ - probe.lastCleanX_) > kShortGap || probe.strokeEnded_ ||
      probe.lonelyBlob_ || probe.blobColumns_ > kCrossingColumns) {
    return false;
  }
  // The far side's line over its first columns.
  const double slope = course_.Slope();
  double n = 0;
  double sumU = 0;
  double sumRow = 0;
  for (const PathPoint& point : seen) {
    if (std::abs(point.x - x) <= kConfirmColumns) {
      n += 1;
      sumU += point.x - x;
      sumRow += point.row;
    }
  }
  double farSlope = slope;
  double farRow = seen.front().row;
  if (n >= 3) {
    double suu = 0;
    double sur = 0;
    for (const PathPoint& point : seen) {
      if (std::abs(point.x - x) <= kConfirmColumns) {
        suu += (point.x - x - sumU / n) * (point.x - x - sumU / n);
        sur += (point.x - x - sumU / n) * (point.row - sumRow / n);
      }
    }
    if (suu > 0) {
      farSlope = sur / suu;
      farRow = sumRow / n - farSlope * sumU / n;
    }
  }
  const int gap = std::abs(x - lastCleanX_);
  const double middle = (x + lastCleanX_) / 2.0;
  const double near = course_.At(middle);
  const double far = farRow + farSlope * (middle - x);
  const double meet =
      std::min(kMeetTolerance + kMeetGrowth * gap, kMeetLimit) * std::sqrt(1 + slope * slope);
  if (std::abs(near - far) > meet) {
    return false;
  }
  return true;
}

}  // namespace vantrel::tracing
