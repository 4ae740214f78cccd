// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/trace_inks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "commands/curve_tracer.h"
#include "platform/core/bitmap.h"

namespace vantrel::tracing {

namespace {

int Red(std::uint32_t c) {
  return int((c >> 16) & 0xFF);
}
int Green(std::uint32_t c) {
  return int((c >> 8) & 0xFF);
}
int Blue(std::uint32_t c) {
  return int(c & 0xFF);
}

// Calls visit(colour) for the pixels of the square ring `radius` away from
// (x, y) that lie in the picture.
template <class Visit>
void ForEachOnRing(const TBitmap& picture, int x, int y, int radius, Visit&& visit) {
  for (int dy = -radius; dy <= radius; ++dy) {
    // Inner rows hold only the ring's two sides.
    const int step = std::abs(dy) == radius ? 1 : 2 * radius;
    for (int dx = -radius; dx <= radius; dx += std::max(step, 1)) {
      const int px = x + dx;
      const int py = y + dy;
      if (px >= 0 && py >= 0 && px < picture.Width() && py < picture.Height()) {
        visit(picture.Pixel(px, py) & 0xFFFFFF);
      }
    }
  }
}

// Where `color` lies on the way from `from` to `to`: the share of the way
// (clamped to the way itself) and the squared distance from that point.
struct Blend {
  double share;
  double residualSquared;
};
Blend BlendOf(std::uint32_t color, std::uint32_t from, std::uint32_t to, double beyond = 1) {
  const std::array<double, 3> d = {double(Red(color) - Red(from)),
                                   double(Green(color) - Green(from)),
                                   double(Blue(color) - Blue(from))};
  const std::array<double, 3> v = {double(Red(to) - Red(from)), double(Green(to) - Green(from)),
                                   double(Blue(to) - Blue(from))};
  const double length = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const double share = length > 0 ? (d[0] * v[0] + d[1] * v[1] + d[2] * v[2]) / length : 0;
  const double t = std::clamp(share, 0.0, beyond);
  double residual = 0;
  for (int i = 0; i < 3; ++i) {
    const double off = d[i] - t * v[i];
    residual += off * off;
  }
  return {share, residual};
}

// A pixel is the curve's from this share of the way from the background to
// the curve's colour: most of an anti-aliased edge, none of a washed-out
// trace under a legend's fill.
constexpr double kCurveShare = 0.4;
// A pixel further from the background than the curve's colour, the same way,
// is the curve's up to this share of the way: JPEG and a blur leave the
// pointer's pixels paler than the curve's core.
constexpr double kBeyondCurve = 1.75;
// How far a pixel may lie off the blend of background and curve, at least
// and as a share of their distance: JPEG noise and colour bleeding.
constexpr double kResidualFloor = 30;
constexpr double kResidualShare = 0.3;
// A pixel is clearly the curve's when every other ink lies at least this much
// further from it (at least, and as a share of the curve's contrast).
constexpr double kClearFloor = 12;
constexpr double kClearShare = 0.05;
// The background's reach, likewise.
constexpr double kBackgroundFloor = 24;
constexpr double kBackgroundShare = 0.25;
// A peak this near the curve's colour is the curve's (another of its
// strokes, a legend's sample line).
constexpr double kSameAsCurveFloor = 16;
constexpr double kSameAsCurveShare = 0.15;
// A colour whose strongest and weakest channels lie this far apart is of a
// hue; a third of that or less is grey beside it.
constexpr int kColourful = 40;
// A peak on the way from background to curve, at most this far off it, is
// the curve's own edge unless this share of its pixels lie apart from the
// curve's core (this share of the way to the curve's colour, or more).
constexpr double kBlendResidual = 12;
constexpr double kAloneShare = 0.5;
constexpr double kCoreShare = 0.75;
// Two peaks this near are one ink.
constexpr double kSameInk = 10;

constexpr int kCacheBits = 16;

// The background is looked for this many pixels around a point.
constexpr int kBackgroundReach = 20;

}  // namespace

int DistanceSquared(std::uint32_t a, std::uint32_t b) {
  const int r = Red(a) - Red(b);
  const int g = Green(a) - Green(b);
  const int bl = Blue(a) - Blue(b);
  return r * r + g * g + bl * bl;
}

double Distance(std::uint32_t a, std::uint32_t b) {
  return std::sqrt(double(DistanceSquared(a, b)));
}

std::uint32_t BackgroundAround(const TBitmap& picture, int x, int y) {
  // The commonest colour of the square around the point, by histogram cell,
  // as the mean of its cell: the paper is most of any part of a chart, where
  // the pixels a fixed distance away may all lie on grid lines.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;  // cell, colour
  for (int py = std::max(0, y - kBackgroundReach);
       py <= std::min(picture.Height() - 1, y + kBackgroundReach); ++py) {
    for (int px = std::max(0, x - kBackgroundReach);
         px <= std::min(picture.Width() - 1, x + kBackgroundReach); ++px) {
      const std::uint32_t c = picture.Pixel(px, py) & 0xFFFFFF;
      cells.emplace_back(InkPalette::CellOf(c), c);
    }
  }
  if (cells.empty()) {
    return clWhite;
  }
  std::sort(cells.begin(), cells.end());
  std::size_t best = 0;
  std::size_t bestCount = 0;
  for (std::size_t i = 0; i < cells.size();) {
    std::size_t j = i;
    while (j < cells.size() && cells[j].first == cells[i].first) {
      ++j;
    }
    if (j - i > bestCount) {
      best = i;
      bestCount = j - i;
    }
    i = j;
  }
  std::array<std::uint64_t, 3> sums = {0, 0, 0};
  for (std::size_t i = best; i < best + bestCount; ++i) {
    sums[0] += std::uint64_t(Red(cells[i].second));
    sums[1] += std::uint64_t(Green(cells[i].second));
    sums[2] += std::uint64_t(Blue(cells[i].second));
  }
  return std::uint32_t(sums[0] / bestCount) << 16 | std::uint32_t(sums[1] / bestCount) << 8 |
         std::uint32_t(sums[2] / bestCount);
}

double PaperMottle(const TBitmap& picture, int x, int y, std::uint32_t background, int percent) {
  constexpr int kAround = 20;
  constexpr int kPaper2 = 30 * 30;
  auto paper = [&](std::uint32_t color) { return DistanceSquared(color, background) <= kPaper2; };
  std::vector<int> steps;
  for (int py = std::max(0, y - kAround); py <= std::min(picture.Height() - 1, y + kAround); ++py) {
    for (int px = std::max(0, x - kAround); px < std::min(picture.Width() - 1, x + kAround); ++px) {
      const std::uint32_t a = picture.Pixel(px, py) & 0xFFFFFF;
      const std::uint32_t b = picture.Pixel(px + 1, py) & 0xFFFFFF;
      if (paper(a) && paper(b)) {
        steps.push_back(DistanceSquared(a, b));
      }
    }
  }
  if (steps.empty()) {
    return 0;
  }
  std::sort(steps.begin(), steps.end());
  return std::sqrt(double(steps[steps.size() * std::size_t(percent) / 100]));
}

InkPalette::InkPalette(const TBitmap& picture)
    : picture_(picture),
      tilesAcross_((picture.Width() + kTile - 1) / kTile),
      peaks_(std::size_t(tilesAcross_) * std::size_t((picture.Height() + kTile - 1) / kTile)),
      known_(peaks_.size(), false),
      counts_(1u << 15, 0),
      sums_(3u << 15, 0) {}

bool InkPalette::Known(int x, int y) const {
  return known_[std::size_t(y / kTile) * std::size_t(tilesAcross_) + std::size_t(x / kTile)];
}

const std::vector<std::uint32_t>& InkPalette::PeaksAt(int x, int y) {
  const std::size_t tile =
      std::size_t(y / kTile) * std::size_t(tilesAcross_) + std::size_t(x / kTile);
  if (known_[tile]) {
    return peaks_[tile];
  }
  known_[tile] = true;
  const int x0 = (x / kTile) * kTile;
  const int y0 = (y / kTile) * kTile;
  const int x1 = std::min(x0 + kTile, picture_.Width());
  const int y1 = std::min(y0 + kTile, picture_.Height());
  touched_.clear();
  // Pixels are counted a run of one colour at a time, and a row like the one
  // above it as that row was: most of a chart is paper of one colour.
  auto count = [this](std::uint32_t c, std::uint32_t times) {
    const std::uint32_t cell = CellOf(c);
    if (counts_[cell] == 0) {
      touched_.push_back(cell);
    }
    counts_[cell] += times;
    sums_[3 * cell] += std::uint32_t(Red(c)) * times;
    sums_[3 * cell + 1] += std::uint32_t(Green(c)) * times;
    sums_[3 * cell + 2] += std::uint32_t(Blue(c)) * times;
  };
  const std::uint32_t* above = nullptr;
  const std::size_t rowBytes = std::size_t(x1 - x0) * sizeof(std::uint32_t);
  for (int py = y0; py < y1; ++py) {
    const std::uint32_t* row =
        picture_.Pixels() + std::size_t(py) * std::size_t(picture_.Width()) + x0;
    if (above == nullptr || std::memcmp(row, above, rowBytes) != 0) {
      rowRuns_.clear();
      std::uint32_t same = row[0];
      std::uint32_t times = 0;
      for (int i = 0; i < x1 - x0; ++i) {
        if (row[i] == same) {
          ++times;
          continue;
        }
        rowRuns_.emplace_back(same, times);
        same = row[i];
        times = 1;
      }
      rowRuns_.emplace_back(same, times);
    }
    for (const auto& [color, times] : rowRuns_) {
      count(color, times);
    }
    above = row;
  }
  // A peak holds at least a short line's pixels and no fewer than any of its
  // neighbouring cells (of equal ones, the first).
  constexpr std::uint32_t kPeakPixels = 12;
  std::vector<std::uint32_t>& peaks = peaks_[tile];
  for (const std::uint32_t cell : touched_) {
    const std::uint32_t count = counts_[cell];
    if (count < kPeakPixels) {
      continue;
    }
    const int r = int(cell >> 10);
    const int g = int((cell >> 5) & 0x1F);
    const int b = int(cell & 0x1F);
    bool peak = true;
    for (int dr = -1; dr <= 1 && peak; ++dr) {
      for (int dg = -1; dg <= 1 && peak; ++dg) {
        for (int db = -1; db <= 1 && peak; ++db) {
          const int nr = r + dr;
          const int ng = g + dg;
          const int nb = b + db;
          if ((dr == 0 && dg == 0 && db == 0) || nr < 0 || ng < 0 || nb < 0 || nr > 31 || ng > 31 ||
              nb > 31) {
            continue;
          }
          const std::uint32_t other = std::uint32_t(nr << 10 | ng << 5 | nb);
          peak = counts_[other] < count || (counts_[other] == count && other > cell);
        }
      }
    }
    if (peak) {
      peaks.push_back((sums_[3 * cell] / count) << 16 | (sums_[3 * cell + 1] / count) << 8 |
                      (sums_[3 * cell + 2] / count));
    }
  }
  for (const std::uint32_t cell : touched_) {
    counts_[cell] = 0;
    sums_[3 * cell] = sums_[3 * cell + 1] = sums_[3 * cell + 2] = 0;
  }
  return peaks;
}

template <class Near>
double InkPalette::ShareAlone(int x, int y, std::uint32_t peak, Near&& near) const {
  const std::uint32_t cell = CellOf(peak);
  const int x0 = (x / kTile) * kTile;
  const int y0 = (y / kTile) * kTile;
  const int x1 = std::min(x0 + kTile, picture_.Width());
  const int y1 = std::min(y0 + kTile, picture_.Height());
  int count = 0;
  int alone = 0;
  for (int py = y0; py < y1; ++py) {
    for (int px = x0; px < x1; ++px) {
      if (CellOf(picture_.Pixel(px, py)) != cell) {
        continue;
      }
      ++count;
      bool beside = false;
      for (int dy = -2; dy <= 2 && !beside; ++dy) {
        for (int dx = -2; dx <= 2 && !beside; ++dx) {
          const int nx = px + dx;
          const int ny = py + dy;
          beside = nx >= 0 && ny >= 0 && nx < picture_.Width() && ny < picture_.Height() &&
                   near(picture_.Pixel(nx, ny) & 0xFFFFFF);
        }
      }
      alone += beside ? 0 : 1;
    }
  }
  return count > 0 ? double(alone) / count : 0;
}

InkClassifier::InkClassifier(const TBitmap& picture, std::uint32_t curve, std::uint32_t background,
                             InkReach reach)
    : picture_(picture),
      palette_(picture),
      curve_(curve & 0xFFFFFF),
      background_(background & 0xFFFFFF),
      contrast_(Distance(curve, background)),
      reach_(reach),
      beyond_(reach == InkReach::Around ? kBeyondCurve : 1),
      tilesAcross_((picture.Width() + InkPalette::kTile - 1) / InkPalette::kTile),
      tilesDown_((picture.Height() + InkPalette::kTile - 1) / InkPalette::kTile),
      tileOthers_(std::size_t(tilesAcross_) * std::size_t(tilesDown_)),
      tileLearnt_(tileOthers_.size(), false),
      around_(tileOthers_.size()),
      aroundKnown_(tileOthers_.size(), false),
      cacheKeys_(std::size_t{1} << kCacheBits, 0),
      cacheTiles_(std::size_t{1} << kCacheBits, -1),
      cacheInks_(std::size_t{1} << kCacheBits, Ink::Background) {}

std::uint32_t InkClassifier::Pixel(int x, int y) const {
  return picture_.Pixel(x, y) & 0xFFFFFF;
}
int InkClassifier::Width() const {
  return picture_.Width();
}
int InkClassifier::Height() const {
  return picture_.Height();
}

double InkClassifier::Share(int x, int y) const {
  return std::clamp(BlendOf(Pixel(x, y), background_, curve_).share, 0.0, 1.0);
}

void InkClassifier::RuleOut(std::vector<RuledLine> lines, double band) {
  ruled_ = std::move(lines);
  ruledBand_ = band;
}

bool InkClassifier::RuledOut(int x, int y) const {
  for (const RuledLine& line : ruled_) {
    const double off =
        line.upright ? x - (line.at + line.slope * y) : y - (line.at + line.slope * x);
    if (std::abs(off) <= ruledBand_) {
      return true;
    }
  }
  return false;
}

Ink InkClassifier::At(int x, int y) {
  if (!ruled_.empty() && RuledOut(x, y)) {
    return Ink::Other;
  }
  const int tile = (y / InkPalette::kTile) * tilesAcross_ + x / InkPalette::kTile;
  if (reach_ == InkReach::Reached) {
    if (!tileLearnt_[std::size_t(tile)]) {
      for (const std::uint32_t peak : LearnTile(tile)) {
        if (std::none_of(reached_.begin(), reached_.end(),
                         [peak](std::uint32_t o) { return Distance(peak, o) <= kSameInk; })) {
          reached_.push_back(peak);
          std::fill(cacheKeys_.begin(), cacheKeys_.end(), 0);
        }
      }
    }
    const std::uint32_t color = Pixel(x, y);
    const std::uint32_t slot = (color * 2654435761u) >> (32 - kCacheBits);
    if (cacheKeys_[slot] != color + 1) {
      cacheKeys_[slot] = color + 1;
      cacheInks_[slot] = Classify(color, reached_);
    }
    return cacheInks_[slot];
  }
  if (!aroundKnown_[std::size_t(tile)]) {
    BuildAround(tile);
  }
  const std::uint32_t color = Pixel(x, y);
  const std::uint32_t slot =
      ((color * 2654435761u) ^ (std::uint32_t(tile) * 0x9E3779B1u)) >> (32 - kCacheBits);
  if (cacheKeys_[slot] != color + 1 || cacheTiles_[slot] != tile) {
    cacheKeys_[slot] = color + 1;
    cacheTiles_[slot] = tile;
    cacheInks_[slot] = Classify(color, around_[std::size_t(tile)]);
  }
  return cacheInks_[slot];
}

const std::vector<std::uint32_t>& InkClassifier::LearnTile(int tile) {
  std::vector<std::uint32_t>& others = tileOthers_[std::size_t(tile)];
  if (!tileLearnt_[std::size_t(tile)]) {
    tileLearnt_[std::size_t(tile)] = true;
    const int x = (tile % tilesAcross_) * InkPalette::kTile;
    const int y = (tile / tilesAcross_) * InkPalette::kTile;
    for (const std::uint32_t peak : palette_.PeaksAt(x, y)) {
      Learn(peak, x, y, others);
    }
  }
  return others;
}

void InkClassifier::BuildAround(int tile) {
  aroundKnown_[std::size_t(tile)] = true;
  std::vector<std::uint32_t>& around = around_[std::size_t(tile)];
  const int tx = tile % tilesAcross_;
  const int ty = tile / tilesAcross_;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (tx + dx < 0 || ty + dy < 0 || tx + dx >= tilesAcross_ || ty + dy >= tilesDown_) {
        continue;
      }
      for (const std::uint32_t peak : LearnTile((ty + dy) * tilesAcross_ + tx + dx)) {
        if (std::none_of(around.begin(), around.end(),
                         [peak](std::uint32_t o) { return Distance(peak, o) <= kSameInk; })) {
          around.push_back(peak);
        }
      }
    }
  }
}

void InkClassifier::Learn(std::uint32_t peak, int x, int y, std::vector<std::uint32_t>& others) {
  if (Distance(peak, curve_) <= std::max(kSameAsCurveFloor, kSameAsCurveShare * contrast_) ||
      Distance(peak, background_) <= std::max(kBackgroundFloor, kBackgroundShare * contrast_)) {
    return;
  }
  for (const std::uint32_t other : others) {
    if (Distance(peak, other) <= kSameInk) {
      return;
    }
  }
  // A colour a little further from the background than the curve's, the same
  // way, is the curve's core where the colour was taken from a paler pixel.
  if (const Blend beyond = BlendOf(peak, background_, curve_, beyond_);
      beyond.share > 1 && beyond.share <= beyond_ &&
      beyond.residualSquared <= kBlendResidual * kBlendResidual) {
    return;
  }
  // A colour on the way from the background to the curve's is the curve's own
  // edge where it lies along the curve, and another ink where it mostly lies
  // apart from it: a grey frame beside a navy curve.
  const Blend blend = BlendOf(peak, background_, curve_);
  if (blend.share > 0 && blend.share < 1 &&
      blend.residualSquared <= kBlendResidual * kBlendResidual) {
    const double residual = std::max(kResidualFloor, kResidualShare * contrast_);
    auto core = [&](std::uint32_t color) {
      const Blend b = BlendOf(color, background_, curve_);
      return b.share >= kCoreShare && b.residualSquared <= residual * residual;
    };
    if (palette_.ShareAlone(x, y, peak, core) < kAloneShare) {
      return;
    }
  }
  others.push_back(peak);
}

Ink InkClassifier::Classify(std::uint32_t color, const std::vector<std::uint32_t>& others) const {
  const Blend curve = BlendOf(color, background_, curve_, beyond_);
  const double residual = std::max(kResidualFloor, kResidualShare * contrast_);
  if (curve.share >= kCurveShare && curve.residualSquared <= residual * residual) {
    const double margin = std::max(kClearFloor, kClearShare * contrast_);
    Ink ink = Ink::Curve;
    for (const std::uint32_t other : others) {
      const double otherResidual = BlendOf(color, background_, other).residualSquared;
      if (otherResidual <= curve.residualSquared) {
        ink = Ink::Other;
        break;
      }
      if (otherResidual <= curve.residualSquared + margin * margin) {
        ink = Ink::Edge;
      }
    }
    if (ink != Ink::Other) {
      return ink;
    }
  }
  const double reach = std::max(kBackgroundFloor, kBackgroundShare * contrast_);
  return DistanceSquared(color, background_) <= reach * reach ? Ink::Background : Ink::Other;
}

namespace {

// How far a colour is from grey: its strongest channel less its weakest.
int Colourfulness(std::uint32_t color) {
  const int r = int(color >> 16 & 0xFF);
  const int g = int(color >> 8 & 0xFF);
  const int b = int(color & 0xFF);
  return std::max({r, g, b}) - std::min({r, g, b});
}

}  // namespace

std::uint32_t CurveColorNear(const TBitmap& picture, int x, int y, std::uint32_t background,
                             InkReach reach) {
  const std::uint32_t seen = StrongestNear(picture, x, y, reach == InkReach::Around);
  const double strength = Distance(seen, background);
  InkPalette palette(picture);
  std::uint32_t best = seen;
  double nearest = std::max(kSameAsCurveFloor, 0.2 * strength);
  const int hue = Colourfulness(seen);
  for (const std::uint32_t peak : palette.PeaksAt(x, y)) {
    const double distance = Distance(peak, seen);
    // Where the pixel is clearly of a hue (a green curve over a black grid
    // dot), not a grey or black ink: the grid's, the frame's.
    if (reach == InkReach::Around && hue >= kColourful && 3 * Colourfulness(peak) < hue) {
      continue;
    }
    // Not a blend nearer the background than the pixel itself.
    if (distance < nearest && Distance(peak, background) >= 0.6 * strength) {
      nearest = distance;
      best = peak;
    }
  }
  return best;
}

// The pixel least like the background within 2 pixels of (x, y); with
// `sameWay`, a stronger pixel counts only where the pointer's lies on its
// way from the background (an edge of it): not a black grid dot beside a
// magenta curve.
std::uint32_t StrongestNear(const TBitmap& picture, int x, int y, bool sameWay) {
  x = std::clamp(x, 0, picture.Width() - 1);
  y = std::clamp(y, 0, picture.Height() - 1);
  const std::uint32_t background = BackgroundAround(picture, x, y);
  const std::uint32_t pointed = picture.Pixel(x, y) & 0xFFFFFF;
  std::uint32_t best = pointed;
  int bestDistance = DistanceSquared(best, background);
  // Nearer pixels first, so that of equally strong ones the pointer's own wins.
  for (int radius = 1; radius <= 2; ++radius) {
    ForEachOnRing(picture, x, y, radius, [&](std::uint32_t c) {
      const int distance = DistanceSquared(c, background);
      const double reach = std::max(kResidualFloor, kResidualShare * std::sqrt(double(distance)));
      if (distance > bestDistance &&
          (!sameWay || BlendOf(pointed, background, c).residualSquared <= reach * reach)) {
        best = c;
        bestDistance = distance;
      }
    });
  }
  return best;
}

}  // namespace vantrel::tracing

namespace vantrel {

std::uint32_t CurveColorAt(const TBitmap& picture, int x, int y) {
  return tracing::StrongestNear(picture, x, y, false);
}

}  // namespace vantrel
