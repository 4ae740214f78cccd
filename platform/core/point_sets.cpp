// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/point_sets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vantrel {

namespace {

// Turns pixel positions into whole hundredths and keeps the points in one sorted vector, where a
// set is one unbroken run. Lookups and removals find their place by binary search, so each change
// has to leave the order intact. Add and Remove tell the recorder before they touch the vector,
// and ReplaceSet works through those two, so a history sees it point by point.
std::int32_t Hundredths(double pixels) {
  const double scaled = std::nearbyint(pixels * 100.0);  // the default rounding: ties to even
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  // Clamped before the cast, since converting a double outside the int32 range is undefined.
  return static_cast<std::int32_t>(std::clamp(scaled, -kMax, kMax));
}

}  // namespace

PixelPoint PointAt(int set, double x, double height) {
  return {set, Hundredths(x), Hundredths(height)};
}

std::string HundredthsText(std::int32_t hundredths) {
  const std::int64_t value = hundredths;
  const std::int64_t magnitude = std::llabs(value);
  // The sign is written apart: -5 / 100 is 0 and would lose it, where this gives "-0.05".
  std::string text = value < 0 ? "-" : "";
  text += std::to_string(magnitude / 100);
  text += '.';
  text += char('0' + magnitude % 100 / 10);
  text += char('0' + magnitude % 10);
  return text;
}

std::span<const PixelPoint> PointSets::InSet(int set) const {
  const auto first = std::lower_bound(points_.begin(), points_.end(), set,
                                      [](const PixelPoint& p, int s) { return p.set < s; });
  const auto last = std::upper_bound(first, points_.end(), set,
                                     [](int s, const PixelPoint& p) { return s < p.set; });
  return {first, last};
}

int PointSets::LastSet() const {
  return points_.empty() ? 0 : points_.back().set;
}

void PointSets::Add(const PixelPoint& point) {
  if (recorder_) {
    recorder_->PointAdded(point);
  }
  // An equal point goes in after those already there.
  points_.insert(std::upper_bound(points_.begin(), points_.end(), point), point);
}

bool PointSets::Remove(const PixelPoint& point) {
  const auto at = std::lower_bound(points_.begin(), points_.end(), point);
  if (at == points_.end() || *at != point) {
    return false;
  }
  if (recorder_) {
    recorder_->PointRemoved(point);
  }
  points_.erase(at);
  return true;
}

void PointSets::ReplaceSet(int set, std::span<const PixelPoint> points) {
  const std::span<const PixelPoint> old = InSet(set);
  // A copy, because Remove erases from the very vector that `old` looks into. For the same reason
  // `points` must not be a view of this object's own points.
  const std::vector<PixelPoint> before(old.begin(), old.end());
  for (const PixelPoint& point : before) {
    Remove(point);
  }
  for (PixelPoint point : points) {
    point.set = set;
    Add(point);
  }
}

void PointSets::Assign(std::vector<PixelPoint> points) {
  // The binary searches rely on this order, whatever order the caller's points came in.
  std::sort(points.begin(), points.end());
  points_ = std::move(points);
}

}  // namespace vantrel
