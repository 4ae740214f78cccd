// SPDX-License-Identifier: GPL-3.0-or-later
// The points layer beside the table: sets of points that lie at their own x
// (a scatter plot's markers), each an x and a height in hundredths of a pixel,
// in the table's units: the centre of pixel column i in the pixel row of
// height h is x = i, height = h exactly. Kept in whole hundredths so that the
// points file's two decimals read back as the very point. No Qt.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vantrel {

struct PixelPoint {
  int set = 1;              // from 1
  std::int32_t x = 0;       // hundredths of a pixel
  std::int32_t height = 0;  // hundredths of a pixel
  double X() const { return x / 100.0; }
  double Height() const { return height / 100.0; }
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
  friend auto operator<=>(const PixelPoint&, const PixelPoint&) = default;
};

// Sets are numbered 1 to kMaxPointSet.
constexpr int kMaxPointSet = 1000;

// The nearest point in hundredths to a position in pixels (ties to even).
PixelPoint PointAt(int set, double x, double height);

// "12.34", "-0.05": the text of a coordinate in hundredths, with two decimals.
std::string HundredthsText(std::int32_t hundredths);

// Told of every point added or removed, before the change, so a history can
// take it back.
class PointsRecorder {
 public:
  virtual ~PointsRecorder() = default;
  virtual void PointAdded(const PixelPoint& point) = 0;
  virtual void PointRemoved(const PixelPoint& point) = 0;
};

// The points of every set, ordered by set, then x, then height; the same
// point may be there twice (two markers drawn on one spot).
class PointSets {
 public:
  std::span<const PixelPoint> Points() const { return points_; }
  std::size_t Count() const { return points_.size(); }
  bool Empty() const { return points_.empty(); }
  // The points of one set, in order.
  std::span<const PixelPoint> InSet(int set) const;
  // The highest set number that holds a point, 0 when none.
  int LastSet() const;

  void Add(const PixelPoint& point);
  // Removes one point equal to `point`; false when there is none.
  bool Remove(const PixelPoint& point);
  // Removes every point of `set`, then adds `points` (each put in `set`).
  void ReplaceSet(int set, std::span<const PixelPoint> points);
  // Every point goes (a switch to another picture); not recorded.
  void Clear() { points_.clear(); }
  // Takes the points as a file holds them (the load); not recorded.
  void Assign(std::vector<PixelPoint> points);

  void SetRecorder(PointsRecorder* recorder) { recorder_ = recorder; }
  PointsRecorder* Recorder() const { return recorder_; }

 private:
  std::vector<PixelPoint> points_;
  PointsRecorder* recorder_ = nullptr;
};

}  // namespace vantrel
