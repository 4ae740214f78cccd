// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/marker_finder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "commands/marker_legend.h"
#include "commands/marker_match.h"
#include "commands/marker_seed.h"
#include "commands/plot_frame.h"
#include "platform/core/bitmap.h"
#include "platform/core/progress.h"

namespace vantrel {

namespace {

using markers::Fit;
using markers::InkMap;
using markers::Peak;
using markers::Seed;
using markers::Template;

enum class Verdict { None, Sure, Unsure };

// Cover, hidden share and spill as a marker of the template's look. A small
// marker drawn at another fraction of a pixel may gain or lose a whole row of
// pixels: so much is allowed.
Verdict Judge(const Fit& fit, const Template& tmpl) {
  // Below 3.5 pixels a marker is a dot, told from a blurred letter's stroke by
  // little else than its exact look; with an error bar through it, a cap
  // lacks only the bar's other half.
  const double row = tmpl.width >= 3.5 && !tmpl.barred ? 1.2 / tmpl.width : 0;
  if (fit.cover >= std::min(0.8, 1 - row) && fit.hidden <= 0.2 && fit.spill <= std::max(0.3, row) &&
      fit.holeSpill <= 0.3) {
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
// The hue of a marker at a place: how the pixels where the template is most
// inked differ from the paper on average, less the grey of that difference
// (a tinted paper's hue is not the ink's).
struct Chroma {
  std::array<double, 3> c{};
  double Length() const { return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]); }
};

Chroma ChromaAt(const TBitmap& picture, std::uint32_t background, const Template& tmpl, double x,
                double y) {
  std::array<double, 3> sum{};
  int count = 0;
  for (const Template::Offset& o : tmpl.inked) {
    const int px = int(std::lround(x + o.dx));
    const int py = int(std::lround(y + o.dy));
    if (o.t < 0.6f || px < 0 || py < 0 || px >= picture.Width() || py >= picture.Height()) {
      continue;
    }
    const std::uint32_t color = picture.Pixel(px, py);
    for (int k = 0; k < 3; ++k) {
      const int shift = 16 - 8 * k;
      sum[std::size_t(k)] += double((color >> shift) & 0xFF) - double((background >> shift) & 0xFF);
    }
    ++count;
  }
  Chroma chroma;
  if (count == 0) {
    return chroma;
  }
  const double grey = (sum[0] + sum[1] + sum[2]) / (3.0 * count);
  for (int k = 0; k < 3; ++k) {
    chroma.c[std::size_t(k)] = sum[std::size_t(k)] / count - grey;
  }
  return chroma;
}

// Whether a marker's hue is the clicked one's: a coloured marker is not a
// grey thing nor one of another hue, however alike in shape (a scan washes
// colours out until blurred letters and other sets' markers lie along the
// same way from the paper).
bool SameHue(const Chroma& clicked, const Chroma& found) {
  constexpr double kColoured = 12;
  const double a = clicked.Length();
  if (a < kColoured) {
    return true;
  }
  const double b = found.Length();
  if (b < 0.5 * a) {
    return false;
  }
  const double dot =
      clicked.c[0] * found.c[0] + clicked.c[1] * found.c[1] + clicked.c[2] * found.c[2];
  return dot >= 0.7 * a * b;
}

std::vector<Found> Match(const TBitmap& picture, std::uint32_t background, const InkMap& map,
                         const Template& tmpl, const Chroma& hue, double minSeparation) {
  std::vector<Found> found;
  std::vector<Peak> peaks = markers::PeaksOf(map, tmpl, 0.3);
  std::vector<std::uint8_t> explained(map.share.size(), 0);
  const double apart2 = std::pow(minSeparation * tmpl.width, 2);
  auto nearSure = [&](double x, double y) {
    return std::any_of(found.begin(), found.end(), [&](const Found& f) {
      return f.verdict == Verdict::Sure && (f.x - x) * (f.x - x) + (f.y - y) * (f.y - y) < apart2;
    });
  };
  // A marker that overlaps one found may make no peak of its own until the
  // found one's ink is taken away: the peaks of what is left are looked at
  // again, twice at most.
  for (int round = 0; round < 3; ++round) {
    bool added = false;
    const std::size_t foundBefore = found.size();
    std::size_t done = 0;
    for (const Peak& peak : peaks) {
      ReportProgress(Work::kFindMarkers, done++, peaks.size());
      if (nearSure(peak.x, peak.y)) {
        continue;
      }
      double x = peak.x;
      double y = peak.y;
      markers::RefineAt(map, tmpl, x, y, explained);
      if (nearSure(x, y)) {
        continue;
      }
      const Fit fit = markers::FitAt(map, tmpl, x, y, explained);
      Verdict verdict = Judge(fit, tmpl);
      if (verdict == Verdict::Sure && !SameHue(hue, ChromaAt(picture, background, tmpl, x, y))) {
        verdict = Verdict::Unsure;
      }
      if (verdict == Verdict::None) {
        continue;
      }
      if (verdict == Verdict::Sure) {
        markers::Explain(tmpl, int(std::lround(x)), int(std::lround(y)), map, explained);
        added = true;
      }
      found.push_back({x, y, fit.score, verdict});
    }
    if (!added || round == 2) {
      break;
    }
    // Only around what this round found: elsewhere nothing was taken away.
    InkMap left = map;
    std::vector<std::uint8_t> near(map.share.size(), 0);
    const int reach = 2 * tmpl.h + 1;
    for (std::size_t k = foundBefore; k < found.size(); ++k) {
      if (found[k].verdict != Verdict::Sure) {
        continue;
      }
      const int cx = int(std::lround(found[k].x));
      const int cy = int(std::lround(found[k].y));
      for (int py = std::max(0, cy - reach); py <= std::min(map.height - 1, cy + reach); ++py) {
        std::fill_n(near.begin() + std::ptrdiff_t(py) * map.width + std::max(0, cx - reach),
                    std::min(map.width - 1, cx + reach) - std::max(0, cx - reach) + 1, 1);
      }
    }
    for (std::size_t i = 0; i < left.share.size(); ++i) {
      left.share[i] = std::uint8_t(std::max(0, int(left.share[i]) - int(explained[i])));
    }
    peaks = markers::PeaksOf(left, tmpl, 0.3, &near);
  }
  // Where every marker has an error bar, one found on another's bar (its
  // cap, or where the bar passes) is no more than unsure.
  if (tmpl.barred) {
    for (Found& f : found) {
      const bool onBar = std::any_of(found.begin(), found.end(), [&](const Found& g) {
        return &g != &f && g.verdict == Verdict::Sure && g.score > f.score &&
               std::abs(g.x - f.x) <= 1 && std::abs(g.y - f.y) <= 5 * tmpl.width;
      });
      if (onBar && f.verdict == Verdict::Sure) {
        f.verdict = Verdict::Unsure;
      }
    }
  }
  // An unsure one beside a sure one, or beside another unsure one, is the same.
  std::vector<Found> kept;
  for (const Found& f : found) {
    const bool again = std::any_of(kept.begin(), kept.end(), [&](const Found& k) {
      return (k.x - f.x) * (k.x - f.x) + (k.y - f.y) * (k.y - f.y) < apart2;
    });
    if (f.verdict == Verdict::Sure || (!again && !nearSure(f.x, f.y))) {
      kept.push_back(f);
    }
  }
  return kept;
}

// The clearest markers of a pass, for the template learnt from them: the
// best of all found, the nearly alike among them, so that a template cut with
// a line through it (which the others lack, and so fit it only nearly) loses
// the line in the median; with fewer than five, the sure ones.
std::vector<std::array<double, 2>> Clearest(const std::vector<Found>& found) {
  std::vector<const Found*> chosen;
  for (const Found& f : found) {
    chosen.push_back(&f);
  }
  if (chosen.size() < 5) {
    chosen.clear();
    for (const Found& f : found) {
      if (f.verdict == Verdict::Sure) {
        chosen.push_back(&f);
      }
    }
    if (chosen.size() < 3) {
      return {};
    }
  }
  std::sort(chosen.begin(), chosen.end(),
            [](const Found* a, const Found* b) { return a->score > b->score; });
  chosen.resize(std::min<std::size_t>(chosen.size(), 31));
  std::vector<std::array<double, 2>> at;
  for (const Found* f : chosen) {
    at.push_back({f->x, f->y});
  }
  return at;
}

}  // namespace

std::optional<MarkerCentre> RefineMarkerCentre(const TBitmap& picture, int x, int y) {
  Seed seed;
  if (!markers::FindSeed(picture, x, y, seed)) {
    return std::nullopt;
  }
  const Template tmpl = markers::CutTemplate(seed.map, seed.x, seed.y, seed.radius);
  return MarkerCentre{std::round(seed.x) + tmpl.centreX, std::round(seed.y) + tmpl.centreY};
}

MarkerFind FindSimilarMarkers(const TBitmap& picture, int x, int y,
                              const MarkerFindOptions& options) {
  MarkerFind result;
  Seed seed;
  if (!markers::FindSeed(picture, x, y, seed)) {
    return result;
  }
  result.markerThere = true;
  result.color = seed.color;
  const InkMap& map = seed.map;
  Template tmpl = markers::CutTemplate(map, seed.x, seed.y, seed.radius);
  const Chroma hue =
      ChromaAt(picture, seed.background, tmpl, std::round(seed.x), std::round(seed.y));
  std::vector<Found> found = Match(picture, seed.background, map, tmpl, hue, options.minSeparation);
  const std::vector<std::array<double, 2>> clearest = Clearest(found);
  if (clearest.size() >= 3) {
    // Learnt from many, the template loses what lay over the clicked marker.
    tmpl = markers::MedianTemplate(map, tmpl, clearest);
    found = Match(picture, seed.background, map, tmpl, hue, options.minSeparation);
  }
  result.width = tmpl.width;
  result.clicked = {std::round(seed.x) + tmpl.centreX, std::round(seed.y) + tmpl.centreY};
  double nearest2 = tmpl.width * tmpl.width;
  std::vector<MarkerCentre> sure;
  for (const Found& f : found) {
    const MarkerCentre centre{f.x + tmpl.centreX, f.y + tmpl.centreY};
    if (f.verdict == Verdict::Unsure) {
      result.unsure.push_back(centre);
      continue;
    }
    sure.push_back(centre);
    const double d2 = std::pow(centre.x - seed.x, 2) + std::pow(centre.y - seed.y, 2);
    if (d2 < nearest2) {
      nearest2 = d2;
      result.clicked = centre;
    }
  }
  // The clicked marker lies in the plot area, or what was found is no frame.
  const markers::PlotFrame frame = markers::FindPlotFrame(picture, seed.background);
  const bool framed = frame.Inside(seed.x, seed.y);
  auto outside = [&](const MarkerCentre& c) { return framed && !frame.Inside(c.x, c.y); };
  sure.erase(std::remove_if(sure.begin(), sure.end(), outside), sure.end());
  result.unsure.erase(std::remove_if(result.unsure.begin(), result.unsure.end(), outside),
                      result.unsure.end());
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
