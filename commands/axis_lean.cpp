// SPDX-License-Identifier: GPL-3.0-or-later
// LeanOfLines and TickLineSlope (axis_ticks.h): how a picture's lines and a
// line of ticks lean, which tells a scan from a chart drawn straight.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "commands/axis_ticks.h"

namespace vantrel {

namespace {

// A scan is turned by a degree or two at most.
constexpr double kMostLean = 0.035;

}  // namespace

std::optional<AxisLean> LeanOfLines(const ChartLightness& chart, Axis axis, bool* fanned) {
  if (fanned) {
    *fanned = false;
  }
  const bool upright = axis == Axis::X;
  const int alongLimit = upright ? chart.height : chart.width;  // along the lines
  const int acrossLimit = upright ? chart.width : chart.height;
  const auto at = [&](int across, int along) {
    return upright ? chart.At(across, along) : chart.At(along, across);
  };
  // Pixels of thin lines, darker or lighter than both sides, in runs along
  // the lines long enough not to be print; then the middle of each line
  // across, a point per two pixels along it.
  constexpr int kSide = 3;
  constexpr int kRun = 20;
  const auto contrast = [&](int a, int l) {
    const float v = at(a, l);
    const float before = at(a - kSide, l);
    const float after = at(a + kSide, l);
    if (before - v > 0.12f && after - v > 0.12f) {
      return std::min(before, after) - v;
    }
    if (v - before > 0.04f && v - after > 0.04f) {
      return v - std::max(before, after);
    }
    return 0.0f;
  };
  std::vector<std::uint8_t> onLine(std::size_t(acrossLimit) * std::size_t(alongLimit));
  // A run goes on over a short gap: where a tick or another line meets the
  // line, it is not darker than that side.
  constexpr int kGap = 6;
  for (int a = kSide; a < acrossLimit - kSide; ++a) {
    int start = -1;
    int last = -1;  // the run's last line pixel
    for (int l = 0; l <= alongLimit; ++l) {
      const bool on = l < alongLimit && contrast(a, l) > 0;
      if (on) {
        if (start < 0 || l - last > kGap + 1) {
          start = l;
        }
        last = l;
        continue;
      }
      if (start >= 0 && (l == alongLimit || l - last > kGap)) {
        if (last - start + 1 >= kRun) {
          for (int k = start; k <= last; ++k) {
            if (contrast(a, k) > 0) {
              onLine[std::size_t(k) * std::size_t(acrossLimit) + std::size_t(a)] = 1;
            }
          }
        }
        start = -1;
      }
    }
  }
  std::vector<std::pair<float, float>> points;  // (across, along)
  for (int l = 0; l < alongLimit; l += 2) {
    const std::uint8_t* row = &onLine[std::size_t(l) * std::size_t(acrossLimit)];
    for (int a = 0; a < acrossLimit;) {
      if (!row[a]) {
        ++a;
        continue;
      }
      double weight = 0;
      double middle = 0;
      for (; a < acrossLimit && row[a]; ++a) {
        const double w = contrast(a, l);
        weight += w;
        middle += w * a;
      }
      if (weight > 0) {
        points.emplace_back(float(middle / weight), float(l));
      }
    }
  }
  // The points into lines: each joins the line whose last point lies within
  // a pixel and a half across and a few pixels back along.
  struct Track {
    std::vector<std::pair<float, float>> points;
  };
  std::vector<Track> tracks;
  std::vector<std::size_t> open;      // tracks still growing
  for (const auto& point : points) {  // in along order
    std::size_t joined = tracks.size();
    double nearest = 1.5;
    for (const std::size_t t : open) {
      const auto& last = tracks[t].points.back();
      const double off = std::abs(last.first - point.first);
      if (point.second - last.second <= 6 && off <= nearest) {
        nearest = off;
        joined = t;
      }
    }
    if (joined == tracks.size()) {
      tracks.push_back({});
      open.push_back(joined);
    }
    tracks[joined].points.push_back(point);
    std::erase_if(open,
                  [&](std::size_t t) { return point.second - tracks[t].points.back().second > 6; });
  }
  // Each long straight line's lean by least squares (a curve's stretch
  // bends away from its line), where it meets the bottom row (X) or left
  // column (Y) and its lean there as AxisLean counts it, in heights.
  struct Line {
    double u;
    double lean;
    double weight;
  };
  std::vector<Line> lines;
  const double longest = std::max(60.0, alongLimit / 5.0);
  for (const Track& track : tracks) {
    const auto& p = track.points;
    const double length = p.empty() ? 0 : p.back().second - p.front().second;
    if (p.size() < 20 || length < longest) {
      continue;
    }
    // A long line that is the same pixels across all along, to the last
    // grey level (a few points where something crosses it aside): the chart
    // was drawn straight on the pixel grid, as a program draws it, and no
    // stretch of a curve that looks straight tells otherwise. A scan's grain
    // changes its edges from point to point, however it is turned.
    const std::pair<float, float>& middle = p[p.size() / 2];
    const int centre = int(std::lround(middle.first));
    const int middleAlong = int(middle.second);
    const auto same = [&](const std::pair<float, float>& q) {
      if (int(std::lround(q.first)) != centre) {
        return false;
      }
      for (int d = -2; d <= 2; ++d) {
        if (std::abs(at(centre + d, int(q.second)) - at(centre + d, middleAlong)) > 1e-4f) {
          return false;
        }
      }
      return true;
    };
    if (centre >= 2 && centre + 2 < acrossLimit &&
        10 * std::count_if(p.begin(), p.end(), same) >= 9 * std::ptrdiff_t(p.size())) {
      return AxisLean{};
    }
    double n = 0, ma = 0, ml = 0;
    for (const auto& [across, along] : p) {
      n += 1;
      ma += across;
      ml += along;
    }
    ma /= n;
    ml /= n;
    double sll = 0, sla = 0;
    for (const auto& [across, along] : p) {
      sll += (along - ml) * (along - ml);
      sla += (along - ml) * (across - ma);
    }
    const double slope = sla / sll;
    double squares = 0;
    for (const auto& [across, along] : p) {
      const double miss = across - ma - slope * (along - ml);
      squares += miss * miss;
    }
    if (std::abs(slope) > kMostLean || std::sqrt(squares / n) > 0.35) {
      continue;
    }
    // X: x = ma + slope * (row - ml), row = H - h; Y: row = ma + slope * (x - ml).
    const double h = chart.height;
    const double u = upright ? ma + slope * (h - ml) : h - ma + slope * ml;
    lines.push_back({u, -slope, length * length});
  }
  if (lines.empty()) {
    return std::nullopt;
  }
  // Their median lean; then, of the lines near it, the lean by least squares
  // against where they lie: the frame's two sides give the fan.
  std::vector<double> sorted;
  for (const Line& line : lines) {
    sorted.push_back(line.lean);
  }
  std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2),
                   sorted.end());
  const double median = sorted[sorted.size() / 2];
  std::vector<Line> near;
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (const Line& line : lines) {
    if (std::abs(line.lean - median) <= 0.006) {
      near.push_back(line);
      low = std::min(low, line.u);
      high = std::max(high, line.u);
    }
  }
  double w = 0, mu = 0, ml = 0;
  for (const Line& line : near) {
    w += line.weight;
    mu += line.weight * line.u;
    ml += line.weight * line.lean;
  }
  mu /= w;
  ml /= w;
  AxisLean lean{ml, 0};
  if (high - low >= acrossLimit / 3.0) {
    if (fanned) {
      *fanned = true;
    }
    double suu = 0, sul = 0;
    for (const Line& line : near) {
      suu += line.weight * (line.u - mu) * (line.u - mu);
      sul += line.weight * (line.u - mu) * (line.lean - ml);
    }
    lean.fan = sul / suu;
    lean.lean = ml - lean.fan * mu;
  }
  // A fan that moves lines by less than a fifth of a pixel over the whole
  // picture, or a lean by less than a tenth, is the lines' own scatter: none.
  const double reach = std::max(chart.width, chart.height);
  if (std::abs(lean.fan) * reach * reach < 0.2) {
    lean.fan = 0;
    lean.lean = ml;
  }
  if (lean.fan == 0 && std::abs(lean.lean) * alongLimit < 0.1) {
    lean.lean = 0;
  }
  return lean;
}

std::optional<double> TickLineSlope(Axis axis, const std::vector<TickPoint>& ticks, int extent) {
  if (ticks.size() < 3) {
    return std::nullopt;
  }
  const auto along = [axis](const TickPoint& t) { return axis == Axis::X ? t.x : t.row; };
  const auto across = [axis](const TickPoint& t) { return axis == Axis::X ? t.row : t.x; };
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (const TickPoint& t : ticks) {
    low = std::min(low, along(t));
    high = std::max(high, along(t));
  }
  if (!(high - low >= extent / 4.0)) {
    return std::nullopt;
  }
  std::vector<double> slopes;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    for (std::size_t j = i + 1; j < ticks.size(); ++j) {
      const double d = along(ticks[j]) - along(ticks[i]);
      if (std::abs(d) >= (high - low) / 4) {
        slopes.push_back((across(ticks[j]) - across(ticks[i])) / d);
      }
    }
  }
  if (slopes.empty()) {
    return std::nullopt;
  }
  std::nth_element(slopes.begin(), slopes.begin() + std::ptrdiff_t(slopes.size() / 2),
                   slopes.end());
  // A drift of less than a third of a pixel over the picture is the ticks'
  // own scatter: a picture drawn straight.
  const double slope = slopes[slopes.size() / 2];
  return std::abs(slope) * extent < 0.3 ? 0.0 : slope;
}

}  // namespace vantrel
