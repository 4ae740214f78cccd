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
  // The pixels along it, from `from` on, `width` of them; the lines across
  // it from the label towards the plot; the label's middle along it.
  int from = 0;
  int width = 0;
  std::vector<int> acrossAt;
  double middle = 0;
  // Each line across the band less its own median, signed, a line after
  // another: lines along the axis go, strokes and lines across it stay.
  std::vector<float> OffMedian() const;
};

std::vector<float> Band::OffMedian() const {
  std::vector<float> off(acrossAt.size() * std::size_t(width));
  std::vector<float> line(static_cast<std::size_t>(width));
  for (std::size_t k = 0; k < acrossAt.size(); ++k) {
    for (int i = 0; i < width; ++i) {
      line[std::size_t(i)] = At(from + i, acrossAt[k]);
    }
    std::vector<float> sorted = line;
    const float median = Median(sorted);
    for (int i = 0; i < width; ++i) {
      off[k * std::size_t(width) + std::size_t(i)] = line[std::size_t(i)] - median;
    }
  }
  return off;
}

// The band between a label of `axis` and the plot, a stroke's reach each side
// of the label's middle and three print heights deep; nullopt at the
// picture's edge.
std::optional<Band> BandBeside(const ChartLightness& chart, Axis axis, const PixelBox& label,
                               int size) {
  const bool x = axis == Axis::X;
  Band band{chart, axis, 0, 0, {}, 0};
  const int alongLimit = x ? chart.width : chart.height;
  const int acrossLimit = x ? chart.height : chart.width;
  band.middle = x ? label.CentreX() : label.CentreY();
  const int extent = x ? label.Width() : label.Height();
  const int reach = std::max(extent / 2 + size / 2, size);
  band.from = std::max(int(std::floor(band.middle)) - reach, 0);
  const int to = std::min(int(std::ceil(band.middle)) + reach, alongLimit - 1);
  band.width = to - band.from + 1;
  const int depth = 3 * size + 4;
  // X: the rows above the label, nearest first; Y: the columns right of it.
  const int start = x ? label.top - 1 : label.right + 1;
  const int step = x ? -1 : 1;
  for (int k = 0; k < depth; ++k) {
    const int a = start + step * k;
    if (a < 0 || a >= acrossLimit) {
      break;
    }
    band.acrossAt.push_back(a);
  }
  if (band.acrossAt.size() < 3 || band.width < 5) {
    return std::nullopt;
  }
  return band;
}

}  // namespace

std::optional<TickPoint> TickBeside(const ChartLightness& chart, Axis axis, const PixelBox& label,
                                    int size) {
  const bool x = axis == Axis::X;
  const std::optional<Band> beside = BandBeside(chart, axis, label, size);
  if (!beside) {
    return std::nullopt;
  }
  const Band& band = *beside;
  const int from = band.from;
  const int width = band.width;
  const double middle = band.middle;
  const std::vector<int>& acrossAt = band.acrossAt;
  // Strokes across the band, darker or lighter than what is around them.
  std::vector<float> deviation = band.OffMedian();
  for (float& d : deviation) {
    d = std::max(std::abs(d) - kNoise, 0.0f);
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

// A grid line across the band: a line of one shade, lighter or darker than
// the rest of the band's lines, straight across a run of them as long as the
// print is high at least, and only a few pixels wide (the edge of a panel is
// no line). It may be too faint for a tick's stroke: white on seaborn's and
// ggplot2's grey. Its middle is the centroid of its shade over the run; its
// ink before, on and after the middle pixel is told against the middle
// pixel's, so that a renderer's edges read as a dark tick's do.
std::optional<TickPoint> GridLineBeside(const ChartLightness& chart, Axis axis,
                                        const PixelBox& label, int size) {
  const std::optional<Band> beside = BandBeside(chart, axis, label, size);
  if (!beside) {
    return std::nullopt;
  }
  const Band& band = *beside;
  const int from = band.from;
  const int width = band.width;
  const double middle = band.middle;
  const std::vector<int>& acrossAt = band.acrossAt;
  // Two grey levels of 255; the same shade within one or two.
  constexpr float kFaint = 0.02f;
  constexpr float kSame = 0.01f;
  const std::size_t lines = acrossAt.size();
  const std::vector<float> shade = band.OffMedian();
  const auto at = [&](std::size_t k, int i) {
    return shade[k * std::size_t(width) + std::size_t(i)];
  };
  // Per column, its longest run of lines of one shade, off the median, over
  // gaps of two lines at most (a curve across the line).
  struct Run {
    std::vector<std::size_t> lines;  // those of the shade
    float shade = 0;
  };
  std::vector<Run> runs{std::size_t(width)};
  for (int i = 0; i < width; ++i) {
    Run& best = runs[std::size_t(i)];
    for (std::size_t k = 0; k < lines;) {
      const float v = at(k, i);
      if (std::abs(v) < kFaint) {
        ++k;
        continue;
      }
      Run run{{k}, v};
      std::size_t end = k + 1;
      for (; end < lines && end <= run.lines.back() + 3; ++end) {
        if (std::abs(at(end, i) - v) <= kSame) {
          run.lines.push_back(end);
        }
      }
      if (run.lines.size() > best.lines.size()) {
        best = std::move(run);
      }
      k = end;
    }
  }
  // A column's shade the way a run's goes, over the run's lines.
  const auto own = [&](const Run& run, int i) {
    if (i < 0 || i >= width) {
      return 0.0;
    }
    const float sign = run.shade > 0 ? 1.0f : -1.0f;
    double sum = 0;
    for (const std::size_t k : run.lines) {
      sum += std::max(sign * at(k, i), 0.0f);
    }
    return sum / double(run.lines.size());
  };
  // The columns whose run is long and stands out of those beside it, a line
  // that fades within three pixels on both sides; of them the longest (a
  // stretch of a curve is short), and of those about as long the nearest
  // the label's middle.
  const std::size_t least = std::size_t(std::max(size, 6));
  std::vector<std::size_t> length(std::size_t(width), 0);
  for (int i = 0; i < width; ++i) {
    const Run& run = runs[std::size_t(i)];
    if (run.lines.size() < least) {
      continue;
    }
    const double centre = own(run, i);
    bool top = true;
    for (const int step : {-1, 1}) {
      top = top && own(run, i + step) <= centre;
      bool fades = false;
      for (int d = 1; d <= 3 && !fades; ++d) {
        fades = own(run, i + step * d) < centre / 3;
      }
      top = top && fades;
    }
    length[std::size_t(i)] = top ? run.lines.size() : 0;
  }
  const std::size_t longest = *std::max_element(length.begin(), length.end());
  if (longest == 0) {
    return std::nullopt;
  }
  int peak = -1;
  for (int i = 0; i < width; ++i) {
    if (5 * length[std::size_t(i)] >= 4 * longest &&
        (peak < 0 || std::abs(from + i - middle) < std::abs(from + peak - middle))) {
      peak = i;
    }
  }
  const Run& run = runs[std::size_t(peak)];
  const double centre = own(run, peak);
  double weight = 0;
  double along = 0;
  for (int i = std::max(peak - 2, 0); i <= std::min(peak + 2, width - 1); ++i) {
    // Only the stroke's own columns: falling away from the peak.
    const int step = i < peak ? 1 : -1;
    bool falling = true;
    for (int j = i; j != peak && falling; j += step) {
      falling = own(run, j) <= own(run, j + step);
    }
    if (falling) {
      weight += own(run, i);
      along += own(run, i) * (from + i);
    }
  }
  if (!(weight > 0)) {
    return std::nullopt;
  }
  along /= weight;
  const double across = (acrossAt[run.lines.front()] + acrossAt[run.lines.back()]) / 2.0;
  TickPoint tick = band.axis == Axis::X ? TickPoint{along, across} : TickPoint{across, along};
  tick.before = own(run, peak - 1) / centre;
  tick.centre = 1;
  tick.after = own(run, peak + 1) / centre;
  return tick;
}

namespace {

bool SnappedForward(const TickPoint& tick) {
  const double edge = std::max(tick.before, tick.after);
  // Wider than a pixel: the same faint edge on both sides. (A thinner line
  // on one pixel part-inked is Agg's too, but R's cairo draws its ticks so
  // where they are.)
  const bool wide = tick.centre > 0.3 && edge >= 0.03 * tick.centre && edge <= 0.45 * tick.centre &&
                    std::abs(tick.before - tick.after) <= 0.25 * edge + 0.01;
  return wide;
}

}  // namespace

std::vector<bool> TowardsValues(std::vector<std::optional<TickPoint>>& ticks, Axis axis,
                                bool gridLines) {
  const auto place = [axis](TickPoint& t) -> double& { return axis == Axis::X ? t.x : t.row; };
  std::vector<bool> crisp;
  for (std::optional<TickPoint>& t : ticks) {
    crisp.push_back(t && std::abs(place(*t) - std::round(place(*t))) < 0.02);
  }
  // Whether Agg drew the line: one of its lines shows its edges.
  bool agg = false;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    agg = agg || (crisp[i] && SnappedForward(*ticks[i]));
  }
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    if (!crisp[i]) {
      continue;
    }
    TickPoint& tick = *ticks[i];
    // A tick on one whole pixel with the same faint edge on both sides (a
    // line wider than a pixel, 0.8 points at 100 dpi, centred on the pixel):
    // drawn by a renderer that snaps lines to the pixel at or after their
    // place (Agg: matplotlib), which puts each tick up to a pixel, half a
    // pixel on average, after its value. Others round to the nearest pixel,
    // or draw where the value is.
    const bool bare = std::max(tick.before, tick.after) < 0.01;
    if (SnappedForward(tick)) {
      place(tick) -= 0.5;
    } else if (bare && gridLines) {
      // A grid line on one whole pixel and nothing beside it: Agg's where
      // the line's others show Agg's edges; else Agg's or a renderer's that
      // rounds to the nearest pixel, and a quarter of a pixel back leaves
      // either within three quarters.
      place(tick) -= agg ? 0.5 : 0.25;
    } else if (bare && tick.centre < 0.95) {
      // One pixel part-inked and nothing beside it, a line thinner than a
      // pixel: Agg's, half a pixel after its value on average, or R's cairo,
      // which draws such ticks where they are. A quarter of a pixel back
      // leaves either within three quarters.
      place(tick) -= 0.25;
    }
  }
  return crisp;
}

}  // namespace vantrel
