#include "commands/marker_finder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "commands/marker_legend.h"
#include "commands/marker_match.h"
#include "commands/trace_inks.h"
#include "platform/core/bitmap.h"
#include "platform/core/progress.h"

namespace vantrel {

namespace {

using markers::Fit;
using markers::InkMap;
using markers::Peak;
using markers::Template;

// How far from the pixel given a marker's ink is looked for.
constexpr int kReach = 8;
// The largest marker radius looked at, in pixels.
constexpr double kMaxRadius = 12;

double ColorDistance(std::uint32_t a, std::uint32_t b) {
  double sum = 0;
  for (const int shift : {16, 8, 0}) {
    const double d = double((a >> shift) & 0xFF) - double((b >> shift) & 0xFF);
    sum += d * d;
  }
  return std::sqrt(sum);
}

struct Seed {
  std::uint32_t background = 0;
  std::uint32_t color = 0;
  InkMap map;
  double x = 0;  // the marker's middle, from its ink
  double y = 0;
  double radius = 0;
};

// The marker's middle and size: the smallest disc around the pixel, moved to
// the centroid of its ink, past which only a thin ring of ink goes on (the
// lines through it), not the marker's own.
bool Measure(const InkMap& map, int x, int y, Seed& seed) {
  double cx = x;
  double cy = y;
  for (double radius = 1; radius <= kMaxRadius; radius += 0.5) {
    double disc = 0;
    for (int pass = 0; pass < 3; ++pass) {
      const double r = radius + 1;
      double sum = 0;
      double sx = 0;
      double sy = 0;
      for (int py = int(std::floor(cy - r)); py <= int(std::ceil(cy + r)); ++py) {
        for (int px = int(std::floor(cx - r)); px <= int(std::ceil(cx + r)); ++px) {
          if ((px - cx) * (px - cx) + (py - cy) * (py - cy) > r * r) {
            continue;
          }
          const double a = map.At(px, py) / 255.0;
          sum += a;
          sx += a * px;
          sy += a * py;
        }
      }
      disc = sum;
      if (sum <= 0) {
        break;
      }
      cx = sx / sum;
      cy = sy / sum;
    }
    if (disc < 1.5) {
      continue;
    }
    const double inner = radius + 1;
    const double outer = radius + 2.5;
    double ring = 0;
    int count = 0;
    for (int py = int(std::floor(cy - outer)); py <= int(std::ceil(cy + outer)); ++py) {
      for (int px = int(std::floor(cx - outer)); px <= int(std::ceil(cx + outer)); ++px) {
        const double d2 = (px - cx) * (px - cx) + (py - cy) * (py - cy);
        if (d2 > inner * inner && d2 <= outer * outer) {
          ring += map.At(px, py) / 255.0;
          ++count;
        }
      }
    }
    if (count > 0 && ring / count <= 0.22) {
      seed.x = cx;
      seed.y = cy;
      seed.radius = radius;
      return true;
    }
  }
  return false;
}

// The marker's full colour: of the pixels around (x, y) that blend the paper
// with `seen`, the strongest. A thin outline drawn at sub-pixel places may
// cover no pixel whole, so the colour seen near the pointer can be a blend.
std::uint32_t StrongestAlong(const TBitmap& picture, int x, int y, std::uint32_t background,
                             std::uint32_t seen) {
  double m[3];
  double b[3];
  double contrast2 = 0;
  for (int c = 0; c < 3; ++c) {
    const int shift = 16 - 8 * c;
    b[c] = double((background >> shift) & 0xFF);
    m[c] = double((seen >> shift) & 0xFF) - b[c];
    contrast2 += m[c] * m[c];
  }
  if (contrast2 < 1) {
    return seen;
  }
  const double offLine = 0.2 * std::sqrt(contrast2) + 12;
  double strongest = 1;
  for (int py = std::max(0, y - kReach); py <= std::min(picture.Height() - 1, y + kReach); ++py) {
    for (int px = std::max(0, x - kReach); px <= std::min(picture.Width() - 1, x + kReach); ++px) {
      const std::uint32_t color = picture.Pixel(px, py);
      double d[3];
      double along = 0;
      double d2 = 0;
      for (int c = 0; c < 3; ++c) {
        d[c] = double((color >> (16 - 8 * c)) & 0xFF) - b[c];
        along += d[c] * m[c];
        d2 += d[c] * d[c];
      }
      along /= contrast2;
      const double off2 = d2 - along * along * contrast2;
      if (along > strongest && off2 <= offLine * offLine) {
        strongest = along;
      }
    }
  }
  std::uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const double v = std::clamp(b[c] + strongest * m[c], 0.0, 255.0);
    out |= std::uint32_t(std::lround(v)) << (16 - 8 * c);
  }
  return out;
}

// A marker standing alone: the ink joined to (x, y) within a square around
// it, when it does not reach the square's edge (no line goes through it, no
// other marker touches it). Its middle is its ink's centroid.
bool MeasureAlone(const InkMap& map, int x, int y, Seed& seed) {
  constexpr int kWindow = int(kMaxRadius) + 4;
  constexpr std::uint8_t kInk = 38;  // joins an anti-aliased outline
  if (map.At(x, y) < kInk) {
    return false;
  }
  const int side = 2 * kWindow + 1;
  std::vector<std::uint8_t> seen(std::size_t(side) * side, 0);
  std::vector<std::pair<int, int>> stack = {{x, y}};
  seen[std::size_t(kWindow) * side + kWindow] = 1;
  double sum = 0;
  double sx = 0;
  double sy = 0;
  int minX = x;
  int maxX = x;
  int minY = y;
  int maxY = y;
  while (!stack.empty()) {
    const auto [px, py] = stack.back();
    stack.pop_back();
    const double a = map.At(px, py) / 255.0;
    sum += a;
    sx += a * px;
    sy += a * py;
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
  if (sum < 1) {
    return false;
  }
  seed.x = sx / sum;
  seed.y = sy / sum;
  seed.radius = std::max(1.0, (std::max(maxX - minX, maxY - minY) + 1) / 2.0);
  return true;
}

// The colours and the marker under (x, y), when there is one.
bool FindSeed(const TBitmap& picture, int x, int y, Seed& seed) {
  const int w = picture.Width();
  const int h = picture.Height();
  if (w <= 0 || h <= 0) {
    return false;
  }
  x = std::clamp(x, 0, w - 1);
  y = std::clamp(y, 0, h - 1);
  seed.background = tracing::BackgroundAround(picture, x, y);
  // The nearest pixel that is clearly ink.
  int bestX = -1;
  int bestY = -1;
  int best2 = kReach * kReach + 1;
  for (int py = std::max(0, y - kReach); py <= std::min(h - 1, y + kReach); ++py) {
    for (int px = std::max(0, x - kReach); px <= std::min(w - 1, x + kReach); ++px) {
      const int d2 = (px - x) * (px - x) + (py - y) * (py - y);
      if (d2 < best2 && ColorDistance(picture.Pixel(px, py) & 0xFFFFFF, seed.background) >= 60) {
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
  seed.map = markers::MapInk(picture, seed.color, seed.background);
  if (MeasureAlone(seed.map, bestX, bestY, seed)) {
    return true;
  }
  // From the pixel given, which in an open marker lies nearer its middle.
  return Measure(seed.map, x, y, seed);
}

enum class Verdict { None, Sure, Unsure };

// Cover, hidden share and spill as a marker of the template's look.
Verdict Judge(const Fit& fit) {
  if (fit.cover >= 0.8 && fit.hidden <= 0.2 && fit.spill <= 0.3 && fit.holeSpill <= 0.3) {
    return Verdict::Sure;
  }
  if (fit.cover >= 0.55 && fit.hidden <= 0.7 && fit.spill <= 0.7 && fit.holeSpill <= 0.6) {
    return Verdict::Unsure;
  }
  return Verdict::None;
}

struct Found {
  double x;  // the template square's middle
  double y;
  double score;
  Verdict verdict;
};

// One pass over the picture with a template: the peaks judged best first,
// each found marker's ink taken as explained for the markers around it.
std::vector<Found> Match(const InkMap& map, const Template& tmpl, double minSeparation) {
  std::vector<Found> found;
  const std::vector<Peak> peaks = markers::PeaksOf(map, tmpl, 0.35);
  std::vector<std::uint8_t> explained(map.share.size(), 0);
  const double apart2 = std::pow(minSeparation * tmpl.width, 2);
  std::size_t done = 0;
  for (const Peak& peak : peaks) {
    ReportProgress(Work::kTrace, done++, peaks.size());
    const bool near = std::any_of(found.begin(), found.end(), [&](const Found& f) {
      return (f.x - peak.x) * (f.x - peak.x) + (f.y - peak.y) * (f.y - peak.y) < apart2;
    });
    if (near) {
      continue;
    }
    double x = peak.x;
    double y = peak.y;
    markers::RefineAt(map, tmpl, x, y, explained);
    const Fit fit = markers::FitAt(map, tmpl, x, y, explained);
    const Verdict verdict = Judge(fit);
    if (verdict == Verdict::None) {
      continue;
    }
    if (verdict == Verdict::Sure) {
      markers::Explain(tmpl, int(std::lround(x)), int(std::lround(y)), map, explained);
    }
    found.push_back({x, y, fit.score, verdict});
  }
  return found;
}

// The clearest markers of a pass, for the template learnt from them.
std::vector<std::array<double, 2>> Clearest(const std::vector<Found>& found) {
  std::vector<const Found*> sure;
  for (const Found& f : found) {
    if (f.verdict == Verdict::Sure) {
      sure.push_back(&f);
    }
  }
  std::sort(sure.begin(), sure.end(),
            [](const Found* a, const Found* b) { return a->score > b->score; });
  sure.resize(std::min<std::size_t>(sure.size(), 31));
  std::vector<std::array<double, 2>> at;
  for (const Found* f : sure) {
    at.push_back({f->x, f->y});
  }
  return at;
}

}  // namespace

std::optional<MarkerCentre> RefineMarkerCentre(const TBitmap& picture, int x, int y) {
  Seed seed;
  if (!FindSeed(picture, x, y, seed)) {
    return std::nullopt;
  }
  const Template tmpl = markers::CutTemplate(seed.map, seed.x, seed.y, seed.radius);
  return MarkerCentre{seed.x + tmpl.centreX, seed.y + tmpl.centreY};
}

MarkerFind FindSimilarMarkers(const TBitmap& picture, int x, int y,
                              const MarkerFindOptions& options) {
  MarkerFind result;
  Seed seed;
  if (!FindSeed(picture, x, y, seed)) {
    return result;
  }
  result.markerThere = true;
  result.color = seed.color;
  const InkMap& map = seed.map;
  Template tmpl = markers::CutTemplate(map, seed.x, seed.y, seed.radius);
  std::vector<Found> found = Match(map, tmpl, options.minSeparation);
  const std::vector<std::array<double, 2>> clearest = Clearest(found);
  if (clearest.size() >= 3) {
    // Learnt from many, the template loses what lay over the clicked marker.
    tmpl = markers::MedianTemplate(map, tmpl, clearest);
    found = Match(map, tmpl, options.minSeparation);
  }
  result.width = tmpl.width;
  result.clicked = {seed.x + tmpl.centreX, seed.y + tmpl.centreY};
  double nearest2 = tmpl.width * tmpl.width;
  std::vector<MarkerCentre> sure;
  for (const Found& f : found) {
    const MarkerCentre centre{f.x + tmpl.centreX, f.y + tmpl.centreY};
    if (f.verdict == Verdict::Unsure) {
      result.unsure.push_back(centre);
      continue;
    }
    sure.push_back(centre);
    const double d2 = std::pow(centre.x - seed.x - tmpl.centreX, 2) +
                      std::pow(centre.y - seed.y - tmpl.centreY, 2);
    if (d2 < nearest2) {
      nearest2 = d2;
      result.clicked = centre;
    }
  }
  for (const MarkerCentre& centre : sure) {
    if (options.skipLegend &&
        markers::BesideText(picture, seed.background, centre, tmpl.width, sure)) {
      ++result.legendSamples;
      continue;
    }
    result.points.push_back(centre);
  }
  auto byPlace = [](const MarkerCentre& a, const MarkerCentre& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  };
  std::sort(result.points.begin(), result.points.end(), byPlace);
  std::sort(result.unsure.begin(), result.unsure.end(), byPlace);
  return result;
}

}  // namespace vantrel
