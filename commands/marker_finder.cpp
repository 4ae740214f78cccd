// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/marker_finder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "commands/marker_legend.h"
#include "commands/marker_match.h"
#include "commands/marker_recheck.h"
#include "commands/marker_seed.h"
#include "commands/plot_frame.h"
#include "platform/core/bitmap.h"
#include "platform/core/progress.h"

namespace vantrel {

namespace {

using markers::Chroma;
using markers::ChromaAt;
using markers::Fit;
using markers::Found;
using markers::InkMap;
using markers::Peak;
using markers::Seed;
using markers::Template;
using markers::Verdict;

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
  // Drawn sharp, a dot has a few looks at the fractions of a pixel, a row or
  // a column more or less: clear of lines, one of them is it.
  if (row == 0 && !tmpl.barred && !tmpl.blurred && fit.hidden <= 0.2 && fit.lines == 0 &&
      fit.holeSpill <= 0.3 &&
      ((fit.cover >= 0.8 && fit.spill <= 0.5) || (fit.cover >= 0.5 && fit.spill <= 0.3))) {
    return Verdict::Sure;
  }
  // Another marker overlapping it puts up to all its ink around it (a small
  // one's whole arm or disc lies in the ring): unsure, for the overlapping
  // pairs' second fit with the other's ink taken away.
  if (fit.cover >= 0.55 && fit.hidden <= 0.7 && fit.spill <= 1.2 && fit.holeSpill <= 0.6) {
    return Verdict::Unsure;
  }
  return Verdict::None;
}

// The width a dot is kept apart by: drawn at several fractions of a pixel,
// a 3 pixel dot's half shares may span only 2.
constexpr double kDotWidth = 3;

// A peak's cover below which no refinement makes a marker of it.
constexpr double kHopeless = 0.4;

// Two markers that touch or overlap, each left unsure for the spill of the
// other over it: each is fitted again with the other's ink taken as the
// other's, and where both are then sure, clear of lines, and of the set's
// hue, both are. Two at a time, and clear of lines: a square blot twice a
// marker's width is four markers each sure with the other three taken
// away, and with one taken away the other two go on past it as lines.
// Where every marker has an error bar, the bars go on past both.
void SeparateOverlaps(const TBitmap& picture, std::uint32_t background, const InkMap& map,
                      const Template& tmpl, const Chroma& hue, double apart2,
                      std::vector<std::uint8_t>& explained, std::vector<Found>& found) {
  const double near2 = std::pow(1.6 * std::max(tmpl.width, kDotWidth), 2);
  auto d2 = [](const Found& a, const Found& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
  };
  auto nearSure = [&](const Found& f) {
    return std::any_of(found.begin(), found.end(), [&](const Found& g) {
      return g.verdict == Verdict::Sure && d2(f, g) < apart2;
    });
  };
  // i fitted with k's ink taken away, where it is then sure.
  std::map<std::pair<std::size_t, std::size_t>, Found> sureWith;
  std::vector<std::pair<std::size_t, std::uint8_t>> saved;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i].verdict != Verdict::Unsure || nearSure(found[i])) {
      continue;
    }
    // Taking ink away changes neither how much of the marker is there nor
    // how much is hidden.
    const Fit before = markers::FitAt(map, tmpl, found[i].x, found[i].y, explained);
    if (before.cover < 0.5 || before.hidden > 0.2) {
      continue;
    }
    for (std::size_t k = 0; k < found.size(); ++k) {
      const double d = d2(found[i], found[k]);
      if (k == i || found[k].verdict != Verdict::Unsure || d < apart2 || d >= near2) {
        continue;
      }
      saved.clear();
      const int kx = int(std::lround(found[k].x));
      const int ky = int(std::lround(found[k].y));
      for (const Template::Offset& o : tmpl.inked) {
        if (kx + o.dx >= 0 && ky + o.dy >= 0 && kx + o.dx < map.width && ky + o.dy < map.height) {
          const std::size_t at = std::size_t(ky + o.dy) * map.width + std::size_t(kx + o.dx);
          saved.push_back({at, explained[at]});
        }
      }
      markers::Explain(tmpl, kx, ky, map, explained);
      double x = found[i].x;
      double y = found[i].y;
      // Refined only where the other's ink taken away leaves little around.
      Fit fit = markers::FitAt(map, tmpl, x, y, explained);
      if (fit.lines == 0 && fit.spill <= 0.5) {
        markers::RefineAt(map, tmpl, x, y, explained);
        fit = markers::FitAt(map, tmpl, x, y, explained);
      }
      if ((fit.lines == 0 || tmpl.barred) && Judge(fit, tmpl) == Verdict::Sure &&
          markers::SameHue(hue, ChromaAt(picture, background, tmpl, x, y))) {
        sureWith[{i, k}] = {x, y, fit.score, Verdict::Sure};
      }
      for (const auto& [at, value] : saved) {
        explained[at] = value;
      }
    }
  }
  std::vector<std::pair<std::size_t, Found>> pairs;
  for (const auto& [ik, f] : sureWith) {
    if (sureWith.count({ik.second, ik.first}) != 0) {
      pairs.push_back({ik.first, f});
    }
  }
  // Best first, each once.
  std::sort(pairs.begin(), pairs.end(),
            [](const auto& a, const auto& b) { return a.second.score > b.second.score; });
  for (const auto& [i, f] : pairs) {
    if (found[i].verdict == Verdict::Unsure && !nearSure(f)) {
      found[i] = f;
    }
  }
}

// Whether a marker on another's error bar is one all the same: all of it
// there and hardly any of its colour around (a cap, or the bar crossing a
// line, lacks some of it), on a bar narrower than itself (where bars lie
// side by side, a band as wide as the marker fits it anywhere along).
bool WholeOnThinBar(const InkMap& map, const Template& tmpl, const Found& f,
                    const std::vector<std::uint8_t>& explained) {
  constexpr double kWhole = 0.97;
  constexpr double kLittleAround = 0.1;
  const Fit fit = markers::FitAt(map, tmpl, f.x, f.y, explained);
  if (fit.cover < kWhole || fit.spill > kLittleAround) {
    return false;
  }
  const int side = std::max(1, int(std::lround(0.35 * tmpl.width)));
  for (const int dy : {-tmpl.h - 2, tmpl.h + 2}) {
    for (const int dx : {-side, side}) {
      if (map.Sample(f.x + dx, f.y + dy) > 0.3) {
        return false;
      }
    }
  }
  return true;
}

// One pass over the picture with a template: the peaks judged best first,
// each found marker's ink taken as explained for the markers around it.
std::vector<Found> Match(const TBitmap& picture, std::uint32_t background, const InkMap& map,
                         const Template& tmpl, const Chroma& hue, double minSeparation) {
  std::vector<Found> found;
  std::vector<Peak> peaks = markers::PeaksOf(map, tmpl, 0.3);
  std::vector<std::uint8_t> explained(map.share.size(), 0);
  const Template soft = markers::Softened(tmpl, 0.5);
  const double apart2 = std::pow(minSeparation * std::max(tmpl.apart, kDotWidth), 2);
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
      // Half a pixel away at most, the refined place covers little more:
      // what covers far too little here is not refined (on a washed-out
      // scan most peaks are letters and lines).
      if (markers::FitAt(map, tmpl, x, y, explained).cover < kHopeless) {
        continue;
      }
      markers::RefineAt(map, tmpl, x, y, explained);
      if (nearSure(x, y)) {
        continue;
      }
      Fit fit = markers::FitAt(map, tmpl, x, y, explained);
      Verdict verdict = Judge(fit, tmpl);
      if (verdict == Verdict::Unsure && fit.lines == 0 && fit.hidden <= 0.2) {
        // Drawn at another fraction of a pixel than the template, a thin
        // stroke's pixel is two half pixels: the template blurred by half
        // a pixel is its look. Clear of lines only, as a line's end next to
        // a marker's arm then looks like it too.
        double sx = x;
        double sy = y;
        markers::RefineAt(map, soft, sx, sy, explained);
        const Fit softFit = markers::FitAt(map, soft, sx, sy, explained);
        if (softFit.lines == 0 && Judge(softFit, soft) == Verdict::Sure) {
          verdict = Verdict::Sure;
          fit = softFit;
          x = sx;
          y = sy;
        }
      }
      if (verdict == Verdict::Sure &&
          !markers::SameHue(hue, ChromaAt(picture, background, tmpl, x, y))) {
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
  SeparateOverlaps(picture, background, map, tmpl, hue, apart2, explained, found);
  markers::RecheckHue(picture, background, tmpl, found);
  // Where every marker has an error bar, one found on another's bar (its
  // cap, or where the bar passes) is no more than unsure, unless it is
  // whole there on a bar narrower than itself.
  if (tmpl.barred) {
    for (Found& f : found) {
      const bool onBar = std::any_of(found.begin(), found.end(), [&](const Found& g) {
        return &g != &f && g.verdict == Verdict::Sure && g.score > f.score &&
               std::abs(g.x - f.x) <= 1 && std::abs(g.y - f.y) <= 5 * tmpl.width;
      });
      if (onBar && f.verdict == Verdict::Sure && !WholeOnThinBar(map, tmpl, f, explained)) {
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

// Two overlapping markers each pull the other's middle their way: each sure
// one near another is refined again with the others' ink taken as theirs.
void Deblend(const InkMap& map, const Template& tmpl, std::vector<Found>& found) {
  const double near2 = std::pow(1.5 * tmpl.width, 2);
  std::vector<std::uint8_t> others;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i].verdict != Verdict::Sure) {
      continue;
    }
    const std::vector<std::size_t> around = markers::SureAround(found, i, near2);
    if (around.empty()) {
      continue;
    }
    if (others.empty()) {
      others.assign(map.share.size(), 0);
    }
    for (const std::size_t k : around) {
      markers::Explain(tmpl, int(std::lround(found[k].x)), int(std::lround(found[k].y)), map,
                       others);
    }
    markers::RefineAt(map, tmpl, found[i].x, found[i].y, others);
    for (const std::size_t k : around) {
      for (const Template::Offset& o : tmpl.inked) {
        const int px = int(std::lround(found[k].x)) + o.dx;
        const int py = int(std::lround(found[k].y)) + o.dy;
        if (px >= 0 && py >= 0 && px < map.width && py < map.height) {
          others[std::size_t(py) * map.width + px] = 0;
        }
      }
    }
  }
}

// Diamonds are kept apart by their width across their sides: one that
// three or more overlap (nearer than its width) is hemmed in, its place
// told only by what the others leave, which a scan's blur spreads (a
// cluster of four blurred into one blot): it is only unsure.
void CrowdedDiamonds(const Template& tmpl, std::vector<Found>& found) {
  if (tmpl.apart >= tmpl.width || !tmpl.blurred) {
    return;
  }
  const double wide2 = std::pow(tmpl.width, 2);
  std::vector<std::size_t> crowded;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i].verdict == Verdict::Sure && markers::SureAround(found, i, wide2).size() >= 3) {
      crowded.push_back(i);
    }
  }
  for (const std::size_t i : crowded) {
    found[i].verdict = Verdict::Unsure;
  }
}

// The clearest markers of a pass, for the template learnt from them. With
// eight sure ones or more, the 31 of them most like the clicked one's
// template, and on a scan no more than half of them: a larger blot that
// covers it as well (another set's marker of its colour; blurred, one of
// another shape nearly alike, as many) is not learnt, and a template cut
// with a line through it (which the others lack) loses the line in what is
// learnt. (Drawn sharp, a small marker has a few looks at the fractions of a
// pixel, which the template learns in proportion.) With fewer, the best of
// all found by their score, or with fewer than five found, the sure ones.
std::vector<std::array<double, 2>> Clearest(const InkMap& map, const Template& tmpl,
                                            const std::vector<Found>& found, bool blurred) {
  constexpr std::size_t kMost = 31;
  constexpr std::size_t kSureEnough = 8;
  std::vector<std::pair<double, const Found*>> ranked;
  for (const Found& f : found) {
    if (f.verdict == Verdict::Sure) {
      ranked.push_back({markers::Unlike(map, tmpl, f.x, f.y), &f});
    }
  }
  if (ranked.size() >= kSureEnough) {
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    ranked.resize(
        std::min(kMost, blurred ? std::max<std::size_t>(5, ranked.size() / 2) : ranked.size()));
  } else {
    ranked.clear();
    for (const Found& f : found) {
      if (found.size() >= 5 || f.verdict == Verdict::Sure) {
        ranked.push_back({-f.score, &f});
      }
    }
    if (ranked.size() < 3) {
      return {};
    }
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    ranked.resize(std::min(kMost, ranked.size()));
  }
  std::vector<std::array<double, 2>> at;
  for (const auto& [rank, f] : ranked) {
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
  const bool blurred = map.blurred;
  Template tmpl = markers::CutTemplate(map, seed.x, seed.y, seed.radius);
  const Chroma hue =
      ChromaAt(picture, seed.background, tmpl, std::round(seed.x), std::round(seed.y));
  std::vector<Found> found = Match(picture, seed.background, map, tmpl, hue, options.minSeparation);
  const std::vector<std::array<double, 2>> clearest = Clearest(map, tmpl, found, blurred);
  if (clearest.size() >= 3) {
    // Learnt from many, the template loses what lay over the clicked marker.
    tmpl = markers::LearnTemplate(map, tmpl, clearest);
    found = Match(picture, seed.background, map, tmpl, hue, options.minSeparation);
  }
  Deblend(map, tmpl, found);
  CrowdedDiamonds(tmpl, found);
  if (blurred) {
    markers::RecheckShape(map, tmpl, found);
  }
  markers::RecheckAlongBars(map, tmpl, found, options.minSeparation);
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
        markers::BesideText(picture, seed.background, seed.color, centre, tmpl.width, sure)) {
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
