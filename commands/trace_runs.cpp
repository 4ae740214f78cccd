// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/trace_runs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace vantrel::tracing {

namespace {

// Rows of another ink that may lie over the curve inside one of its runs.
constexpr int kInkOver = 4;

// The course is fitted to at most this many heights, none further back than
// this many pixels from the newest.
constexpr std::size_t kFitPoints = 8;
constexpr double kFitSpan = 10;
// A fit needs heights this far apart; nearer ones keep the slope it had.
constexpr double kFitWidth = 3;

// The start's slope is taken from this many runs joined to it, or else from
// the curve's ink this many pixels around it.
constexpr std::size_t kChainForSlope = 4;
constexpr std::size_t kShortChain = 4;
// A start at least this thick may lie on a marker: the line's runs are
// looked for this many columns past it, and this many of them tell its
// thickness.
constexpr double kMarkerStart = 4;
constexpr int kMarkerLook = 8;
constexpr std::size_t kMarkerLineRuns = 6;
constexpr int kInkReach = 8;

}  // namespace

void ColumnRuns::Find(int x, int lo, int hi, std::vector<Run>& runs) {
  runs.clear();
  lo = std::max(lo, 0);
  hi = std::min(hi, Height() - 1);
  int y = lo;
  while (y <= hi) {
    if (!IsCurveInk(At(x, y))) {
      ++y;
      continue;
    }
    Run run{Up(x, y), Down(x, y)};
    run.topHidden = run.top > 0 && At(x, run.top - 1) == Ink::Other;
    run.bottomHidden = run.bottom + 1 < Height() && At(x, run.bottom + 1) == Ink::Other;
    // A run of edges only is the edge of something else, where that ink
    // touches it; with the inks around each pixel, a run no other ink
    // touches is a pale curve's whole stroke (a scan's blur leaves a thin
    // line no pixel clearly of its colour). On a scan's mottled paper, not
    // even beside it: there the other ink's blurred edge may be the run.
    bool clear = false;
    for (int row = run.top; row <= run.bottom; ++row) {
      const Ink ink = At(x, row);
      clear = clear || ink == Ink::Curve;
      run.covered = run.covered || ink == Ink::Other;
    }
    if (!clear && inks_.Reach() == InkReach::Around) {
      clear = !run.topHidden && !run.bottomHidden && !run.covered && run.Length() >= 2 &&
              (!inks_.Mottled() || Alone(x, run));
    }
    if (clear) {
      // With the inks around each pixel (the global path), a run no other
      // ink touches has its middle where its ink is.
      if (inks_.Reach() == InkReach::Around && !run.topHidden && !run.bottomHidden &&
          !run.covered) {
        run.middle = Middle(x, run);
      }
      runs.push_back(run);
    }
    y = run.bottom + 1;
  }
}

double ColumnRuns::Middle(int x, const Run& run) const {
  double weight = 0;
  double sum = 0;
  for (int row = std::max(0, run.top - 1); row <= std::min(Height() - 1, run.bottom + 1); ++row) {
    const double share = inks_.Share(x, row);
    weight += share;
    sum += share * row;
  }
  return weight > 0 ? std::clamp(sum / weight, double(run.top), double(run.bottom)) : run.Centre();
}

bool ColumnRuns::Alone(int x, const Run& run) {
  for (const int column : {x - 1, x + 1}) {
    if (column < 0 || column >= Width()) {
      continue;
    }
    for (int row = run.top; row <= run.bottom; ++row) {
      if (At(column, row) == Ink::Other) {
        return false;
      }
    }
  }
  return true;
}

int ColumnRuns::Down(int x, int bottom) {
  const int height = Height();
  for (;;) {
    while (bottom + 1 < height && IsCurveInk(At(x, bottom + 1))) {
      ++bottom;
    }
    int over = 0;
    while (over < kInkOver && bottom + 1 + over < height &&
           At(x, bottom + 1 + over) == Ink::Other) {
      ++over;
    }
    if (over == 0 || bottom + 1 + over >= height || !IsCurveInk(At(x, bottom + 1 + over))) {
      return bottom;
    }
    bottom += over + 1;
  }
}

int ColumnRuns::Up(int x, int top) {
  for (;;) {
    while (top > 0 && IsCurveInk(At(x, top - 1))) {
      --top;
    }
    int over = 0;
    while (over < kInkOver && top - 1 - over >= 0 && At(x, top - 1 - over) == Ink::Other) {
      ++over;
    }
    if (over == 0 || top - 1 - over < 0 || !IsCurveInk(At(x, top - 1 - over))) {
      return top;
    }
    top -= over + 1;
  }
}

void Course::Anchor(double x, double row, double slope) {
  points_.clear();
  points_.emplace_back(x, row);
  x_ = x;
  row_ = row;
  slope_ = slope;
}

void Course::Add(double x, double row) {
  points_.emplace_back(x, row);
  while (points_.size() > kFitPoints || std::abs(x - points_.front().first) > kFitSpan) {
    points_.pop_front();
  }
  Fit();
}

void Course::Fit() {
  const auto [lastX, lastRow] = points_.back();
  double lo = lastX;
  double hi = lastX;
  double sumX = 0;
  double sumRow = 0;
  for (const auto& [x, row] : points_) {
    lo = std::min(lo, x);
    hi = std::max(hi, x);
    sumX += x;
    sumRow += row;
  }
  x_ = lastX;
  if (points_.size() < 3 || hi - lo < kFitWidth) {
    row_ = lastRow;
    return;
  }
  const double n = double(points_.size());
  const double meanX = sumX / n;
  const double meanRow = sumRow / n;
  double sxx = 0;
  double sxy = 0;
  for (const auto& [x, row] : points_) {
    sxx += (x - meanX) * (x - meanX);
    sxy += (x - meanX) * (row - meanRow);
  }
  slope_ = sxy / sxx;
  row_ = meanRow + slope_ * (lastX - meanX);
}

// The direction of the curve's ink around (x, y), as a slope: the main axis
// of its pixels there, for a dotted or dashed curve whose runs do not touch.
double SlopeOfInkAround(ColumnRuns& runs, int x, int y) {
  // The pixels' count, their sums and the sums of their products: x, y, xx,
  // yy, xy.
  double n = 0;
  std::array<double, 5> sums{};
  std::vector<Run> found;
  for (int column = std::max(0, x - kInkReach); column <= std::min(runs.Width() - 1, x + kInkReach);
       ++column) {
    runs.Find(column, y - kInkReach, y + kInkReach, found);
    for (const Run& run : found) {
      for (int row = std::max(run.top, y - kInkReach); row <= std::min(run.bottom, y + kInkReach);
           ++row) {
        const double px = column;
        const double py = row;
        n += 1;
        const std::array<double, 5> terms = {px, py, px * px, py * py, px * py};
        for (std::size_t k = 0; k < sums.size(); ++k) {
          sums[k] += terms[k];
        }
      }
    }
  }
  if (n < 2) {
    return 0;
  }
  const double mx = sums[0] / n;
  const double my = sums[1] / n;
  const double vx = sums[2] / n - mx * mx;
  const double vy = sums[3] / n - my * my;
  const double cxy = sums[4] / n - mx * my;
  // The angle of the main axis of the covariance.
  const double angle = 0.5 * std::atan2(2 * cxy, vx - vy);
  const double c = std::cos(angle);
  return std::abs(c) < 1e-6 ? 0 : std::sin(angle) / c;
}

std::optional<WalkStart> FindStart(ColumnRuns& runs, int x, int y, bool dotSlope) {
  std::vector<Run> found;
  // The run nearest the pointer in its own column, or beside it where the
  // pointer's column crosses a mark that makes the run much longer.
  std::vector<std::pair<int, Run>> near;
  for (const int dx : {0, -1, 1, -2, 2, -3, 3}) {
    const int column = x + dx;
    if (column < 0 || column >= runs.Width()) {
      continue;
    }
    runs.Find(column, y - 3, y + 3, found);
    const auto nearest =
        std::min_element(found.begin(), found.end(), [y](const Run& a, const Run& b) {
          return std::max({0.0, a.top - double(y), y - double(a.bottom)}) <
                 std::max({0.0, b.top - double(y), y - double(b.bottom)});
        });
    if (nearest != found.end()) {
      near.emplace_back(column, *nearest);
    }
  }
  if (near.empty()) {
    return std::nullopt;
  }
  auto chosen = near.front();
  for (const auto& candidate : near) {
    if (candidate.second.Length() * 2 + 2 < chosen.second.Length()) {
      chosen = candidate;
    }
  }
  WalkStart start{chosen.first, chosen.second, 1, 0};

  // The curve a few columns either way, run to touching run.
  std::vector<PathPoint> chain = {{start.x, start.run.Centre(), start.run.Length()}};
  const int longest = 3 * start.run.Length() + 2;
  for (const int dir : {1, -1}) {
    Run run = start.run;
    for (int step = 1; step <= 4; ++step) {
      const int column = start.x + dir * step;
      if (column < 0 || column >= runs.Width()) {
        break;
      }
      runs.Touching(column, run, found);
      const auto next =
          std::min_element(found.begin(), found.end(), [&run](const Run& a, const Run& b) {
            return std::abs(a.Centre() - run.Centre()) < std::abs(b.Centre() - run.Centre());
          });
      if (next == found.end() || next->Length() > longest) {
        break;
      }
      run = *next;
      chain.push_back({column, run.Centre(), run.Length()});
    }
  }
  // A chain cut short both ways is a dot or a short dash: its own runs do not
  // tell the curve's course, the ink around does.
  if (chain.size() >= kChainForSlope && (!dotSlope || chain.size() > kShortChain)) {
    // The median of the slopes between pairs, which one odd run does not
    // move.
    std::vector<double> slopes;
    for (std::size_t i = 0; i < chain.size(); ++i) {
      for (std::size_t j = i + 1; j < chain.size(); ++j) {
        if (chain[i].x != chain[j].x) {
          slopes.push_back((chain[j].row - chain[i].row) / (chain[j].x - chain[i].x));
        }
      }
    }
    std::nth_element(slopes.begin(), slopes.begin() + std::ptrdiff_t(slopes.size() / 2),
                     slopes.end());
    start.slope = slopes[slopes.size() / 2];
  } else {
    start.slope = SlopeOfInkAround(runs, start.x, static_cast<int>(start.run.Centre()));
  }
  std::vector<double> widths;
  const double across = std::sqrt(1 + start.slope * start.slope);
  for (const PathPoint& point : chain) {
    widths.push_back(std::max(1.0, point.length / across));
  }
  std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2),
                   widths.end());
  start.thickness = widths[widths.size() / 2];
  if (dotSlope && start.thickness >= kMarkerStart) {
    // A start on a marker: the line it sits on goes on beyond it, thinner.
    // Its runs a little way either side, about the marker's rows, tell the
    // curve's thickness.
    std::vector<double> beyond;
    int thick = 0;
    int columns = 0;
    const int half = start.run.Length();
    for (const int dir : {1, -1}) {
      for (int step = half; step <= half + kMarkerLook; ++step) {
        const int column = start.x + dir * step;
        if (column < 0 || column >= runs.Width()) {
          break;
        }
        ++columns;
        runs.Find(column, start.run.top - half, start.run.bottom + half, found);
        bool thickHere = false;
        for (const Run& run : found) {
          if (2 * run.Length() <= start.run.Length()) {
            beyond.push_back(run.Length());
          } else {
            thickHere = true;
          }
        }
        thick += thickHere ? 1 : 0;
      }
    }
    // Where runs as thick go on beyond, the curve is that thick (thin lines
    // beside it are a grid's).
    if (beyond.size() >= kMarkerLineRuns && 4 * thick <= columns) {
      std::nth_element(beyond.begin(), beyond.begin() + std::ptrdiff_t(beyond.size() / 2),
                       beyond.end());
      // Clearly thinner: a marker on a line, not a thick curve's own bend.
      if (2 * beyond[beyond.size() / 2] <= start.thickness) {
        start.thickness = std::max(1.0, beyond[beyond.size() / 2]);
      }
    }
  }
  return start;
}

}  // namespace vantrel::tracing
