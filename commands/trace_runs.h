// SPDX-License-Identifier: GPL-3.0-or-later
// The curve's pixels as the walk sees them: runs of its ink down pixel
// columns, the course they follow, and where a walk starts.
#pragma once

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "commands/trace_inks.h"

namespace vantrel::tracing {

// A run of curve pixels down one pixel column, rows top to bottom inclusive.
struct Run {
  int top = 0;
  int bottom = 0;
  // Another ink lies on the curve just above the top or below the bottom:
  // that end is not the curve's own.
  bool topHidden = false;
  bool bottomHidden = false;
  // Another ink crosses the run: the curve lies under it there.
  bool covered = false;
  // The middle of the curve's ink across the run, each pixel weighed by how
  // much of the curve's colour it holds; below 0 where none was weighed.
  double middle = -1;
  double Centre() const { return middle >= 0 ? middle : (top + bottom) / 2.0; }
  int Length() const { return bottom - top + 1; }
  // Whether the two runs of neighbouring columns share a corner at least.
  bool Touches(const Run& other) const {
    return other.top <= bottom + 1 && other.bottom >= top - 1;
  }
  bool operator==(const Run& other) const { return top == other.top && bottom == other.bottom; }
};

// The runs of the curve's ink down pixel columns.
class ColumnRuns {
 public:
  explicit ColumnRuns(InkClassifier& inks) : inks_(inks) {}

  int Width() const { return inks_.Width(); }
  int Height() const { return inks_.Height(); }
  Ink At(int x, int y) { return inks_.At(x, y); }

  // The runs of column x that reach into rows lo to hi, each followed to its
  // real ends. Curve pixels parted by a few pixels of another ink are one
  // run: the other ink lies over the curve there.
  void Find(int x, int lo, int hi, std::vector<Run>& runs);
  // The runs of column x that touch `run` of a neighbouring column.
  void Touching(int x, const Run& run, std::vector<Run>& runs) {
    Find(x, run.top - 1, run.bottom + 1, runs);
  }

 private:
  // Whether no other ink lies beside the run in the columns either side.
  bool Alone(int x, const Run& run);
  // The middle of the run's ink, its pixels and one beyond each end weighed
  // by their share of the curve's colour: a blurred line's edges, a scan's
  // noise, move its ends but not that.
  double Middle(int x, const Run& run) const;
  int Down(int x, int bottom);
  int Up(int x, int top);

  InkClassifier& inks_;
};

// The course of the curve behind the walk: a straight line fitted to the last
// heights found, which predicts the next, and past a break where the curve
// shows again.
class Course {
 public:
  void Anchor(double x, double row, double slope);
  void Add(double x, double row);
  double At(double x) const { return row_ + slope_ * (x - x_); }
  double Slope() const { return slope_; }

 private:
  void Fit();

  std::deque<std::pair<double, double>> points_;
  double x_ = 0;
  double row_ = 0;
  double slope_ = 0;
};

// A point of the curve the walk took: a pixel column and the middle of the
// curve's run there.
struct PathPoint {
  int x = 0;
  double row = 0;
  int length = 0;
};

// Where the walk starts: the run under the pointer, the curve's thickness
// across its course and the course's slope there.
struct WalkStart {
  int x = 0;
  Run run;
  double thickness = 1;
  double slope = 0;
};
// With `dotSlope`, a chain of four columns or fewer (a dot, a short dash)
// takes its slope from the ink around rather than from its own runs.
std::optional<WalkStart> FindStart(ColumnRuns& runs, int x, int y, bool dotSlope = false);

}  // namespace vantrel::tracing
