// SPDX-License-Identifier: GPL-3.0-or-later
// The template of a marker (marker_match.h): cut from the map, or learnt
// from many; its middle and width; the lists of places Prepare makes.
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
// Where the programs put a triangle's point: matplotlib's from its box's
// middle towards the apex, gnuplot's from the middle of its rows towards the
// base.
constexpr double kMiddleToApex = 0.7;
constexpr double kMiddleToBase = 0.5;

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

// How much wider each row is than the one above it over a triangle's body,
// from where each row's ink first and last reaches half its most (an
// outline blurred by a scan may nowhere reach a half), the rows between
// two pixels and two pixels less than its width wide; 0 with fewer than
// three such rows.
double WidthSlope(const Template& tmpl, int first, int last, double wide) {
  const int side = 2 * tmpl.h + 1;
  double n = 0;
  double sj = 0;
  double sw = 0;
  double sjj = 0;
  double sjw = 0;
  std::vector<double> row(static_cast<std::size_t>(side), 0.0);
  for (int j = first; j < last; ++j) {
    double most = 0;
    for (int i = 0; i < side; ++i) {
      row[std::size_t(i)] = std::max(0.0f, tmpl.t[std::size_t(j) * side + i]);
      most = std::max(most, row[std::size_t(i)]);
    }
    if (most < 0.2) {
      continue;
    }
    for (double& v : row) {
      v /= most;
    }
    const std::array<double, 2> edges = HalfEdges(row, tmpl.h);
    const double width = edges[1] - edges[0];
    if (width < 2 || width > wide - 2) {
      continue;
    }
    n += 1;
    sj += j;
    sw += width;
    sjj += double(j) * j;
    sjw += j * width;
  }
  const double spread = n * sjj - sj * sj;
  return n >= 3 && spread > 0 ? (n * sjw - sj * sw) / spread : 0;
}

// A diamond's width across its sides, along its diagonals, or its width
// where it is none. A plus as wide reaches as far along them: a diamond's
// sides are half inked at their middles at least (a filled one's edge, an
// open one's outline passes there), a plus's arms leave them paper, or a
// scan's blur of it under half.
template <class Value>
double DiamondSide(const Template& tmpl, Value&& value, int first, int last) {
  const int side = 2 * tmpl.h + 1;
  std::array<std::vector<double>, 2> diagonals;
  for (std::vector<double>& d : diagonals) {
    d.assign(std::size_t(2 * side - 1), 0);
  }
  for (int j = first; j < last; ++j) {
    for (int i = 0; i < side; ++i) {
      const double v = value(i, j);
      double& rising = diagonals[0][std::size_t(i + j)];
      double& falling = diagonals[1][std::size_t(i - j + side - 1)];
      rising = std::max(rising, v);
      falling = std::max(falling, v);
    }
  }
  double across = 0;
  for (const std::vector<double>& d : diagonals) {
    const std::array<double, 2> edges = HalfEdges(d, 0);
    across = std::max(across, (edges[1] - edges[0]) / std::numbers::sqrt2);
  }
  // A diamond's across its sides is 0.71 of its width, a scan's blur
  // rounding its corners up to 0.88 (a 5 px one's; a circle's 1, a
  // triangle's 1.06); a quarter of its width from its middle, its sides'
  // middles lie 1.5 pixels or more from the plus' arms.
  constexpr double kNarrower = 0.9;
  const double quarter = tmpl.width / 4;
  if (across <= 0 || across > kNarrower * tmpl.width || quarter < 1.5) {
    return tmpl.width;
  }
  auto sample = [&](double x, double y) {
    const double u = tmpl.h + tmpl.centreX + x;
    const double v = tmpl.h + tmpl.centreY + y;
    const int iu = int(std::floor(u));
    const int iv = int(std::floor(v));
    const double fu = u - iu;
    const double fv = v - iv;
    auto at = [&](int i, int j) {
      return i < 0 || j < 0 || i >= side || j >= side ? 0.0 : value(i, j);
    };
    return (at(iu, iv) * (1 - fu) + at(iu + 1, iv) * fu) * (1 - fv) +
           (at(iu, iv + 1) * (1 - fu) + at(iu + 1, iv + 1) * fu) * fv;
  };
  for (const double sx : {-quarter, quarter}) {
    for (const double sy : {-quarter, quarter}) {
      if (sample(sx, sy) < 0.5) {
        return tmpl.width;
      }
    }
  }
  return across;
}

void Finish(Template& tmpl, bool blurred) {
  tmpl.blurred = blurred;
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
  tmpl.barred = first > 0 && last < side;
  const std::array<double, 2> across = HalfEdges(columns, tmpl.h);
  const std::array<double, 2> down = HalfEdges(rows, tmpl.h);
  const double wide = across[1] - across[0];
  const double high = down[1] - down[0];
  tmpl.width = std::max(1.0, std::max(wide, high));
  tmpl.centreX = sum > 0 ? sx / sum : 0;
  tmpl.centreY = sum > 0 ? sy / sum : 0;
  tmpl.apart = DiamondSide(tmpl, value, first, last);
  // A triangle's centroid is not where every program puts its point.
  // matplotlib draws it in a square box, its sides widening a pixel a row,
  // and puts the point at the box's middle: a sixth of its side from the
  // centroid, or from its base (open, or with a bar through it) half its
  // width and 0.7 of a pixel more, as its edge is drawn. gnuplot's, a pixel
  // shorter than wide, widen by 1.08 a row and its point lies half a pixel
  // below the middle of the rows it fills; R's, equilateral, by 1.15, its
  // point at its centroid, a sixth of its height below that middle (less the
  // quarter of a pixel its thin apex's half share falls short). Which it is,
  // the widening tells (a body of three rows or more; a scan's blur widens
  // the narrow rows near the apex the most), or drawn sharp its box; where
  // it is between two, so is the point.
  const double boxMiddle = (down[0] + down[1]) / 2;
  if (std::abs(tmpl.centreY - boxMiddle) > 0.06 * high) {
    const bool apexUp = tmpl.centreY > boxMiddle;
    const double toBase = apexUp ? 1 : -1;
    // Its body: the rows it fills but the first and the last.
    const double slope =
        std::abs(WidthSlope(tmpl, std::max(first, int(std::ceil(tmpl.h + down[0])) + 1),
                            std::min(last, int(std::floor(tmpl.h + down[1]))), wide));
    tmpl.Prepare();
    const std::array<double, 3> points = {
        tmpl.hole.empty() && first == 0 && last == side
            ? tmpl.centreY - toBase * std::sqrt(2 * sum) / 6
            : (apexUp ? down[1] : down[0]) - toBase * (wide / 2 + kMiddleToApex),
        boxMiddle + toBase * kMiddleToBase,
        boxMiddle + toBase * std::max(kMiddleToBase, high / 6 - 0.25)};
    // 0 matplotlib's, 1 gnuplot's, 2 R's.
    double which = 1;
    if (slope > 0.5) {
      which = std::clamp((slope - (blurred ? 1.06 : 1.0)) / 0.075, 0.0, 2.0);
    } else if (!blurred) {
      which = std::clamp((1 - high / wide) / 0.1, 0.0, 1.5);
    }
    const int below = std::min(1, int(which));
    tmpl.centreY = points[std::size_t(below)] +
                   (which - below) * (points[std::size_t(below) + 1] - points[std::size_t(below)]);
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
  Finish(tmpl, map.blurred);
  return tmpl;
}

Template LearnTemplate(const InkMap& map, const Template& like,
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
      // The mean of the middle half: a line through a few is left out as
      // by a median, and where half the markers have a row of pixels more
      // (drawn at another fraction of a pixel) the row is half inked.
      std::sort(values.begin(), values.end());
      const std::size_t from = values.size() / 4;
      const std::size_t to = values.size() - values.size() / 4;
      double sum = 0;
      for (std::size_t k = from; k < to; ++k) {
        sum += values[k];
      }
      tmpl.t[std::size_t(dy + tmpl.h) * side + (dx + tmpl.h)] = float(sum / double(to - from));
    }
  }
  Finish(tmpl, map.blurred);
  return tmpl;
}

Template Softened(const Template& tmpl, double strength) {
  Template soft = tmpl;
  const int side = 2 * tmpl.h + 1;
  auto value = [&](int i, int j) {
    i = std::clamp(i, 0, side - 1);
    j = std::clamp(j, 0, side - 1);
    return std::max(0.0f, tmpl.t[std::size_t(j) * side + i]);
  };
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      if (tmpl.t[std::size_t(j) * side + i] < 0) {
        continue;
      }
      double sum = 0;
      for (int dj = -1; dj <= 1; ++dj) {
        for (int di = -1; di <= 1; ++di) {
          sum += (di == 0 ? 2 : 1) * (dj == 0 ? 2 : 1) * value(i + di, j + dj);
        }
      }
      const float own = value(i, j);
      soft.t[std::size_t(j) * side + i] = float(own + strength * (sum / 16 - own));
    }
  }
  soft.Prepare();
  return soft;
}

}  // namespace vantrel::markers
