// SPDX-License-Identifier: GPL-3.0-or-later
// The markers found, checked as a set (marker_recheck.h).
#include "commands/marker_recheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/core/bitmap.h"

namespace vantrel::markers {

namespace {

// Less hue than this is grey.
constexpr double kColoured = 12;

}  // namespace

// The indexes come back in ascending order, and a marker at exactly the reach is left out. It
// reads the verdicts as they stand when called, so a caller that demotes markers while it loops
// would change later answers.
std::vector<std::size_t> SureAround(const std::vector<Found>& found, std::size_t i, double reach2) {
  std::vector<std::size_t> around;
  for (std::size_t k = 0; k < found.size(); ++k) {
    const double d2 = std::pow(found[k].x - found[i].x, 2) + std::pow(found[k].y - found[i].y, 2);
    if (k != i && found[k].verdict == Verdict::Sure && d2 < reach2) {
      around.push_back(k);
    }
  }
  return around;
}

// Sums each channel's difference from the background, then takes the mean of the three off, so the
// components add up to 0. A (200, 40, 40) marker on white differs by (-55, -215, -215), mean
// -161.7, which leaves about (106.7, -53.3, -53.3), a length near 131.
Chroma ChromaAt(const TBitmap& picture, std::uint32_t background, const Template& tmpl, double x,
                double y, bool spread) {
  std::array<double, 3> sum{};
  int count = 0;
  auto add = [&](const Template::Offset& o) {
    const int px = int(std::lround(x + o.dx));
    const int py = int(std::lround(y + o.dy));
    // Offsets past the picture's edge are neither summed nor counted, so the core's mean is over
    // the pixels that exist.
    if (px < 0 || py < 0 || px >= picture.Width() || py >= picture.Height()) {
      return;
    }
    const std::uint32_t color = picture.Pixel(px, py);
    for (int k = 0; k < 3; ++k) {
      const int shift = 16 - 8 * k;
      sum[std::size_t(k)] += double((color >> shift) & 0xFF) - double((background >> shift) & 0xFF);
    }
    ++count;
  };
  for (const Template::Offset& o : tmpl.inked) {
    if (o.t >= 0.6f || spread) {
      add(o);
    }
  }
  if (spread) {
    for (const auto* list : {&tmpl.around, &tmpl.hole}) {
      std::for_each(list->begin(), list->end(), add);
    }
  }
  Chroma chroma;
  // Spread, the divisor is the template's ink and not the pixel count: the paper pixels of
  // `around` and `hole` would otherwise water the hue down. The core's divisor may be 0 here,
  // which the return below catches before it is used.
  const double by = spread ? std::max(1.0, tmpl.ink) : count;
  if (count == 0) {
    return chroma;
  }
  const double grey = (sum[0] + sum[1] + sum[2]) / 3.0;
  for (int k = 0; k < 3; ++k) {
    chroma.c[std::size_t(k)] = (sum[std::size_t(k)] - grey) / by;
  }
  return chroma;
}

// Not symmetric: the clicked marker sets the scale. A clicked grey one accepts everything, since
// it has no direction to compare. Otherwise the found hue needs half the clicked length and a
// cosine of at least 0.7, some 45 degrees: for lengths 100 and 80 the dot product must reach 5600.
bool SameHue(const Chroma& clicked, const Chroma& found) {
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

// Measures every marker twice, core (kind 0) and spread (kind 1), but takes the set's hue from the
// sure ones only. All hues are gathered before a verdict changes, so the result does not depend on
// the order of `found`.
void RecheckHue(const TBitmap& picture, std::uint32_t background, const Template& tmpl,
                std::vector<Found>& found) {
  constexpr std::size_t kEnough = 5;
  std::vector<std::array<Chroma, 2>> hues(found.size());
  std::array<std::array<std::vector<double>, 3>, 2> channels;
  for (std::size_t i = 0; i < found.size(); ++i) {
    for (int kind = 0; kind < 2; ++kind) {
      hues[i][std::size_t(kind)] =
          ChromaAt(picture, background, tmpl, found[i].x, found[i].y, kind == 1);
      if (found[i].verdict == Verdict::Sure) {
        for (std::size_t k = 0; k < 3; ++k) {
          channels[std::size_t(kind)][k].push_back(hues[i][std::size_t(kind)].c[k]);
        }
      }
    }
  }
  // Both kinds and all three channels receive one value per sure marker, so one list's size speaks
  // for all of them.
  if (channels[0][0].size() < kEnough) {
    return;
  }
  std::array<Chroma, 2> set;
  for (std::size_t kind = 0; kind < 2; ++kind) {
    for (std::size_t k = 0; k < 3; ++k) {
      std::vector<double>& v = channels[kind][k];
      // The median channel by channel, so that a few markers of another hue do not pull the set's.
      // Of an even number it is the upper middle one. The lists are reordered here, while `hues`
      // keeps each marker's own values.
      std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
      set[kind].c[k] = v[v.size() / 2];
    }
  }
  constexpr std::array<double, 2> kLeast = {0.5, 0.3};
  // tan of 25 degrees
  constexpr double kTurned = 0.466;
  for (std::size_t i = 0; i < found.size(); ++i) {
    int turned = 0;
    bool less = false;
    for (std::size_t kind = 0; kind < 2; ++kind) {
      const double length = set[kind].Length();
      if (length < kColoured) {
        continue;
      }
      const Chroma& hue = hues[i][kind];
      // The marker's hue along the set's, where 1 is as much as the set has. With the set at (60,
      // -30, -30) and a marker at (20, -10, -10) it is 1800 / 5400 = 0.33: too little at the core
      // (0.5), enough when spread (0.3).
      const double along =
          (hue.c[0] * set[kind].c[0] + hue.c[1] * set[kind].c[1] + hue.c[2] * set[kind].c[2]) /
          (length * length);
      double across2 = 0;
      for (std::size_t k = 0; k < 3; ++k) {
        across2 += std::pow(hue.c[k] / length - along * set[kind].c[k] / length, 2);
      }
      less = less || along < kLeast[kind];
      turned += std::sqrt(across2) > kTurned * along ? 1 : 0;
    }
    // A kind in which the set is grey was skipped above, so `turned` reaches 2 only where the set
    // is coloured both at its core and spread. Too little hue in either kind is enough by itself.
    if (found[i].verdict == Verdict::Sure && (less || turned == 2)) {
      found[i].verdict = Verdict::Unsure;
    }
  }
}

namespace {

// How much more unlike the template a second place along an error bar may
// be and still fit nearly as well.
constexpr double kNearlyAsWell = 1.5;

// The set's template as the picture may draw it: a pixel wider or narrower
// (a small marker at another fraction of a pixel), blurred by half a pixel
// or by one (by the sampling between pixels, by a scan), and each of both;
// with a row or column of pixels more or less on one side (a marker drawn
// without smoothing, at another fraction of a pixel).
std::vector<Template> LooksOf(const Template& tmpl) {
  // Gives 17 looks: three sizes, each plain and softened twice, and a wider and a narrower one for
  // each of four sides. Cells below 0 are copied unchanged and count as 0 when a neighbour reads
  // them.
  const int side = 2 * tmpl.h + 1;
  auto value = [&](const std::vector<float>& t, int i, int j) {
    i = std::clamp(i, 0, side - 1);
    j = std::clamp(j, 0, side - 1);
    return std::max(0.0f, t[std::size_t(j) * side + i]);
  };
  // A copy starts with the ink of `tmpl`, and Unlike measures by a template's ink, so it is summed
  // again once the shares have changed.
  auto finish = [](Template& look) {
    look.ink = 0;
    for (const float v : look.t) {
      look.ink += std::max(0.0f, v);
    }
  };
  std::vector<Template> looks;
  const double w = std::max(2.0, tmpl.width);
  // A width of 8 gives scales of 0.875, 1 and 1.125. The floor of 2 keeps the smallest scale at
  // 0.5 or more, so the division below is sound.
  for (const double scale : {(w - 1) / w, 1.0, (w + 1) / w}) {
    Template scaled = tmpl;
    for (int j = 0; j < side; ++j) {
      for (int i = 0; i < side; ++i) {
        if (tmpl.t[std::size_t(j) * side + i] < 0) {
          continue;
        }
        // Goes from the scaled cell back to its source, so no cell is left unfilled. With h = 6,
        // the centre in the middle and scale 1.125, column 12 reads from 11.33: two thirds of
        // column 11 and one third of column 12.
        const double u = tmpl.h + tmpl.centreX + (i - tmpl.h - tmpl.centreX) / scale;
        const double v = tmpl.h + tmpl.centreY + (j - tmpl.h - tmpl.centreY) / scale;
        const int iu = int(std::floor(u));
        const int iv = int(std::floor(v));
        const double fu = u - iu;
        const double fv = v - iv;
        const double top = value(tmpl.t, iu, iv) * (1 - fu) + value(tmpl.t, iu + 1, iv) * fu;
        const double bottom =
            value(tmpl.t, iu, iv + 1) * (1 - fu) + value(tmpl.t, iu + 1, iv + 1) * fu;
        scaled.t[std::size_t(j) * side + i] = float(top * (1 - fv) + bottom * fv);
      }
    }
    finish(scaled);
    looks.push_back(scaled);
    for (const double strength : {0.5, 1.0}) {
      looks.push_back(Softened(scaled, strength));
    }
  }
  for (const auto& [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    Template more = tmpl;
    Template less = tmpl;
    for (int j = 0; j < side; ++j) {
      for (int i = 0; i < side; ++i) {
        const std::size_t at = std::size_t(j) * side + i;
        if (tmpl.t[at] < 0) {
          continue;
        }
        // With the neighbour to the right, the larger of the two adds a column on the marker's
        // left, and the smaller takes one off its right.
        const float beside = value(tmpl.t, i + di, j + dj);
        more.t[at] = std::max(value(tmpl.t, i, j), beside);
        less.t[at] = std::min(value(tmpl.t, i, j), beside);
      }
    }
    finish(more);
    finish(less);
    looks.push_back(more);
    looks.push_back(less);
  }
  return looks;
}

double UnlikeAny(const InkMap& map, const std::vector<Template>& looks, double x, double y) {
  double best = 1e9;
  for (const Template& look : looks) {
    best = std::min(best, Unlike(map, look, x, y));
  }
  return best;
}

}  // namespace

// Splits the sure markers into two groups by which template explains them better, learning the
// second template on the way, and returns with all verdicts untouched unless that second shape is
// well supported. Only then are the markers it explains nearly as well, or better, marked for
// demotion.
void RecheckShape(const InkMap& map, const Template& tmpl, std::vector<Found>& found) {
  constexpr std::size_t kEnough = 5;
  constexpr double kMuchBetter = 0.25;
  constexpr double kNearly = 1.5;
  std::vector<double> unlike(found.size(), 0);
  std::vector<double> sure;
  const std::vector<Template> looks = LooksOf(tmpl);
  for (std::size_t i = 0; i < found.size(); ++i) {
    unlike[i] = UnlikeAny(map, looks, found[i].x, found[i].y);
    if (found[i].verdict == Verdict::Sure) {
      sure.push_back(unlike[i]);
    }
  }
  if (sure.size() < 2 * kEnough) {
    return;
  }
  std::nth_element(sure.begin(), sure.begin() + std::ptrdiff_t(sure.size() / 2), sure.end());
  const double middle = sure[sure.size() / 2];
  std::vector<std::uint8_t> other(found.size(), 0);
  for (std::size_t i = 0; i < found.size(); ++i) {
    // Only a first guess at the other shape's markers, and strictly over the median: of 11 sure
    // markers at most five qualify, and ties leave fewer.
    other[i] = found[i].verdict == Verdict::Sure && unlike[i] > middle ? 1 : 0;
  }
  std::vector<double> otherUnlike(found.size(), 0);
  std::vector<double> ratios;
  std::vector<double> apart;
  Template second;
  std::vector<std::array<double, 2>> otherAt(found.size());
  // Each round learns from the current group, then sorts all sure markers afresh, so one can join
  // or leave. After the last round `second`, `otherUnlike`, `otherAt` and `ratios` belong
  // together, and the code below relies on that.
  for (int round = 0; round < 3; ++round) {
    std::vector<std::array<double, 2>> at;
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (other[i]) {
        at.push_back({found[i].x, found[i].y});
      }
    }
    if (at.size() < kEnough) {
      return;
    }
    second = LearnTemplate(map, tmpl, at);
    ratios.clear();
    apart.clear();
    for (std::size_t i = 0; i < found.size(); ++i) {
      // Each template where it fits best: between two overlapping markers,
      // or beside a line, the set's template may be pulled off the other's.
      double ox = found[i].x;
      double oy = found[i].y;
      RefineAt(map, second, ox, oy, {});
      otherUnlike[i] = Unlike(map, second, ox, oy);
      otherAt[i] = {ox, oy};
      other[i] = found[i].verdict == Verdict::Sure && otherUnlike[i] < unlike[i] ? 1 : 0;
      if (other[i]) {
        ratios.push_back(otherUnlike[i] / std::max(1e-9, unlike[i]));
        apart.push_back(unlike[i]);
      }
    }
  }
  if (ratios.size() < kEnough) {
    return;
  }
  std::nth_element(ratios.begin(), ratios.begin() + std::ptrdiff_t(ratios.size() / 2),
                   ratios.end());
  if (std::count_if(ratios.begin(), ratios.end(), [](double r) { return r <= kMuchBetter; }) <
      std::ptrdiff_t(kEnough)) {
    return;
  }
  // Nor is a marker sure that the other shape explains nearly as well (two
  // overlapping markers of either shape).
  // Each of two overlapping ones that its own shape explains better is
  // judged again with the other's ink taken away, as either shape draws it
  // (which it is, their overlap hides): it stays sure where its own shape
  // then explains it much better either way. Of three or more, which ink
  // is whose is too little told.
  const double near2 = std::pow(1.6 * tmpl.width, 2);
  InkMap alone;
  std::vector<std::pair<std::size_t, std::uint8_t>> saved;
  std::vector<std::uint8_t> demote(found.size(), 0);
  for (std::size_t i = 0; i < found.size(); ++i) {
    // At an `unlike` of 0.10, a marker the second shape explains at 0.15 or worse stays sure. At
    // 0.12 it is demoted unless taking its neighbour's ink away clears it; at 0.08 it is demoted
    // outright.
    if (found[i].verdict != Verdict::Sure || otherUnlike[i] >= kNearly * unlike[i]) {
      continue;
    }
    demote[i] = 1;
    if (otherUnlike[i] < unlike[i]) {
      continue;
    }
    const std::vector<std::size_t> around = SureAround(found, i, near2);
    if (around.size() != 1) {
      continue;
    }
    if (alone.share.empty()) {
      alone = map;
    }
    bool own = true;
    for (const bool theirs : {true, false}) {
      saved.clear();
      const Template& look = theirs ? tmpl : second;
      for (const std::size_t k : around) {
        const int kx = int(std::lround(theirs ? found[k].x : otherAt[k][0]));
        const int ky = int(std::lround(theirs ? found[k].y : otherAt[k][1]));
        for (const Template::Offset& o : look.inked) {
          const int px = kx + o.dx;
          const int py = ky + o.dy;
          if (px >= 0 && py >= 0 && px < map.width && py < map.height) {
            const std::size_t at = std::size_t(py) * map.width + std::size_t(px);
            saved.push_back({at, alone.share[at]});
            // Worked out in long and held at 0, as a byte would wrap round where the template has
            // more ink than the map: a share of 200 less 0.5 of ink (128) leaves 72.
            alone.share[at] =
                std::uint8_t(std::max(0L, long(alone.share[at]) - std::lround(o.t * 255)));
          }
        }
      }
      double x = found[i].x;
      double y = found[i].y;
      RefineAt(alone, tmpl, x, y, {});
      double ox = otherAt[i][0];
      double oy = otherAt[i][1];
      RefineAt(alone, second, ox, oy, {});
      own = own && Unlike(alone, second, ox, oy) >= kNearly * UnlikeAny(alone, looks, x, y);
      // Puts the map back for the next trial, newest change first, so a pixel saved twice would
      // end at its oldest value.
      for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        alone.share[it->first] = it->second;
      }
    }
    demote[i] = own ? 0 : 1;
  }
  // Verdicts change only now: SureAround, called in the loop above, must still see neighbours that
  // are themselves to be demoted.
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (demote[i]) {
      found[i].verdict = Verdict::Unsure;
    }
  }
}

// Slides the template up and down through each sure marker in half-pixel steps and looks for a
// second dip in the unlikeness. The end samples have one neighbour and cannot be dips, so a reach
// under 2.5 pixels demotes nothing.
void RecheckAlongBars(const InkMap& map, const Template& tmpl, std::vector<Found>& found,
                      double separation) {
  if (!tmpl.barred) {
    return;
  }
  constexpr double kStep = 0.5;
  const double reach = separation * tmpl.width;
  for (Found& f : found) {
    if (f.verdict != Verdict::Sure) {
      continue;
    }
    const double here = Unlike(map, tmpl, f.x, f.y);
    std::vector<double> along;
    for (double dy = -reach; dy <= reach + 1e-9; dy += kStep) {
      along.push_back(Unlike(map, tmpl, f.x, f.y + dy));
    }
    for (std::size_t k = 1; k + 1 < along.size(); ++k) {
      const double dy = -reach + double(k) * kStep;
      // Dips nearer than 2 pixels belong to the marker itself. The added 0.02 keeps the limit
      // above 0 for a perfect fit: 0.04 here allows 0.08 there, and 0 allows 0.02.
      if (std::abs(dy) >= 2 && along[k] <= along[k - 1] && along[k] <= along[k + 1] &&
          along[k] <= kNearlyAsWell * here + 0.02) {
        f.verdict = Verdict::Unsure;
        break;
      }
    }
  }
}

}  // namespace vantrel::markers
