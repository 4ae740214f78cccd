// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/marker_match.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/bitmap.h"

namespace vantrel::markers {

namespace {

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

ShiftedMap::ShiftedMap(const InkMap& inkMap, double x, double y) : map(inkMap) {
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  ix = int(fx);
  iy = int(fy);
  rx = int(std::lround(x));
  ry = int(std::lround(y));
  const double ax = x - fx;
  const double ay = y - fy;
  w00 = (1 - ax) * (1 - ay);
  w10 = ax * (1 - ay);
  w01 = (1 - ax) * ay;
  w11 = ax * ay;
}

InkMap MapInk(const TBitmap& picture, std::uint32_t marker, std::uint32_t background,
              bool blurred) {
  InkMap map;
  map.blurred = blurred;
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
  // The marker's hue: how far it lies from the grey of its lightness.
  const double grey = (mr + mg + mb) / 3;
  const double hue =
      std::sqrt((mr - grey) * (mr - grey) + (mg - grey) * (mg - grey) + (mb - grey) * (mb - grey));
  constexpr double kColoured = 30;
  const bool keepsHue = !blurred && hue >= kColoured;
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
      // Drawn sharp, a blend of a coloured marker lies off the way from the
      // paper to it by less than half the hue its share gives it: a grey
      // grid line's pixel is another ink.
      const double own = keepsHue ? std::min(offLine, 0.5 * along * hue + 10) : offLine;
      if (off2 <= own * own && along <= 1.4) {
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

Fit FitAt(const InkMap& map, const Template& tmpl, double x, double y,
          const std::vector<std::uint8_t>& explained) {
  // The template's pixels fall between the map's: the map is sampled there,
  // and a pixel counts as hidden, or explained, by the one it mostly lies on.
  const ShiftedMap at(map, x, y);
  auto own = [&](const Template::Offset& o) -> double {
    double a = at.Sample(o.dx, o.dy);
    const int ix = at.PixelX(o.dx);
    const int iy = at.PixelY(o.dy);
    if (!explained.empty() && ix >= 0 && iy >= 0 && ix < map.width && iy < map.height) {
      a = std::max(0.0, a - explained[std::size_t(iy) * map.width + ix] / 255.0);
    }
    return a;
  };
  auto hiddenAt = [&](const Template::Offset& o) {
    return map.Hidden(at.PixelX(o.dx), at.PixelY(o.dy));
  };
  Fit fit;
  double visible = 0;
  double covered = 0;
  double hidden = 0;
  for (const Template::Offset& o : tmpl.inked) {
    if (hiddenAt(o)) {
      hidden += o.t;
      continue;
    }
    visible += o.t;
    covered += std::min<double>(at.Sample(o.dx, o.dy), o.t);
  }
  const double total = std::max(1e-9, visible + hidden);
  fit.cover = visible > 0 ? covered / visible : 0;
  fit.hidden = hidden / total;
  std::array<double, kSectors> spill{};
  std::array<double, kSectors> beyondInk{};
  std::array<int, kSectors> beyondCount{};
  for (const Template::Offset& o : tmpl.around) {
    if (!hiddenAt(o)) {
      spill[std::size_t(o.sector)] += own(o);
    }
  }
  for (const Template::Offset& o : tmpl.beyond) {
    ++beyondCount[std::size_t(o.sector)];
    // Ink of another colour over the ring hides whether a line goes on.
    beyondInk[std::size_t(o.sector)] += hiddenAt(o) ? 0.5 : own(o);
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
  fit.lines = lines;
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
      if (!hiddenAt(o)) {
        holeInk += own(o);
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

double Unlike(const InkMap& map, const Template& tmpl, double x, double y) {
  const ShiftedMap at(map, x, y);
  double sum = 0;
  const double reach2 = (tmpl.h + 0.5) * (tmpl.h + 0.5);
  for (int dy = -tmpl.h; dy <= tmpl.h; ++dy) {
    for (int dx = -tmpl.h; dx <= tmpl.h; ++dx) {
      const float t = tmpl.At(dx, dy);
      if (dx * dx + dy * dy > reach2 || t < 0 || map.Hidden(at.PixelX(dx), at.PixelY(dy))) {
        continue;
      }
      const double e = at.Sample(dx, dy) - t;
      sum += std::min(e * e, 0.25);
    }
  }
  return sum / std::max(1.0, tmpl.ink);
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
    const ShiftedMap at(map, cx, cy);
    double sum = 0;
    for (const auto* list : {&tmpl.inked, &tmpl.around, &tmpl.hole}) {
      for (const Template::Offset& o : *list) {
        const int ix = at.PixelX(o.dx);
        const int iy = at.PixelY(o.dy);
        if (map.Hidden(ix, iy) ||
            (!explained.empty() && ix >= 0 && iy >= 0 && ix < map.width && iy < map.height &&
             explained[std::size_t(iy) * map.width + ix] > 76)) {
          continue;
        }
        const double e = at.Sample(o.dx, o.dy) - o.t;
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
