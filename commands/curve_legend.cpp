// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/curve_legend.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "commands/chart_papers.h"
#include "model/conventions.h"
#include "platform/core/bitmap.h"

namespace vantrel {

namespace {

// A sample line is this long, its ink covering at least this share of it
// (a dashed or dotted sample has gaps of up to kSampleGap pixels).
constexpr int kShortestSample = 12;
constexpr int kLongestSample = 100;
constexpr double kSampleCover = 0.35;
constexpr int kSampleGap = 7;
// A pixel is of the curve's colour this near it, or nearer than this share
// of the way from its paper.
constexpr int kSampleColor = 36;
constexpr double kSampleColorShare = 0.35;
// A stroke this near the curve's own line is the curve.
constexpr double kOnCurveRows = 4;
// Rows of one thick stroke.
constexpr int kStrokeRows = 6;
// Samples one under the other start and end this near.
constexpr int kAlignLeft = 3;
constexpr int kAlignRight = 9;
// The text of an entry starts this near its sample and ends at a gap this
// wide.
constexpr int kTextReach = 16;
constexpr int kTextGap = 12;
constexpr int kMargin = 4;
constexpr std::size_t kKnownColors = 1 << 16;
// Text's ink is this near grey (its channels this near each other).
constexpr int kTextChroma = 30;

struct Stroke {
  std::size_t curve = 0;
  PixelBox box;
};

int Root(std::vector<int>& parent, int i) {
  while (parent[std::size_t(i)] != i) {
    parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
    i = parent[std::size_t(i)];
  }
  return i;
}

// The height of the line at pixel x between its heights at the guides on
// either side (at most two columns apart); none elsewhere.
std::optional<double> LineAt(const std::map<int, int>& heights, int x) {
  const int col = x / kColumnStep + 1;
  const auto left = heights.upper_bound(col);
  if (left == heights.begin()) {
    return std::nullopt;
  }
  const auto before = std::prev(left);
  if (ColumnX(before->first) == x) {
    return before->second;
  }
  if (left == heights.end() || left->first - before->first > 2) {
    return std::nullopt;
  }
  const double share =
      double(x - ColumnX(before->first)) / double(ColumnX(left->first) - ColumnX(before->first));
  return before->second + share * (left->second - before->second);
}

// Which curve's ink each pixel is: the nearest of the curves' colours it is
// near, or that it is the stronger colour of (a curve seen only in a blend
// of its thin line with the paper); -1 for none.
std::vector<int> CurveInks(const TBitmap& picture, const std::vector<LegendCurve>& curves,
                           const std::vector<std::uint32_t>& papers) {
  std::vector<int> reachSquared;
  for (const LegendCurve& curve : curves) {
    const double fromPaper = std::sqrt(double(InkStrength(curve.color, papers)));
    const double reach = std::max<double>(kSampleColor, kSampleColorShare * fromPaper);
    reachSquared.push_back(int(reach * reach));
  }
  const std::size_t total = std::size_t(picture.Width()) * std::size_t(picture.Height());
  std::vector<int> inks(total, -1);
  // Decisions by colour, direct-mapped; the key is the colour plus one, so
  // that 0 is free.
  std::vector<std::uint32_t> keys(kKnownColors, 0);
  std::vector<int> decided(kKnownColors, -1);
  const std::uint32_t* pixels = picture.Pixels();
  for (std::size_t i = 0; i < total; ++i) {
    const std::uint32_t color = pixels[i] & 0xFFFFFF;
    const std::size_t slot = (color * 2654435761u >> 16) % kKnownColors;
    if (keys[slot] == color + 1) {
      inks[i] = decided[slot];
      continue;
    }
    int best = -1;
    int bestDistance = 0;
    if (IsInk(color, papers)) {
      for (std::size_t c = 0; c < curves.size(); ++c) {
        const int d = DistanceSquared(color, curves[c].color);
        if ((d <= reachSquared[c] || BlendOf(curves[c].color, color, papers)) &&
            (best < 0 || d < bestDistance)) {
          best = int(c);
          bestDistance = d;
        }
      }
    }
    keys[slot] = color + 1;
    decided[slot] = best;
    inks[i] = best;
  }
  return inks;
}

// The level strokes of the curve's ink that its own line does not run along,
// one a stroke however thick.
std::vector<Stroke> Strokes(const TBitmap& picture, std::size_t index, const LegendCurve& curve,
                            const std::vector<int>& inks) {
  const int w = picture.Width();
  const int h = picture.Height();
  auto matches = [&](int x, int y) {
    return inks[std::size_t(y) * std::size_t(w) + std::size_t(x)] == int(index);
  };
  std::vector<Stroke> strokes;
  for (int y = 0; y < h; ++y) {
    int x = 0;
    while (x < w) {
      if (!matches(x, y)) {
        ++x;
        continue;
      }
      const int first = x;
      int last = x;
      int inked = 1;
      for (++x; x < w && x - last <= kSampleGap + 1; ++x) {
        if (matches(x, y)) {
          last = x;
          ++inked;
        }
      }
      x = last + 1;
      const int length = last - first + 1;
      if (length < kShortestSample || length > kLongestSample || inked < kSampleCover * length) {
        continue;
      }
      bool onCurve = false;
      for (int px = first; px <= last && !onCurve && curve.heights != nullptr; ++px) {
        const std::optional<double> height = LineAt(*curve.heights, px);
        onCurve = height && std::abs((h - *height) - y) <= kOnCurveRows;
      }
      if (onCurve) {
        continue;
      }
      // A row of a stroke found already: the stroke grows.
      bool grown = false;
      for (auto stroke = strokes.rbegin(); stroke != strokes.rend() && !grown; ++stroke) {
        if (stroke->box.bottom < y - 1) {
          continue;
        }
        const int overlap =
            std::min(stroke->box.right, last) - std::max(stroke->box.left, first) + 1;
        if (stroke->box.top >= y - kStrokeRows && overlap * 2 >= length) {
          stroke->box.Add({first, y, last, y});
          grown = true;
        }
      }
      if (!grown) {
        strokes.push_back({index, {first, y, last, y}});
      }
    }
  }
  return strokes;
}

// The print a legend's text is in: grey ink (text is black or grey; a
// coloured curve passing behind a translucent legend, or its blend with the
// paper, is not).
struct TextInk {
  const TBitmap& picture;
  const std::vector<std::uint32_t>& papers;
  bool At(int x, int y) const {
    const std::uint32_t color = picture.Pixel(x, y);
    const int r = Channel(color, 16);
    const int g = Channel(color, 8);
    const int b = Channel(color, 0);
    return std::max({r, g, b}) - std::min({r, g, b}) < kTextChroma && IsInk(color, papers);
  }
  // Whether any pixel of column x from top to bottom is.
  bool Column(int x, int top, int bottom) const {
    for (int y = std::max(0, top); y <= std::min(picture.Height() - 1, bottom); ++y) {
      if (At(x, y)) {
        return true;
      }
    }
    return false;
  }
};

// The text beside a sample: on the side with more columns of ink in the
// entry's rows just beyond it (the text, not a frame's edge), from the first
// ink within kTextReach of the sample up to a gap of kTextGap columns with no
// ink in those rows.
PixelBox TextBeside(const TextInk& ink, const PixelBox& sample, int halfRow) {
  const int w = ink.picture.Width();
  const int top = sample.top - halfRow;
  const int bottom = sample.bottom + halfRow;
  int bestInked = 0;
  PixelBox best;
  for (const int dir : {1, -1}) {
    const int from = dir > 0 ? sample.right + 1 : sample.left - 1;
    int start = -1;
    for (int d = 0; d <= kTextReach; ++d) {
      const int x = from + dir * d;
      if (x >= 0 && x < w && ink.Column(x, top, bottom)) {
        start = x;
        break;
      }
    }
    if (start < 0) {
      continue;
    }
    int end = start;
    int inked = 0;
    for (int x = start, blank = 0; x >= 0 && x < w && blank <= kTextGap; x += dir) {
      if (ink.Column(x, top, bottom)) {
        end = x;
        blank = 0;
        ++inked;
      } else {
        ++blank;
      }
    }
    if (inked > bestInked) {
      bestInked = inked;
      best = {std::min(start, end), top, std::max(start, end), bottom};
    }
  }
  return best;
}

}  // namespace

FoundLegend FindLegend(const TBitmap& picture, const std::vector<LegendCurve>& curves,
                       const std::vector<std::uint32_t>& papers) {
  std::vector<Stroke> strokes;
  const std::vector<int> inks = CurveInks(picture, curves, papers);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    std::vector<Stroke> own = Strokes(picture, i, curves[i], inks);
    strokes.insert(strokes.end(), own.begin(), own.end());
  }
  // Samples of different curves lined up one under the other.
  std::vector<int> parent(strokes.size());
  std::iota(parent.begin(), parent.end(), 0);
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    for (std::size_t j = i + 1; j < strokes.size(); ++j) {
      const PixelBox& a = strokes[i].box;
      const PixelBox& b = strokes[j].box;
      if (strokes[i].curve != strokes[j].curve && std::abs(a.left - b.left) <= kAlignLeft &&
          std::abs(a.right - b.right) <= kAlignRight) {
        parent[std::size_t(Root(parent, int(j)))] = Root(parent, int(i));
      }
    }
  }
  std::map<int, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    groups[Root(parent, int(i))].push_back(i);
  }
  std::vector<std::size_t> best;
  std::size_t bestCurves = 0;
  for (const auto& [root, members] : groups) {
    // One sample a curve: the first of its strokes in the group.
    std::vector<std::size_t> samples;
    std::vector<bool> taken(curves.size(), false);
    for (const std::size_t member : members) {
      if (!taken[strokes[member].curve]) {
        taken[strokes[member].curve] = true;
        samples.push_back(member);
      }
    }
    if (samples.size() > bestCurves) {
      bestCurves = samples.size();
      best = samples;
    }
  }
  FoundLegend legend;
  if (bestCurves < 2) {
    return legend;
  }
  std::sort(best.begin(), best.end(),
            [&](std::size_t a, std::size_t b) { return strokes[a].box.top < strokes[b].box.top; });
  // Half the spacing of the entries, the rows an entry's text may take.
  int spacing = 0;
  for (std::size_t k = 1; k < best.size(); ++k) {
    const int gap = strokes[best[k]].box.top - strokes[best[k - 1]].box.top;
    spacing = spacing == 0 ? gap : std::min(spacing, gap);
  }
  const int halfRow = std::max(3, spacing / 2 - 1);
  const TextInk textInk{picture, papers};
  for (const std::size_t member : best) {
    FoundLegend::Entry entry;
    entry.curve = strokes[member].curve;
    entry.entry.sample = strokes[member].box;
    entry.entry.text = TextBeside(textInk, entry.entry.sample, halfRow);
    legend.box.Add(entry.entry.sample);
    legend.box.Add(entry.entry.text);
    legend.entries.push_back(entry);
  }
  legend.box.left = std::max(0, legend.box.left - kMargin);
  legend.box.top = std::max(0, legend.box.top - kMargin - halfRow);
  legend.box.right = std::min(picture.Width() - 1, legend.box.right + kMargin);
  legend.box.bottom = std::min(picture.Height() - 1, legend.box.bottom + kMargin + halfRow);
  return legend;
}

}  // namespace vantrel
