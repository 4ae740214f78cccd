#include "commands/marker_match.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/bitmap.h"

namespace vantrel::markers {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// A template pixel under another ink where it was cut.
constexpr float kUnknown = -1;

int SectorOf(int dx, int dy) {
  const double angle = std::atan2(double(dy), double(dx)) + std::numbers::pi;
  return std::min(kSectors - 1, int(angle / kTwoPi * kSectors));
}

double Channel(std::uint32_t color, int shift) {
  return double((color >> shift) & 0xFF);
}

}  // namespace

double InkMap::Sample(double x, double y) const {
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  const int ix = int(fx);
  const int iy = int(fy);
  const double ax = x - fx;
  const double ay = y - fy;
  const double top = At(ix, iy) * (1 - ax) + At(ix + 1, iy) * ax;
  const double bottom = At(ix, iy + 1) * (1 - ax) + At(ix + 1, iy + 1) * ax;
  return (top * (1 - ay) + bottom * ay) / 255.0;
}

InkMap MapInk(const TBitmap& picture, std::uint32_t marker, std::uint32_t background) {
  InkMap map;
  map.width = picture.Width();
  map.height = picture.Height();
  const std::size_t count = std::size_t(map.width) * std::size_t(map.height);
  map.share.assign(count, 0);
  map.other.assign(count, 0);
  const double mr = Channel(marker, 16) - Channel(background, 16);
  const double mg = Channel(marker, 8) - Channel(background, 8);
  const double mb = Channel(marker, 0) - Channel(background, 0);
  const double contrast2 = std::max(1.0, mr * mr + mg * mg + mb * mb);
  const double contrast = std::sqrt(contrast2);
  // How far from the line between paper and marker a pixel may lie and still
  // be a blend of the two (JPEG, scanner noise), and how unlike the paper
  // another ink must be to count as one.
  const double offLine = 0.22 * contrast + 10;
  const double offLine2 = offLine * offLine;
  constexpr double kOtherInk2 = 40.0 * 40.0;
  const std::uint32_t* pixels = picture.Pixels();
  // Charts hold few colours: the last one's answer is kept.
  std::uint32_t lastColor = 0xFFFFFFFFu;
  std::uint8_t lastShare = 0;
  std::uint8_t lastOther = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t color = pixels[i] & 0xFFFFFF;
    if (color != lastColor) {
      lastColor = color;
      const double dr = Channel(color, 16) - Channel(background, 16);
      const double dg = Channel(color, 8) - Channel(background, 8);
      const double db = Channel(color, 0) - Channel(background, 0);
      const double along = (dr * mr + dg * mg + db * mb) / contrast2;
      const double d2 = dr * dr + dg * dg + db * db;
      const double off2 = std::max(0.0, d2 - along * along * contrast2);
      lastShare = 0;
      lastOther = 0;
      if (off2 <= offLine2 && along <= 1.4) {
        if (along > 0.08) {
          lastShare = std::uint8_t(std::lround(std::min(along, 1.0) * 255));
        }
      } else if (d2 > kOtherInk2) {
        lastOther = 1;
      }
    }
    map.share[i] = lastShare;
    map.other[i] = lastOther;
  }
  return map;
}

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

Fit FitAt(const InkMap& map, const Template& tmpl, double x, double y,
          const std::vector<std::uint8_t>& explained) {
  // The template's pixels fall between the map's: the map is sampled there,
  // and a pixel counts as hidden, or explained, by the one it mostly lies on.
  auto pixel = [](double v) { return int(std::lround(v)); };
  auto own = [&](double px, double py) -> double {
    double a = map.Sample(px, py);
    const int ix = pixel(px);
    const int iy = pixel(py);
    if (!explained.empty() && ix >= 0 && iy >= 0 && ix < map.width && iy < map.height) {
      a = std::max(0.0, a - explained[std::size_t(iy) * map.width + ix] / 255.0);
    }
    return a;
  };
  Fit fit;
  double visible = 0;
  double covered = 0;
  double hidden = 0;
  for (const Template::Offset& o : tmpl.inked) {
    const double px = x + o.dx;
    const double py = y + o.dy;
    if (map.Hidden(pixel(px), pixel(py))) {
      hidden += o.t;
      continue;
    }
    visible += o.t;
    covered += std::min<double>(map.Sample(px, py), o.t);
  }
  const double total = std::max(1e-9, visible + hidden);
  fit.cover = visible > 0 ? covered / visible : 0;
  fit.hidden = hidden / total;
  std::array<double, kSectors> spill{};
  std::array<double, kSectors> beyondInk{};
  std::array<int, kSectors> beyondCount{};
  for (const Template::Offset& o : tmpl.around) {
    if (!map.Hidden(pixel(x + o.dx), pixel(y + o.dy))) {
      spill[std::size_t(o.sector)] += own(x + o.dx, y + o.dy);
    }
  }
  for (const Template::Offset& o : tmpl.beyond) {
    const double px = x + o.dx;
    const double py = y + o.dy;
    ++beyondCount[std::size_t(o.sector)];
    // Ink of another colour over the ring hides whether a line goes on.
    beyondInk[std::size_t(o.sector)] += map.Hidden(pixel(px), pixel(py)) ? 0.5 : own(px, py);
  }
  std::array<double, kSectors> goesOn{};
  for (int s = 0; s < kSectors; ++s) {
    goesOn[std::size_t(s)] = beyondInk[std::size_t(s)] / std::max(1, beyondCount[std::size_t(s)]);
  }
  std::array<bool, kSectors> line{};
  int lines = 0;
  for (int s = 0; s < kSectors; ++s) {
    const double next = goesOn[std::size_t((s + 1) % kSectors)];
    const double before = goesOn[std::size_t((s + kSectors - 1) % kSectors)];
    // A line crosses the ring past the square on a part of a sector; a
    // blot of the colour fills it.
    line[std::size_t(s)] = std::max({goesOn[std::size_t(s)], 0.5 * next, 0.5 * before}) >= 0.12 &&
                           goesOn[std::size_t(s)] <= 0.65;
  }
  // Lines through a marker, an error bar among them, go on in a few narrow
  // runs of sectors; a wide run is the edge of a larger blot.
  constexpr int kWidestLine = 6;
  for (int s = 0; s < kSectors; ++s) {
    if (!line[std::size_t(s)] || line[std::size_t((s + kSectors - 1) % kSectors)]) {
      continue;
    }
    int run = 0;
    while (run < kSectors && line[std::size_t((s + run) % kSectors)]) {
      ++run;
    }
    if (run > kWidestLine) {
      for (int k = 0; k < run; ++k) {
        line[std::size_t((s + k) % kSectors)] = false;
      }
    }
  }
  if (std::all_of(line.begin(), line.end(), [](bool l) { return l; })) {
    line.fill(false);
  }
  for (const bool l : line) {
    lines += l ? 1 : 0;
  }
  double spilled = 0;
  for (int s = 0; s < kSectors; ++s) {
    if (!line[std::size_t(s)]) {
      spilled += spill[std::size_t(s)];
    }
  }
  fit.spill = spilled / std::max(1e-9, tmpl.ink);
  if (!tmpl.hole.empty()) {
    double holeInk = 0;
    int seen = 0;
    for (const Template::Offset& o : tmpl.hole) {
      if (!map.Hidden(pixel(x + o.dx), pixel(y + o.dy))) {
        holeInk += own(x + o.dx, y + o.dy);
        ++seen;
      }
    }
    const double share = seen > 0 ? holeInk / seen : 0;
    // A line through the ring crosses the hole too.
    fit.holeSpill = lines >= 2 ? std::max(0.0, share - 0.35) : share;
  }
  fit.score = fit.cover - fit.spill - fit.holeSpill;
  return fit;
}

std::vector<Peak> PeaksOf(const InkMap& map, const Template& tmpl, double minScore,
                          const std::vector<std::uint8_t>* only) {
  const int w = map.width;
  const int hgt = map.height;
  const int h = tmpl.h;
  std::vector<Peak> peaks;
  if (w < 2 * h + 1 || hgt < 2 * h + 1) {
    return peaks;
  }
  // Sums of the map over rows and columns so far, for the ink in a square.
  std::vector<std::uint32_t> sums(std::size_t(w + 1) * (hgt + 1), 0);
  for (int y = 0; y < hgt; ++y) {
    std::uint32_t row = 0;
    for (int x = 0; x < w; ++x) {
      row += map.share[std::size_t(y) * w + x];
      sums[std::size_t(y + 1) * (w + 1) + x + 1] = sums[std::size_t(y) * (w + 1) + x + 1] + row;
    }
  }
  auto boxSum = [&](int x0, int y0, int x1, int y1) {  // inclusive
    return sums[std::size_t(y1 + 1) * (w + 1) + x1 + 1] - sums[std::size_t(y0) * (w + 1) + x1 + 1] -
           sums[std::size_t(y1 + 1) * (w + 1) + x0] + sums[std::size_t(y0) * (w + 1) + x0];
  };
  struct Linear {
    std::ptrdiff_t at;
    int t;
  };
  std::vector<Linear> inked;
  std::vector<std::ptrdiff_t> paper;
  for (const Template::Offset& o : tmpl.inked) {
    inked.push_back({std::ptrdiff_t(o.dy) * w + o.dx, int(std::lround(o.t * 255))});
  }
  for (const auto* list : {&tmpl.around, &tmpl.hole}) {
    for (const Template::Offset& o : *list) {
      paper.push_back(std::ptrdiff_t(o.dy) * w + o.dx);
    }
  }
  const double ink255 = std::max(1.0, tmpl.ink * 255);
  // A marker half hidden under another ink still has half its own.
  const std::uint32_t needed = std::uint32_t(0.4 * ink255);
  std::vector<float> score(std::size_t(w) * hgt, -1e9f);
  const std::uint8_t* share = map.share.data();
  for (int y = h; y < hgt - h; ++y) {
    for (int x = h; x < w - h; ++x) {
      if (only && (*only)[std::size_t(y) * w + x] == 0) {
        continue;
      }
      if (share[std::size_t(y) * w + x] == 0 && boxSum(x - 1, y - 1, x + 1, y + 1) == 0 &&
          tmpl.hole.empty()) {
        // A filled or crossed marker inks its middle.
        continue;
      }
      if (boxSum(x - h, y - h, x + h, y + h) < needed) {
        continue;
      }
      const std::uint8_t* at = share + std::size_t(y) * w + x;
      int covered = 0;
      for (const Linear& l : inked) {
        covered += std::min<int>(at[l.at], l.t);
      }
      int around = 0;
      for (const std::ptrdiff_t p : paper) {
        around += at[p];
      }
      score[std::size_t(y) * w + x] = float((covered - 0.5 * around) / ink255);
    }
  }
  for (int y = h; y < hgt - h; ++y) {
    for (int x = h; x < w - h; ++x) {
      const float s = score[std::size_t(y) * w + x];
      if (s < minScore) {
        continue;
      }
      bool peak = true;
      for (int dy = -1; dy <= 1 && peak; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const float n = score[std::size_t(y + dy) * w + x + dx];
          // Ties go to the first in reading order.
          if (n > s || (n == s && (dy < 0 || (dy == 0 && dx < 0)))) {
            peak = false;
            break;
          }
        }
      }
      if (peak) {
        peaks.push_back({s, x, y});
      }
    }
  }
  std::sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) {
    return a.score != b.score ? a.score > b.score : (a.y != b.y ? a.y < b.y : a.x < b.x);
  });
  return peaks;
}

void RefineAt(const InkMap& map, const Template& tmpl, double& x, double& y,
              const std::vector<std::uint8_t>& explained) {
  auto cost = [&](double cx, double cy) {
    double sum = 0;
    for (const auto* list : {&tmpl.inked, &tmpl.around, &tmpl.hole}) {
      for (const Template::Offset& o : *list) {
        const double px = cx + o.dx;
        const double py = cy + o.dy;
        const int ix = int(std::lround(px));
        const int iy = int(std::lround(py));
        if (map.Hidden(ix, iy) ||
            (!explained.empty() && ix >= 0 && iy >= 0 && ix < map.width && iy < map.height &&
             explained[std::size_t(iy) * map.width + ix] > 76)) {
          continue;
        }
        const double e = map.Sample(px, py) - o.t;
        // Truncated, so that a line through the marker does not pull it.
        sum += std::min(e * e, 0.16);
      }
    }
    return sum;
  };
  for (const double step : {0.5, 0.25, 0.125}) {
    const double c0 = cost(x, y);
    for (int axis = 0; axis < 2; ++axis) {
      const double minus = axis == 0 ? cost(x - step, y) : cost(x, y - step);
      const double plus = axis == 0 ? cost(x + step, y) : cost(x, y + step);
      const double curve = minus - 2 * c0 + plus;
      double shift = 0;
      if (curve > 1e-12) {
        shift = std::clamp(0.5 * (minus - plus) / curve * step, -step, step);
      } else if (minus < plus) {
        shift = -step;
      } else if (plus < minus) {
        shift = step;
      }
      (axis == 0 ? x : y) += shift;
    }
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

void Explain(const Template& tmpl, int x, int y, const InkMap& map,
             std::vector<std::uint8_t>& explained) {
  for (const Template::Offset& o : tmpl.inked) {
    const int px = x + o.dx;
    const int py = y + o.dy;
    if (px >= 0 && py >= 0 && px < map.width && py < map.height) {
      std::uint8_t& e = explained[std::size_t(py) * map.width + px];
      e = std::max<std::uint8_t>(e, std::uint8_t(std::lround(std::min(1.0f, o.t * 1.2f) * 255)));
    }
  }
}

}  // namespace vantrel::markers
