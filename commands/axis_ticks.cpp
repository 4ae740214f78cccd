// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vantrel {

namespace {

// Differences of lightness below this are the paper's grain or a scan's noise.
constexpr float kNoise = 0.08f;
// A scan is turned by a degree or two at most.
constexpr double kMostLean = 0.035;

float Median(std::vector<float>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The chart seen along the band: `along` runs with the axis, `across` from
// the label towards the plot.
struct Band {
  const ChartLightness& chart;
  Axis axis;
  float At(int along, int across) const {
    return axis == Axis::X ? chart.At(along, across) : chart.At(across, along);
  }
};

}  // namespace

std::optional<TickPoint> TickBeside(const ChartLightness& chart, Axis axis, const PixelBox& label,
                                    int size) {
  const bool x = axis == Axis::X;
  const int alongLimit = x ? chart.width : chart.height;
  const int acrossLimit = x ? chart.height : chart.width;
  const double middle = x ? label.CentreX() : label.CentreY();
  const int extent = x ? label.Width() : label.Height();
  const int reach = std::max(extent / 2 + size / 2, size);
  const int from = std::max(int(std::floor(middle)) - reach, 0);
  const int to = std::min(int(std::ceil(middle)) + reach, alongLimit - 1);
  const int depth = 3 * size + 4;
  // X: the rows above the label, nearest first; Y: the columns right of it.
  const int start = x ? label.top - 1 : label.right + 1;
  const int step = x ? -1 : 1;
  std::vector<int> acrossAt;
  for (int k = 0; k < depth; ++k) {
    const int a = start + step * k;
    if (a < 0 || a >= acrossLimit) {
      break;
    }
    acrossAt.push_back(a);
  }
  const int width = to - from + 1;
  if (acrossAt.size() < 3 || width < 5) {
    return std::nullopt;
  }
  const Band band{chart, axis};
  // Each line of the band less its median: lines along the axis go, strokes
  // across it stay, darker or lighter than what is around them.
  std::vector<float> deviation(acrossAt.size() * std::size_t(width));
  std::vector<float> line(static_cast<std::size_t>(width));
  for (std::size_t k = 0; k < acrossAt.size(); ++k) {
    for (int i = 0; i < width; ++i) {
      line[std::size_t(i)] = band.At(from + i, acrossAt[k]);
    }
    std::vector<float> sorted = line;
    const float median = Median(sorted);
    for (int i = 0; i < width; ++i) {
      deviation[k * std::size_t(width) + std::size_t(i)] =
          std::max(std::abs(line[std::size_t(i)] - median) - kNoise, 0.0f);
    }
  }
  std::vector<double> profile(std::size_t(width), 0.0);
  for (std::size_t k = 0; k < acrossAt.size(); ++k) {
    for (int i = 0; i < width; ++i) {
      profile[std::size_t(i)] += deviation[k * std::size_t(width) + std::size_t(i)];
    }
  }
  const double highest = *std::max_element(profile.begin(), profile.end());
  // A stroke of at least a pixel and a half's length at full contrast.
  if (highest < 1.5) {
    return std::nullopt;
  }
  int peak = -1;
  for (int i = 0; i < width; ++i) {
    const double p = profile[std::size_t(i)];
    const bool top = (i == 0 || p >= profile[std::size_t(i - 1)]) &&
                     (i == width - 1 || p > profile[std::size_t(i + 1)]);
    if (top && p >= 0.35 * highest &&
        (peak < 0 || std::abs(from + i - middle) < std::abs(from + peak - middle))) {
      peak = i;
    }
  }
  if (peak < 0) {
    return std::nullopt;
  }
  // The lines of the band the stroke crosses: where it shows at least half
  // as strong as at its strongest. A curve or a label beyond the axis line
  // moves no tick then.
  double strongest = 0;
  for (std::size_t k = 0; k < acrossAt.size(); ++k) {
    strongest = std::max(strongest, double(deviation[k * std::size_t(width) + std::size_t(peak)]));
  }
  std::vector<bool> stroke(acrossAt.size());
  std::vector<double> own(std::size_t(width), 0.0);
  double across = 0;
  double acrossWeight = 0;
  for (std::size_t k = 0; k < acrossAt.size(); ++k) {
    const double d = deviation[k * std::size_t(width) + std::size_t(peak)];
    stroke[k] = d >= 0.5 * strongest;
    if (stroke[k]) {
      // Across, the middle of the stroke where it shows strongest at its
      // peak: a grid line beyond the tick or a label's edge does not move it.
      acrossWeight += d;
      across += d * acrossAt[k];
      for (int i = 0; i < width; ++i) {
        own[std::size_t(i)] += deviation[k * std::size_t(width) + std::size_t(i)];
      }
    }
  }
  // The stroke's middle along: the centroid of its own lines' profile over
  // the peak.
  const double floor = 0.2 * own[std::size_t(peak)];
  int left = peak;
  int right = peak;
  while (left > 0 && peak - left < 4 && own[std::size_t(left - 1)] > floor &&
         own[std::size_t(left - 1)] <= own[std::size_t(left)]) {
    --left;
  }
  while (right < width - 1 && right - peak < 4 && own[std::size_t(right + 1)] > floor &&
         own[std::size_t(right + 1)] <= own[std::size_t(right)]) {
    ++right;
  }
  double weight = 0;
  double along = 0;
  for (int i = left; i <= right; ++i) {
    const double w = own[std::size_t(i)] - floor;
    if (w > 0) {
      weight += w;
      along += w * (from + i);
    }
  }
  if (!(weight > 0) || !(acrossWeight > 0)) {
    return std::nullopt;
  }
  along /= weight;
  across /= acrossWeight;
  // The ink on the pixels around the middle, over the lines of the band
  // where the stroke shows darkest (a tick, not the grid line beyond it);
  // beside it, against the paper two pixels further.
  const int middleAt = int(std::lround(along)) - from;
  double ink[3] = {0, 0, 0};
  int lines = 0;
  if (middleAt >= 3 && middleAt + 3 < width) {
    const auto light = [&](std::size_t k, int i) { return double(band.At(from + i, acrossAt[k])); };
    const auto paper = [&](std::size_t k) {
      return (light(k, middleAt - 3) + light(k, middleAt + 3)) / 2;
    };
    double darkest = 0;
    for (std::size_t k = 0; k < acrossAt.size(); ++k) {
      darkest = std::max(darkest, std::abs(paper(k) - light(k, middleAt)));
    }
    for (std::size_t k = 0; k < acrossAt.size() && darkest >= 0.3; ++k) {
      const double p = paper(k);
      if (std::abs(p - light(k, middleAt)) < 0.7 * darkest) {
        continue;
      }
      ink[0] += std::abs(p - light(k, middleAt - 1));
      ink[1] += std::abs(p - light(k, middleAt));
      ink[2] += std::abs(p - light(k, middleAt + 1));
      ++lines;
    }
  }
  TickPoint tick = x ? TickPoint{along, across} : TickPoint{across, along};
  if (lines > 0) {
    tick.before = ink[0] / lines;
    tick.centre = ink[1] / lines;
    tick.after = ink[2] / lines;
  }
  return tick;
}

std::optional<AxisLean> LeanOfLines(const ChartLightness& chart, Axis axis) {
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
    if (v - before > 0.1f && v - after > 0.1f) {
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

}  // namespace vantrel
