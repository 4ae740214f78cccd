// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/marker_seed.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

#include "commands/trace_inks.h"
#include "platform/core/bitmap.h"

namespace vantrel::markers {

namespace {

// How far from the pixel given a marker's ink is looked for.
constexpr int kReach = 8;
// The largest marker radius looked at, in pixels.
constexpr double kMaxRadius = 12;

using tracing::Distance;

// The centroid of the marker's shares over the pixels `inside` takes in a
// box; false where they hold less than a pixel's worth.
template <class Inside>
bool InkCentroid(const InkMap& map, int x0, int y0, int x1, int y1, Inside&& inside, double& x,
                 double& y) {
  double sum = 0;
  double sx = 0;
  double sy = 0;
  for (int py = y0; py <= y1; ++py) {
    for (int px = x0; px <= x1; ++px) {
      if (inside(px, py)) {
        const double a = map.At(px, py) / 255.0;
        sum += a;
        sx += a * px;
        sy += a * py;
      }
    }
  }
  if (sum < 1) {
    return false;
  }
  x = sx / sum;
  y = sy / sum;
  return true;
}

// The marker's middle and size where lines or other markers touch it: from
// the middle, in each of 16 sectors, how far its ink reaches before a gap. A
// line goes on past the square looked at and is left out; of the other
// sectors the fourth farthest gives the radius, so that a neighbour touching
// it on one side does not set it, while the arms of a plus (four sectors even
// where a line runs along one arm) do. The middle then moves to the centroid of
// the ink within that radius, and all is measured again.
bool Measure(const InkMap& map, int x, int y, Seed& seed) {
  constexpr int kSectorCount = 16;
  constexpr int kFar = int(kMaxRadius) + 6;
  double cx = x;
  double cy = y;
  double radius = 0;
  for (int pass = 0; pass < 4; ++pass) {
    // The peak share at each whole radius of each sector.
    std::array<std::array<double, kFar + 1>, kSectorCount> profile{};
    const int x0 = int(std::floor(cx)) - kFar;
    const int y0 = int(std::floor(cy)) - kFar;
    for (int py = y0; py <= y0 + 2 * kFar + 1; ++py) {
      for (int px = x0; px <= x0 + 2 * kFar + 1; ++px) {
        const double dx = px - cx;
        const double dy = py - cy;
        const int r = int(std::lround(std::hypot(dx, dy)));
        if (r > kFar) {
          continue;
        }
        const double angle = std::atan2(dy, dx) + std::numbers::pi;
        const int s =
            std::min(kSectorCount - 1, int(angle / (2 * std::numbers::pi) * kSectorCount));
        double& peak = profile[std::size_t(s)][std::size_t(r)];
        peak = std::max(peak, map.At(px, py) / 255.0);
      }
    }
    // How far each sector's ink reaches; a line's, past the square, far.
    constexpr double kGoesOn = 1000;
    std::array<double, kSectorCount> reach{};
    for (int s = 0; s < kSectorCount; ++s) {
      const auto& sector = profile[std::size_t(s)];
      int end = -1;
      bool inked = false;
      int gap = 0;
      for (int r = 0; r <= kFar; ++r) {
        if (sector[std::size_t(r)] >= 0.3) {
          inked = true;
          gap = 0;
          end = r;
        } else if (inked && ++gap >= 2) {
          break;
        }
      }
      reach[std::size_t(s)] = end < 0 ? -1 : end >= kFar - 1 ? kGoesOn : end + 0.5;
    }
    // An error bar runs through the middle both ways, up and down (or left
    // and right), much farther than the marker reaches elsewhere: its four
    // sectors are left out, whether its caps lie in the square or not. (A
    // plus reaches as far along both axes.)
    const auto along = [&](int a, int b, int c, int d) {
      return std::min(std::max(reach[std::size_t(a)], reach[std::size_t(b)]),
                      std::max(reach[std::size_t(c)], reach[std::size_t(d)]));
    };
    const double vertical = along(3, 4, 11, 12);
    const double horizontal = along(7, 8, 15, 0);
    std::vector<double> diagonal;
    for (const int s : {1, 2, 5, 6, 9, 10, 13, 14}) {
      diagonal.push_back(reach[std::size_t(s)]);
    }
    std::sort(diagonal.begin(), diagonal.end(), std::greater<>());
    const double elsewhere = std::max(diagonal[3], 0.0);
    std::array<bool, kSectorCount> bar{};
    if (vertical >= 1.6 * std::max(horizontal, elsewhere) + 2) {
      bar[3] = bar[4] = bar[11] = bar[12] = true;
    } else if (horizontal >= 1.6 * std::max(vertical, elsewhere) + 2) {
      bar[7] = bar[8] = bar[15] = bar[0] = true;
    }
    std::vector<double> ends;
    for (int s = 0; s < kSectorCount; ++s) {
      if (!bar[std::size_t(s)] && reach[std::size_t(s)] >= 0 && reach[std::size_t(s)] < kGoesOn) {
        ends.push_back(reach[std::size_t(s)]);
      }
    }
    if (ends.empty()) {
      return false;
    }
    // A thin plus along a line has its arms in fewer sectors.
    std::sort(ends.begin(), ends.end(), std::greater<>());
    radius = ends[std::min<std::size_t>(3, ends.size() - 1)];
    const double r = radius + 0.5;
    const double ox = cx;
    const double oy = cy;
    if (!InkCentroid(
            map, int(std::floor(cx - r)), int(std::floor(cy - r)), int(std::ceil(cx + r)),
            int(std::ceil(cy + r)),
            [&](int px, int py) { return (px - ox) * (px - ox) + (py - oy) * (py - oy) <= r * r; },
            cx, cy)) {
      return false;
    }
  }
  seed.x = cx;
  seed.y = cy;
  seed.radius = std::max(1.0, radius);
  return true;
}

// How far a colour lies along the way from the paper `b` by `m`, as a share
// of `m` (whose squared length is `length2`), and its squared distance from
// the paper.
struct AlongWayOf {
  double along;
  double d2;
};
AlongWayOf AlongWay(std::uint32_t color, const double (&b)[3], const double (&m)[3],
                    double length2) {
  AlongWayOf way{0, 0};
  for (int c = 0; c < 3; ++c) {
    const double d = double((color >> (16 - 8 * c)) & 0xFF) - b[c];
    way.along += d * m[c];
    way.d2 += d * d;
  }
  way.along /= length2;
  return way;
}

// The marker's full colour: of the pixels around (x, y) that blend the paper
// with `seen`, the strongest. A thin outline drawn at sub-pixel places may
// cover no pixel whole, so the colour seen near the pointer can be a blend.
std::uint32_t StrongestAlong(const TBitmap& picture, int x, int y, std::uint32_t background,
                             std::uint32_t seen) {
  // Near the ink only: a grid line or another ink a few pixels away is darker
  // along the same way from the paper.
  constexpr int kNear = 3;
  double b[3];
  for (int c = 0; c < 3; ++c) {
    b[c] = double((background >> (16 - 8 * c)) & 0xFF);
  }
  std::uint32_t color = seen;
  for (int pass = 0; pass < 2; ++pass) {
    double m[3];
    double contrast2 = 0;
    for (int c = 0; c < 3; ++c) {
      m[c] = double((color >> (16 - 8 * c)) & 0xFF) - b[c];
      contrast2 += m[c] * m[c];
    }
    if (contrast2 < 1) {
      return color;
    }
    const double offLine = 0.15 * std::sqrt(contrast2) + 10;
    double strongest = 1;
    std::uint32_t best = color;
    for (int py = std::max(0, y - kNear); py <= std::min(picture.Height() - 1, y + kNear); ++py) {
      for (int px = std::max(0, x - kNear); px <= std::min(picture.Width() - 1, x + kNear); ++px) {
        const std::uint32_t pixel = picture.Pixel(px, py) & 0xFFFFFF;
        const auto [along, d2] = AlongWay(pixel, b, m, contrast2);
        if (along > strongest && d2 - along * along * contrast2 <= offLine * offLine) {
          strongest = along;
          best = pixel;
        }
      }
    }
    if (best == color) {
      break;
    }
    color = best;
  }
  return color;
}

// A marker standing alone: the ink joined to (x, y) within a square around
// it, when it does not reach the square's edge (no line goes through it, no
// other marker touches it). Its middle is its ink's centroid.
bool MeasureAlone(const InkMap& map, int x, int y, Seed& seed) {
  constexpr int kWindow = int(kMaxRadius) + 4;
  constexpr std::uint8_t kInk = 38;  // joins an anti-aliased outline
  // From the strongest pixel beside the one given, which may be a faint edge.
  int strongest = -1;
  const int x0 = x;
  const int y0 = y;
  for (int py = y0 - 1; py <= y0 + 1; ++py) {
    for (int px = x0 - 1; px <= x0 + 1; ++px) {
      if (map.At(px, py) > strongest) {
        strongest = map.At(px, py);
        x = px;
        y = py;
      }
    }
  }
  if (strongest < kInk) {
    return false;
  }
  const int side = 2 * kWindow + 1;
  std::vector<std::uint8_t> seen(std::size_t(side) * side, 0);
  std::vector<std::pair<int, int>> stack = {{x, y}};
  seen[std::size_t(kWindow) * side + kWindow] = 1;
  int minX = x;
  int maxX = x;
  int minY = y;
  int maxY = y;
  std::vector<std::pair<int, int>> joined;
  while (!stack.empty()) {
    const auto [px, py] = stack.back();
    stack.pop_back();
    joined.push_back({px, py});
    minX = std::min(minX, px);
    maxX = std::max(maxX, px);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = px + dx;
        const int ny = py + dy;
        if (map.At(nx, ny) < kInk) {
          continue;
        }
        if (std::abs(nx - x) >= kWindow || std::abs(ny - y) >= kWindow) {
          return false;  // it goes on: a line, or a marker beside it
        }
        std::uint8_t& mark = seen[std::size_t(ny - y + kWindow) * side + (nx - x + kWindow)];
        if (!mark) {
          mark = 1;
          stack.push_back({nx, ny});
        }
      }
    }
  }
  // The centroid of every share around it, the faint edges too.
  if (!InkCentroid(
          map, minX - 1, minY - 1, maxX + 1, maxY + 1, [](int, int) { return true; }, seed.x,
          seed.y)) {
    return false;
  }
  // As far as its farthest pixel reaches (a square's corners too).
  double far2 = 0;
  for (const auto& [px, py] : joined) {
    far2 = std::max(far2, (px - seed.x) * (px - seed.x) + (py - seed.y) * (py - seed.y));
  }
  seed.radius = std::max(1.0, std::sqrt(far2) - 0.5);
  return true;
}

// The median colour, channel by channel, of the strongest third of colours
// ranked by how strong each is.
std::uint32_t StrongestThird(std::vector<std::pair<double, std::uint32_t>> ranked) {
  std::sort(ranked.begin(), ranked.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  ranked.resize((ranked.size() + 2) / 3);
  std::uint32_t out = 0;
  for (const int shift : {16, 8, 0}) {
    std::vector<int> channel;
    for (const auto& [strength, color] : ranked) {
      channel.push_back(int((color >> shift) & 0xFF));
    }
    std::nth_element(channel.begin(), channel.begin() + std::ptrdiff_t(channel.size() / 2),
                     channel.end());
    out |= std::uint32_t(channel[channel.size() / 2]) << shift;
  }
  return out;
}

// The median colour of the strongest third of the marker's pixels, ranked
// by how far each lies from the paper (the shares stop at the colour
// thought so far, which may be a blend).
std::uint32_t MarkerColor(const TBitmap& picture, const Seed& seed) {
  std::vector<std::pair<double, std::uint32_t>> strong;
  const double r = seed.radius + 1;
  for (int py = int(std::floor(seed.y - r)); py <= int(std::ceil(seed.y + r)); ++py) {
    for (int px = int(std::floor(seed.x - r)); px <= int(std::ceil(seed.x + r)); ++px) {
      if (seed.map.At(px, py) >= 150 && !seed.map.Hidden(px, py)) {
        const std::uint32_t color = picture.Pixel(px, py) & 0xFFFFFF;
        strong.push_back({Distance(color, seed.background), color});
      }
    }
  }
  if (strong.size() < 3) {
    return seed.color;
  }
  return StrongestThird(strong);
}

// A thin marker drawn between pixels may cover none of them whole, its
// strongest pixels a blend of half its colour or less: clicked there, the
// colour seen is a blend, and its set's markers drawn on whole pixels are
// too far past it for its map's blends. Drawn sharp, where the clicked
// marker is thin (no pixel of its strongest share has all its neighbours as
// strong, as a stroke two blended pixels wide has not) and coloured, and the
// picture holds at least as many pixels as the marker's own that far along
// the way from the paper through its colour (1.4 to 2.5 times as far,
// keeping its hue), those are its set's full colour: the median of the
// strongest third.
std::uint32_t FullColor(const TBitmap& picture, const Seed& seed) {
  constexpr double kColoured = 30;
  constexpr std::uint8_t kStrongest = 230;
  double m[3];
  double b[3];
  double contrast2 = 0;
  for (int c = 0; c < 3; ++c) {
    b[c] = double((seed.background >> (16 - 8 * c)) & 0xFF);
    m[c] = double((seed.color >> (16 - 8 * c)) & 0xFF) - b[c];
    contrast2 += m[c] * m[c];
  }
  const double grey = (m[0] + m[1] + m[2]) / 3;
  const double hue = std::sqrt((m[0] - grey) * (m[0] - grey) + (m[1] - grey) * (m[1] - grey) +
                               (m[2] - grey) * (m[2] - grey));
  if (seed.map.blurred || hue < kColoured) {
    return seed.color;
  }
  const InkMap& map = seed.map;
  const int r = int(std::ceil(seed.radius)) + 1;
  const int cx = int(std::lround(seed.x));
  const int cy = int(std::lround(seed.y));
  std::size_t own = 0;
  for (int py = cy - r; py <= cy + r; ++py) {
    for (int px = cx - r; px <= cx + r; ++px) {
      if (map.At(px, py) < 128) {
        continue;
      }
      ++own;
      bool solid = map.At(px, py) >= kStrongest;
      for (int dy = -1; dy <= 1 && solid; ++dy) {
        for (int dx = -1; dx <= 1 && solid; ++dx) {
          solid = map.At(px + dx, py + dy) >= kStrongest;
        }
      }
      if (solid) {
        return seed.color;
      }
    }
  }
  const double contrast = std::sqrt(std::max(1.0, contrast2));
  std::vector<std::pair<double, std::uint32_t>> stronger;
  const std::uint32_t* pixels = picture.Pixels();
  const std::size_t count = std::size_t(picture.Width()) * std::size_t(picture.Height());
  std::uint32_t last = 0xFFFFFFFFu;
  double lastAlong = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t color = pixels[i] & 0xFFFFFF;
    if (color != last) {
      last = color;
      lastAlong = 0;
      const auto [along, d2] = AlongWay(color, b, m, std::max(1.0, contrast2));
      const double off = 0.15 * along * contrast + 10;
      if (along > 1.4 && along <= 2.5 && d2 - along * along * contrast2 <= off * off) {
        lastAlong = along;
      }
    }
    if (lastAlong > 0) {
      stronger.push_back({lastAlong, color});
    }
  }
  if (stronger.size() < std::max<std::size_t>(own, 8)) {
    return seed.color;
  }
  return StrongestThird(stronger);
}

}  // namespace

bool FindSeed(const TBitmap& picture, int x, int y, Seed& seed) {
  const int w = picture.Width();
  const int h = picture.Height();
  if (w <= 0 || h <= 0) {
    return false;
  }
  x = std::clamp(x, 0, w - 1);
  y = std::clamp(y, 0, h - 1);
  seed.background = tracing::BackgroundAround(picture, x, y);
  seed.mottle = tracing::PaperMottle(picture, x, y, seed.background);
  // The nearest pixel that is clearly ink.
  int bestX = -1;
  int bestY = -1;
  int best2 = kReach * kReach + 1;
  for (int py = std::max(0, y - kReach); py <= std::min(h - 1, y + kReach); ++py) {
    for (int px = std::max(0, x - kReach); px <= std::min(w - 1, x + kReach); ++px) {
      const int d2 = (px - x) * (px - x) + (py - y) * (py - y);
      if (d2 < best2 && Distance(picture.Pixel(px, py) & 0xFFFFFF, seed.background) >= 60) {
        best2 = d2;
        bestX = px;
        bestY = py;
      }
    }
  }
  if (bestX < 0) {
    return false;
  }
  seed.color = StrongestAlong(picture, bestX, bestY, seed.background,
                              tracing::CurveColorNear(picture, bestX, bestY, seed.background));
  seed.map =
      markers::MapInk(picture, seed.color, seed.background, seed.mottle > tracing::kMottledPaper);
  auto measure = [&] {
    // From the pixel given, which in an open marker lies nearer its middle.
    return MeasureAlone(seed.map, bestX, bestY, seed) || Measure(seed.map, x, y, seed);
  };
  if (!measure()) {
    return false;
  }
  // The colour again from the marker's own strongest pixels: a scan's blur
  // and JPEG's colours leave few pixels of its full colour, and a greyish
  // blend of it would take grey letters for it.
  const std::uint32_t own = MarkerColor(picture, seed);
  if (own != seed.color) {
    seed.color = own;
    seed.map =
        markers::MapInk(picture, seed.color, seed.background, seed.mottle > tracing::kMottledPaper);
    const Seed before = seed;
    if (!measure()) {
      seed = before;
    }
  }
  const std::uint32_t full = FullColor(picture, seed);
  if (full != seed.color) {
    const Seed before = seed;
    seed.color = full;
    seed.map =
        markers::MapInk(picture, seed.color, seed.background, seed.mottle > tracing::kMottledPaper);
    if (!measure()) {
      seed = before;
    }
  }
  return true;
}

}  // namespace vantrel::markers
