// SPDX-License-Identifier: GPL-3.0-or-later
// The template of a marker (marker_match.h): cut from the map, or learnt as
// the median of many; its middle and width; the lists of places Prepare
// makes.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "commands/marker_match.h"

namespace vantrel::markers {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// A template pixel under another ink where it was cut.
constexpr float kUnknown = -1;

int SectorOf(int dx, int dy) {
  const double angle = std::atan2(double(dy), double(dx)) + std::numbers::pi;
  return std::min(kSectors - 1, int(angle / kTwoPi * kSectors));
}

}  // namespace

void Template::Prepare() {
  inked.clear();
  around.clear();
  hole.clear();
  beyond.clear();
  const int side = 2 * h + 1;
  // The paper reached from the square's edge without crossing the marker;
  // what is left of it is an open marker's hole.
  std::vector<std::uint8_t> outside(std::size_t(side) * side, 0);
  std::vector<int> stack;
  // Unknown pixels (under another ink where the template was cut) count as
  // paper for the flood, and as nothing after it.
  auto low = [&](int i) { return t[std::size_t(i)] < 0.3f; };
  for (int i = 0; i < side; ++i) {
    for (const int at : {i, (side - 1) * side + i, i * side, i * side + side - 1}) {
      if (low(at) && !outside[std::size_t(at)]) {
        outside[std::size_t(at)] = 1;
        stack.push_back(at);
      }
    }
  }
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    const int ax = at % side;
    const int ay = at / side;
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nx = ax + dx;
      const int ny = ay + dy;
      const int n = ny * side + nx;
      if (nx >= 0 && ny >= 0 && nx < side && ny < side && low(n) && !outside[std::size_t(n)]) {
        outside[std::size_t(n)] = 1;
        stack.push_back(n);
      }
    }
  }
  const double reach2 = (h + 0.5) * (h + 0.5);
  for (int dy = -h; dy <= h; ++dy) {
    for (int dx = -h; dx <= h; ++dx) {
      if (dx * dx + dy * dy > reach2) {
        continue;
      }
      const std::size_t i = std::size_t(dy + h) * side + std::size_t(dx + h);
      const Offset offset{dx, dy, t[i], SectorOf(dx, dy)};
      if (t[i] < 0) {
        continue;
      }
      if (t[i] >= 0.04f) {
        inked.push_back(offset);
      } else if (outside[i]) {
        around.push_back(offset);
      } else {
        hole.push_back(offset);
      }
    }
  }
  const int far = h + 4;
  for (int dy = -far; dy <= far; ++dy) {
    for (int dx = -far; dx <= far; ++dx) {
      const int d2 = dx * dx + dy * dy;
      if (d2 >= (h + 1) * (h + 1) && d2 <= far * far) {
        beyond.push_back({dx, dy, 0, SectorOf(dx, dy)});
      }
    }
  }
  ink = 0;
  for (const float v : t) {
    ink += std::max(0.0f, v);
  }
}

namespace {

// Where a profile of peak shares first and last reaches a half, to a
// fraction of a pixel, from the square's middle.
std::array<double, 2> HalfEdges(const std::vector<double>& profile, int h) {
  const int n = int(profile.size());
  int first = 0;
  while (first < n && profile[std::size_t(first)] < 0.5) {
    ++first;
  }
  int last = n - 1;
  while (last >= 0 && profile[std::size_t(last)] < 0.5) {
    --last;
  }
  if (first > last) {
    return {0, 0};
  }
  auto cross = [&](int inside, int outside) {
    const double a = profile[std::size_t(inside)];
    const double b = outside >= 0 && outside < n ? profile[std::size_t(outside)] : 0;
    return inside + (outside - inside) * (a - 0.5) / std::max(1e-9, a - b);
  };
  return {cross(first, first - 1) - h, cross(last, last + 1) - h};
}

// How many rows from one end of the square an error bar fills alone: thin
// rows with ink at the square's edge, up to where the marker widens.
int BarRows(const std::vector<double>& rowInk, bool fromTop) {
  const int n = int(rowInk.size());
  auto at = [&](int k) { return rowInk[std::size_t(fromTop ? k : n - 1 - k)]; };
  const double bar = at(0);
  if (bar < 0.3 || bar > 2.5) {
    return 0;
  }
  int k = 0;
  while (k < n / 2 && at(k) > 0.1 && at(k) <= bar * 1.25 + 0.2) {
    ++k;
  }
  return k;
}

void Finish(Template& tmpl) {
  const int side = 2 * tmpl.h + 1;
  auto value = [&](int i, int j) {
    return double(std::max(0.0f, tmpl.t[std::size_t(j) * side + i]));
  };
  std::vector<double> rowInk(std::size_t(side), 0);
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      rowInk[std::size_t(j)] += value(i, j);
    }
  }
  // An error bar through the marker says nothing of its middle or width (it
  // stays in what is compared: every marker of the set has one).
  const int first = BarRows(rowInk, true);
  const int last = side - BarRows(rowInk, false);
  double sum = 0;
  double sx = 0;
  double sy = 0;
  std::vector<double> rows(std::size_t(side), 0);
  std::vector<double> columns(std::size_t(side), 0);
  for (int j = first; j < last; ++j) {
    for (int i = 0; i < side; ++i) {
      const double v = value(i, j);
      sum += v;
      sx += v * (i - tmpl.h);
      sy += v * (j - tmpl.h);
      rows[std::size_t(j)] = std::max(rows[std::size_t(j)], v);
      columns[std::size_t(i)] = std::max(columns[std::size_t(i)], v);
    }
  }
  const bool barred = first > 0 || last < side;
  tmpl.barred = first > 0 && last < side;
  const std::array<double, 2> across = HalfEdges(columns, tmpl.h);
  const std::array<double, 2> down = HalfEdges(rows, tmpl.h);
  const double wide = across[1] - across[0];
  const double high = down[1] - down[0];
  tmpl.width = std::max(1.0, std::max(wide, high));
  tmpl.centreX = sum > 0 ? sx / sum : 0;
  tmpl.centreY = sum > 0 ? sy / sum : 0;
  // A triangle's centroid is not where every program puts its point: one
  // drawn in a square box (matplotlib's, as high as wide; its thin apex
  // reaches a half less high) is placed at the box's middle, half its width
  // from its base, an equilateral one (R's, gnuplot's) at its centroid.
  const double boxMiddle = (down[0] + down[1]) / 2;
  if (std::abs(tmpl.centreY - boxMiddle) > 0.06 * high && high >= 0.9 * wide) {
    const bool apexUp = tmpl.centreY > boxMiddle;
    tmpl.Prepare();
    if (tmpl.hole.empty() && !barred) {
      // Filled, its area is half its box's: the box's middle lies a sixth
      // of the side from the centroid, towards the apex. (Its sharp corners
      // reach less far than the half shares show.)
      const double length = std::sqrt(2 * sum);
      tmpl.centreY += apexUp ? -length / 6 : length / 6;
    } else {
      // From its base, which a bar through the apex does not hide.
      tmpl.centreY = apexUp ? down[1] - wide / 2 : down[0] + wide / 2;
    }
  }
  tmpl.Prepare();
}

}  // namespace

Template CutTemplate(const InkMap& map, double x, double y, double radius) {
  Template tmpl;
  const double keep = radius + 1.5;
  tmpl.h = int(std::ceil(keep + 0.5));
  const int side = 2 * tmpl.h + 1;
  tmpl.t.assign(std::size_t(side) * side, 0);
  // Whole pixels, as the map has them: a sampled copy would be blurred by
  // the sampling, by as much as the place's fraction.
  const int mx = int(std::lround(x));
  const int my = int(std::lround(y));
  const double keep2 = keep * keep;
  for (int dy = -tmpl.h; dy <= tmpl.h; ++dy) {
    for (int dx = -tmpl.h; dx <= tmpl.h; ++dx) {
      if ((mx + dx - x) * (mx + dx - x) + (my + dy - y) * (my + dy - y) > keep2) {
        continue;
      }
      float& v = tmpl.t[std::size_t(dy + tmpl.h) * side + (dx + tmpl.h)];
      v = map.Hidden(mx + dx, my + dy) ? kUnknown : float(map.At(mx + dx, my + dy) / 255.0);
    }
  }
  Finish(tmpl);
  return tmpl;
}

Template MedianTemplate(const InkMap& map, const Template& like,
                        const std::vector<std::array<double, 2>>& at) {
  Template tmpl;
  tmpl.h = like.h;
  const int side = 2 * tmpl.h + 1;
  tmpl.t.assign(std::size_t(side) * side, 0);
  std::vector<float> values;
  for (int dy = -tmpl.h; dy <= tmpl.h; ++dy) {
    for (int dx = -tmpl.h; dx <= tmpl.h; ++dx) {
      values.clear();
      for (const auto& place : at) {
        const double px = place[0] + dx;
        const double py = place[1] + dy;
        if (!map.Hidden(int(std::lround(px)), int(std::lround(py)))) {
          values.push_back(float(map.Sample(px, py)));
        }
      }
      if (values.empty()) {
        tmpl.t[std::size_t(dy + tmpl.h) * side + (dx + tmpl.h)] = kUnknown;
        continue;
      }
      const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
      std::nth_element(values.begin(), middle, values.end());
      tmpl.t[std::size_t(dy + tmpl.h) * side + (dx + tmpl.h)] = *middle;
    }
  }
  Finish(tmpl);
  return tmpl;
}

}  // namespace vantrel::markers
