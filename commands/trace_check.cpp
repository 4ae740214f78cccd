// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/trace_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel::tracing {

namespace {

// The course's slope at a guide is fitted to the walk's rows this far either
// side.
constexpr int kSlopeReach = 6;
// A height lies on the curve's run when it is at most this many rows from the
// run's middle, plus a share of the rows the curve drops across one column.
constexpr double kOnRun = 1.0;
constexpr double kOnRunPerSlope = 0.5;
// A run is the curve's alone when it is at most this much longer than the
// curve is tall at its slope.
constexpr double kCleanMargin = 2;
constexpr double kCleanShare = 0.3;
// Each side's line is fitted to the clean runs this many columns from the
// guide, and needs this many of them.
constexpr int kSideReach = 12;
constexpr int kSidePoints = 3;
// The middle of a side's columns, where its line is anchored.
constexpr double kSideMiddle = (1 + kSideReach) / 2.0;
// A legend's sample line: a level stroke of the curve's ink this long, with
// no ink of the curve this far beyond its ends or beside it, and the entry's
// text (another ink) within this many pixels of an end and rows of it.
constexpr int kSampleShortest = 12;
constexpr int kSampleLongest = 90;
constexpr int kSampleClear = 8;
constexpr int kSampleText = 24;
constexpr int kSampleTextRows = 6;
// A sample's marker, the curve's ink beside its line, spans at most this
// share of it, about its middle.
constexpr double kSampleMarkerShare = 0.3;
// The bend allowed for adds at most this many rows: a walk that jumped bends
// far more.
constexpr double kBendLimit = 0.8;
// Both sides' lines, carried to the guide, meet the height within this many
// rows, and this share of the rows the curve drops across one column.
constexpr double kMeet = 1.2;
constexpr double kMeetPerSlope = 0.3;
// From this slope on, a straight line either side no longer follows the
// curve to the guide: the curve's joined stroke across the column does.
constexpr double kSteep = 1.5;
// Where the guide shows no run of the curve alone, two sides' lines whose
// slopes differ by this much and that cross within this many columns of the
// guide meet in a kink there.
constexpr double kKinkTurn = 0.2;
constexpr double kKinkReach = 6;

}  // namespace

HeightCheck::HeightCheck(ColumnRuns& runs, const std::map<int, WalkedPoint>& path, bool kinks)
    : runs_(runs), path_(path), kinks_(kinks) {
  // The thickness from the flatter stretches, where a column's run is the
  // curve's height across its course.
  std::vector<double> widths;
  for (const auto& [x, point] : path_) {
    const double slope = SlopeAt(x);
    if (std::abs(slope) <= 1) {
      widths.push_back(point.length / std::sqrt(1 + slope * slope));
    }
  }
  if (!widths.empty()) {
    std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2),
                     widths.end());
    thickness_ = std::max(1.0, widths[widths.size() / 2]);
  }
}

double HeightCheck::SlopeAt(int x) const {
  double n = 0;
  double sx = 0;
  double sy = 0;
  double sxx = 0;
  double sxy = 0;
  for (auto it = path_.lower_bound(x - kSlopeReach);
       it != path_.end() && it->first <= x + kSlopeReach; ++it) {
    const double u = it->first - x;
    n += 1;
    sx += u;
    sy += it->second.row;
    sxx += u * u;
    sxy += u * it->second.row;
  }
  const double d = n * sxx - sx * sx;
  return n >= 3 && d > 0 ? (n * sxy - sx * sy) / d : 0;
}

double HeightCheck::Tolerance(double slope) const {
  return kOnRun + kOnRunPerSlope * std::abs(slope);
}

bool HeightCheck::CleanRunAt(int x, double row, double slope, double reach, double* centre) {
  if (x < 0 || x >= runs_.Width()) {
    return false;
  }
  const double tall = thickness_ * std::sqrt(1 + slope * slope) + std::abs(slope);
  runs_.Find(x, static_cast<int>(std::floor(row - reach - tall)),
             static_cast<int>(std::ceil(row + reach + tall)), scratch_);
  const Run* nearest = nullptr;
  for (const Run& run : scratch_) {
    if (nearest == nullptr || std::abs(run.Centre() - row) < std::abs(nearest->Centre() - row)) {
      nearest = &run;
    }
  }
  if (nearest == nullptr || std::abs(nearest->Centre() - row) > reach ||
      nearest->Length() > tall + std::max(kCleanMargin, kCleanShare * thickness_) ||
      nearest->covered) {
    return false;
  }
  *centre = nearest->Centre();
  return true;
}

int HeightCheck::SideRuns(int x, double row, double slope, int dir,
                          std::vector<std::pair<double, double>>& points) {
  int found = 0;
  const double tall = thickness_ * std::sqrt(1 + slope * slope) + std::abs(slope);
  std::optional<double> before;
  int beforeD = 0;
  for (int d = 1; d <= kSideReach; ++d) {
    const int column = x + dir * d;
    const auto walked = path_.find(column);
    // A step in the walk (a vertical stroke, a height the user gave) ends
    // the side: beyond it the curve's course is another.
    const double carried = kinks_ ? slope * dir * (d - beforeD) : 0;
    const double allowed = tall + 1 + (kinks_ ? std::abs(slope) * (d - beforeD - 1) : 0);
    if (walked != path_.end() && before &&
        std::abs(walked->second.row - *before - carried) > allowed) {
      break;
    }
    if (walked != path_.end()) {
      before = walked->second.row;
      beforeD = d;
    }
    const double expected = walked != path_.end() ? walked->second.row : row + slope * dir * d;
    double centre = 0;
    if (CleanRunAt(column, expected, slope, Tolerance(slope), &centre)) {
      points.emplace_back(dir * d, centre);
      ++found;
    }
  }
  return found;
}

bool HeightCheck::SteepStroke(int x, double row, double slope) {
  const auto before = path_.find(x - 1);
  const auto after = path_.find(x + 1);
  if (std::abs(slope) < kSteep || before == path_.end() || after == path_.end() || x < 1 ||
      x + 1 >= runs_.Width()) {
    return false;
  }
  // The run at the guide holds the height and joins the curve's runs in the
  // columns either side, and is no longer than the stroke between them needs.
  const double drop = std::abs(after->second.row - before->second.row);
  runs_.Find(x, static_cast<int>(std::floor(row)) - 1, static_cast<int>(std::ceil(row)) + 1,
             scratch_);
  const auto run = std::find_if(scratch_.begin(), scratch_.end(), [row](const Run& r) {
    return r.top - 0.5 <= row && row <= r.bottom + 0.5;
  });
  if (run == scratch_.end() || run->Length() > drop + thickness_ + kCleanMargin) {
    return false;
  }
  const Run stroke = *run;
  for (const auto& side : {before, after}) {
    const int y = static_cast<int>(std::lround(side->second.row));
    runs_.Find(side->first, y, y, scratch_);
    if (scratch_.empty() || !scratch_.front().Touches(stroke)) {
      return false;
    }
  }
  return true;
}

namespace {

// The least-squares line through the points: its value at 0 and its slope.
std::optional<std::pair<double, double>> FitLine(
    const std::vector<std::pair<double, double>>& points) {
  double n = 0;
  double su = 0;
  double sr = 0;
  double suu = 0;
  double sur = 0;
  for (const auto& [u, r] : points) {
    n += 1;
    su += u;
    sr += r;
    suu += u * u;
    sur += u * r;
  }
  const double d = n * suu - su * su;
  if (std::abs(d) < 1e-9) {
    return std::nullopt;
  }
  const double slope = (n * sur - su * sr) / d;
  return std::pair<double, double>((sr - slope * su) / n, slope);
}

}  // namespace

bool HeightCheck::HasInk(int x0, int x1, int y0, int y1, bool curve) {
  for (int x = std::max(x0, 0); x <= std::min(x1, runs_.Width() - 1); ++x) {
    for (int y = std::max(y0, 0); y <= std::min(y1, runs_.Height() - 1); ++y) {
      const Ink ink = runs_.At(x, y);
      if (curve ? IsCurveInk(ink) : ink == Ink::Other) {
        return true;
      }
    }
  }
  return false;
}

bool HeightCheck::OnLegendSample(int x, double row) {
  // The level stroke of the curve's ink through the height.
  const int y = static_cast<int>(std::lround(row));
  auto inkAt = [&](int column) {
    return column >= 0 && column < runs_.Width() && HasInk(column, column, y - 1, y + 1, true);
  };
  if (!inkAt(x)) {
    return false;
  }
  int left = x;
  int right = x;
  while (inkAt(left - 1) && x - left < kSampleLongest) {
    --left;
  }
  while (inkAt(right + 1) && right - x < kSampleLongest) {
    ++right;
  }
  const int length = right - left + 1;
  if (length < kSampleShortest || length > kSampleLongest) {
    return false;
  }
  // At one end it stops in paper, with no ink of the curve beside it, and
  // the entry's text lies just beyond: the curve that runs into the box may
  // join it at the other end.
  const int reach = static_cast<int>(std::ceil(thickness_)) + kSampleClear;
  const int beside = 2 + static_cast<int>(thickness_ / 2);
  auto freeEnd = [&](int end, int dir) {
    const int from = dir > 0 ? end + 1 : end - kSampleClear;
    const int to = dir > 0 ? end + kSampleClear : end - 1;
    const int textFrom = dir > 0 ? end + 2 : end - kSampleText;
    const int textTo = dir > 0 ? end + kSampleText : end - 2;
    return !HasInk(from, to, y - reach, y + reach, true) &&
           HasInk(textFrom, textTo, y - kSampleTextRows, y + kSampleTextRows, false);
  };
  // Nothing of the curve beside it but the sample's own marker, in its
  // middle, as the plotting programs draw one.
  int firstBeside = right + 1;
  int lastBeside = left - 1;
  for (int column = left; column <= right; ++column) {
    if (HasInk(column, column, y - reach, y - beside, true) ||
        HasInk(column, column, y + beside, y + reach, true)) {
      firstBeside = std::min(firstBeside, column);
      lastBeside = std::max(lastBeside, column);
    }
  }
  if (firstBeside <= lastBeside) {
    const double middle = (firstBeside + lastBeside) / 2.0 - left;
    if (lastBeside - firstBeside + 1 > kSampleMarkerShare * length ||
        std::abs(middle - (length - 1) / 2.0) > length / 6.0) {
      return false;
    }
  }
  return freeEnd(right, 1) || freeEnd(left, -1);
}

bool HeightCheck::Confirms(int x, double row) {
  if (OnLegendSample(x, row)) {
    return false;
  }
  const double slope = SlopeAt(x);
  if (SteepStroke(x, row, slope)) {
    return true;
  }
  const double reach = Tolerance(slope);
  // A straight line carried from a side misses a bending curve by about
  // half its bend over the side's reach.
  const double bend =
      std::abs(SlopeAt(x + kSlopeReach) - SlopeAt(x - kSlopeReach)) / (2 * kSlopeReach);
  const double meet = kMeet + kMeetPerSlope * std::abs(slope) +
                      std::min(kBendLimit, 0.5 * bend * kSideMiddle * kSideMiddle);
  // Each side's straight line through the curve's runs there, carried to the
  // guide, passes the height: where both sides show the curve, both; or,
  // where the guide shows no run of the curve alone (a marker on a
  // polyline's point), one of them, the two crossing beside the guide.
  bool sides = false;
  int shown = 0;
  int missing = 0;
  std::optional<std::pair<double, double>> lines[2];
  for (const int dir : {-1, 1}) {
    std::vector<std::pair<double, double>> points;
    if (SideRuns(x, row, slope, dir, points) < kSidePoints) {
      continue;
    }
    const std::optional<std::pair<double, double>> line = FitLine(points);
    if (!line) {
      return false;
    }
    lines[dir > 0] = line;
    ++shown;
    missing += std::abs(line->first - row) > meet ? 1 : 0;
    sides = true;
  }
  double centre = 0;
  const bool runAtGuide = CleanRunAt(x, row, slope, reach, &centre);
  if (missing > 0) {
    if (!kinks_ || runAtGuide || shown < 2 || missing > 1) {
      return false;
    }
    const double turn = lines[0]->second - lines[1]->second;
    const double crossing = std::abs(turn) > kKinkTurn ? (lines[1]->first - lines[0]->first) / turn
                                                       : std::numeric_limits<double>::infinity();
    if (std::abs(crossing) > kKinkReach) {
      return false;
    }
  }
  if (runAtGuide) {
    // The curve's own run at the guide: the height is where it lies.
    return sides && std::abs(centre - row) <= reach;
  }
  // No run of the curve alone at the guide (a gap, a marker, a crossing):
  // both sides must show the curve.
  std::vector<std::pair<double, double>> left;
  std::vector<std::pair<double, double>> right;
  return SideRuns(x, row, slope, -1, left) >= kSidePoints &&
         SideRuns(x, row, slope, 1, right) >= kSidePoints;
}

}  // namespace vantrel::tracing
