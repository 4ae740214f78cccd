// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/curve_finder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

#include "commands/chart_papers.h"
#include "commands/plot_frame.h"
#include "commands/table_edits.h"
#include "model/conventions.h"
#include "platform/core/bitmap.h"
#include "platform/core/grid_cells.h"
#include "platform/core/numbers.h"
#include "platform/core/progress.h"

namespace vantrel {

namespace {

// Columns of the picture where the finder looks for ink to trace from, spread
// evenly over it: every curve crossing the plot crosses several of them.
constexpr int kSeedColumns = 32;
// At most this many points a column: a chart has a few curves, and what is
// beyond that is text and marks.
constexpr int kSeedsPerColumn = 24;
// Each seed column is a band this wide, and a pixel this far from the papers
// is ink to trace from (fainter than kInkDistance: a thin dotted line's dots).
constexpr int kSeedBand = 3;
constexpr int kSeedInkDistance = 28;
// A panel covers this share of the picture and of its rows and columns, its
// pixels this near its paper. Seeds lie this far inside the plot area.
constexpr double kPanelShare = 0.15;
constexpr double kPanelRowShare = 0.3;
constexpr int kPanelDistance = 24;
constexpr int kInside = 3;
// A curve's colour is read this many rows either side of its heights.
constexpr int kColorRows = 1;
// A run down a column longer than this share of the picture is a line along
// it (a frame's side, a grid line), not a point to trace from.
constexpr double kLongRunShare = 0.25;
// Two traces are of one curve when this share of the guides both filled
// agree to within kAgreeRows.
constexpr double kAgreeShare = 0.75;
constexpr int kAgreeRows = 2;
constexpr int kLeastCommon = 3;
// Two lines of one curve share at least this share of the shorter's heights.
constexpr double kSharedShare = 0.5;
// A curve's line lies on its own ink but for this share of its heights.
constexpr double kMostOffColor = 0.5;
// Traces of one curve have about the same colour (a scan's noise, an edge),
// or one is the other's blend with a paper (BlendOf).
constexpr int kSameColorDistance = 90;
// Pieces of one ink lie side by side: their colours this near (or a blend),
// none over another by kOverRows where both have heights, or by
// kOverBetweenRows between heights at most kBetweenColumns apart, and no
// further apart than kJoinGapShare of the picture.
constexpr int kOneInkDistance = 40;
constexpr double kOverRows = 6;
constexpr int kBetweenColumns = 2;
constexpr double kOverBetweenRows = 12;
// Pieces of about one colour meet across a gap: overlapping by kJoinOverlap
// columns at most, a gap of at most kJoinGapShare of the picture, the lines
// through kEndColumns heights at their ends meeting to within kJoinRows and
// kJoinRowsPerColumn for each column of the gap.
constexpr int kJoinColorDistance = 60;
constexpr int kJoinOverlap = 2;
constexpr double kJoinGapShare = 0.2;
constexpr double kJoinRows = 4;
constexpr double kJoinRowsPerColumn = 2;
constexpr int kEndColumns = 4;
// Pieces that meet at a turn rise and fall at least this steeply (rows a
// column) either side of it.
constexpr double kTurnSlope = 3;
// A short level stroke: a legend's sample line, an error bar's cap.
constexpr int kShortColumns = 8;
constexpr int kLevelRows = 2;
// A curve has at least this many heights and crosses this share of the
// picture's width.
constexpr int kLeastHeights = 5;
constexpr double kLeastSpanShare = 0.15;
// A straight line this level (slope in rows a pixel, up to 2 degrees) and
// this straight is a rule of the chart: a grid line, the frame, an axis.
constexpr double kLevelSlope = 0.035;
constexpr double kStraightRows = 1.5;
// A rule's heights lie on it but for this share.
constexpr double kRuleShare = 0.8;
// Level pieces' steps of a row cancel out but for this share of them.
constexpr double kLevelDrift = 0.5;

// The plot area: inside the outermost long straight lines across the picture
// (its frame, or its axes), or, where the plot has a fill of its own (a
// panel), the box that fill covers. A scan's lines lean a little. The
// picture's edges where neither shows.
struct PlotArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

PlotArea FindPlotArea(const TBitmap& picture, const std::vector<std::uint32_t>& papers) {
  const int w = picture.Width();
  const int h = picture.Height();
  PlotArea area{0, 0, w - 1, h - 1};
  // The paper of the picture's edge; a panel is another paper that covers
  // much of the picture.
  std::map<std::size_t, int> edge;
  auto nearest = [&](std::uint32_t color) {
    std::size_t best = 0;
    int bestDistance = 3 * 255 * 255 + 1;
    for (std::size_t i = 0; i < papers.size(); ++i) {
      const int d = DistanceSquared(color & 0xFFFFFF, papers[i]);
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    return bestDistance <= kPanelDistance * kPanelDistance ? int(best) : -1;
  };
  for (int x = 0; x < w; x += 4) {
    ++edge[std::size_t(nearest(picture.Pixel(x, 0)) + 1)];
    ++edge[std::size_t(nearest(picture.Pixel(x, h - 1)) + 1)];
  }
  int outer = -1;
  int most = 0;
  for (const auto& [paper, count] : edge) {
    if (paper > 0 && count > most) {
      most = count;
      outer = int(paper) - 1;
    }
  }
  for (std::size_t panel = 0; panel < papers.size(); ++panel) {
    if (int(panel) == outer) {
      continue;
    }
    std::vector<int> rows(std::size_t(h), 0);
    std::vector<int> cols(std::size_t(w), 0);
    long covered = 0;
    for (int y = 0; y < h; y += 2) {
      for (int x = 0; x < w; x += 2) {
        if (nearest(picture.Pixel(x, y)) == int(panel)) {
          ++rows[std::size_t(y)];
          ++cols[std::size_t(x)];
          ++covered;
        }
      }
    }
    if (double(covered) < kPanelShare * double(w) * double(h) / 4) {
      continue;
    }
    auto bounds = [](const std::vector<int>& counts, int needed, int& first, int& last) {
      first = -1;
      for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] >= needed) {
          first = first < 0 ? int(i) : first;
          last = int(i);
        }
      }
    };
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    bounds(rows, int(kPanelRowShare * w / 2), top, bottom);
    bounds(cols, int(kPanelRowShare * h / 2), left, right);
    if (top >= 0 && left >= 0) {
      return {left, top, right, bottom};
    }
  }
  // Else inside the outermost long dark lines, as the marker finder takes
  // them; where a side has none, the picture's edge.
  const markers::PlotFrame frame =
      markers::FindPlotFrame(picture, papers.empty() ? 0xFFFFFF : papers.front());
  area.top = int(std::ceil(std::max(frame.top.At(0), frame.top.At(w - 1))));
  area.bottom = int(std::floor(std::min(frame.bottom.At(0), frame.bottom.At(w - 1))));
  area.left = int(std::ceil(std::max(frame.left.At(0), frame.left.At(h - 1))));
  area.right = int(std::floor(std::min(frame.right.At(0), frame.right.At(h - 1))));
  if (area.bottom - area.top < h / 4) {
    area.top = 0;
    area.bottom = h - 1;
  }
  if (area.right - area.left < w / 4) {
    area.left = 0;
    area.right = w - 1;
  }
  area.left = std::clamp(area.left, 0, w - 1);
  area.right = std::clamp(area.right, 0, w - 1);
  area.top = std::clamp(area.top, 0, h - 1);
  area.bottom = std::clamp(area.bottom, 0, h - 1);
  return area;
}

// The points to trace from: in each seed column, the strongest pixel of each
// run of ink down it.
std::vector<CurvePoint> SeedPoints(const TBitmap& picture, const std::vector<std::uint32_t>& papers,
                                   const PlotArea& area) {
  const int w = picture.Width();
  const int h = picture.Height();
  const int inkSquared = kSeedInkDistance * kSeedInkDistance;
  const int longRun = std::max(8, int(kLongRunShare * h));
  std::vector<CurvePoint> seeds;
  for (int k = 0; k < kSeedColumns; ++k) {
    const int x0 =
        area.left + kInside +
        int(std::lround((k + 0.5) / kSeedColumns * (area.right - area.left - 2 * kInside)));
    // A band of a few columns: a dotted curve's dots miss most single ones.
    // Each row's strongest pixel in it stands for the row.
    auto strongest = [&](int y, int* at) {
      int best = -1;
      for (int x = x0; x < std::min(w, x0 + kSeedBand); ++x) {
        const int strength = InkStrength(picture.Pixel(x, y), papers);
        if (strength > best) {
          best = strength;
          *at = x;
        }
      }
      return best;
    };
    int y = area.top + kInside;
    int inColumn = 0;
    const int end = area.bottom - kInside;
    while (y <= end && inColumn < kSeedsPerColumn) {
      int x = x0;
      if (strongest(y, &x) < inkSquared) {
        ++y;
        continue;
      }
      // A run, bridging one pixel of paper (an anti-aliased line's thin middle).
      const int top = y;
      int bottom = y;
      CurvePoint best{x, y};
      int bestStrength = 0;
      while (y <= end) {
        const int strength = strongest(y, &x);
        if (strength >= inkSquared) {
          bottom = y;
          if (strength > bestStrength) {
            bestStrength = strength;
            best = {x, y};
          }
        } else if (y - bottom > 1) {
          break;
        }
        ++y;
      }
      if (bottom - top + 1 <= longRun) {
        seeds.push_back(best);
        ++inColumn;
      }
    }
  }
  return seeds;
}

struct SeedTrace {
  CurvePoint seed;
  std::uint32_t color = 0;
  std::map<int, int> heights;  // column to height
  int unsure = 0;
};

// The colour of the ink the heights lie on: at each, the strongest pixel of
// the rows around it, and of those each channel's median. Where the tracer
// went from its start, not what the start's pixels show (a crossing, another
// curve's edge).
std::uint32_t ColorAlong(const TBitmap& picture, const std::map<int, int>& heights,
                         const std::vector<std::uint32_t>& papers) {
  std::array<std::vector<int>, 3> channels;
  const int h = picture.Height();
  for (const auto& [col, height] : heights) {
    const int x = int(ColumnX(col));
    if (x >= picture.Width()) {
      continue;
    }
    std::uint32_t strongest = 0;
    int strength = -1;
    for (int y = std::max(0, h - height - kColorRows);
         y <= std::min(h - 1, h - height + kColorRows); ++y) {
      const std::uint32_t color = picture.Pixel(x, y) & 0xFFFFFF;
      const int s = InkStrength(color, papers);
      if (s > strength) {
        strength = s;
        strongest = color;
      }
    }
    for (int k = 0; k < 3; ++k) {
      channels[std::size_t(k)].push_back(Channel(strongest, 16 - 8 * k));
    }
  }
  std::uint32_t color = 0;
  for (auto& values : channels) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    color = color << 8 | std::uint32_t(values[values.size() / 2]);
  }
  return color;
}

// The share of the heights where the ink is not `color` (nor its blend with
// the paper): a line that runs from one curve onto another.
double OffColorShare(const TBitmap& picture, const std::map<int, int>& heights, std::uint32_t color,
                     const std::vector<std::uint32_t>& papers) {
  int off = 0;
  int counted = 0;
  for (const auto& [col, height] : heights) {
    const std::map<int, int> one{{col, height}};
    const std::uint32_t here = ColorAlong(picture, one, papers);
    ++counted;
    off += DistanceSquared(here, color) > kSameColorDistance * kSameColorDistance &&
                   !BlendOf(here, color, papers) && !BlendOf(color, here, papers)
               ? 1
               : 0;
  }
  return counted > 0 ? double(off) / counted : 0;
}

SeedTrace TraceFrom(const TBitmap& picture, CurvePoint seed, const TraceOptions& options,
                    const std::vector<std::uint32_t>& papers) {
  ReportStoppable(Work::kTrace, 0, 0);
  GridCells scratch(ColumnCountForWidth(picture.Width()), 2);
  const TraceReport report = TraceCurve(picture, scratch, 1, seed.x, seed.y, options);
  SeedTrace trace;
  trace.seed = seed;
  trace.unsure = report.unsure;
  for (const TracedColumn& column : report.columns) {
    if (column.outcome == TraceOutcome::Filled) {
      trace.heights.emplace(column.col, column.height);
    }
  }
  trace.color = trace.heights.empty() ? CurveColorAt(picture, seed.x, seed.y) & 0xFFFFFF
                                      : ColorAlong(picture, trace.heights, papers);
  return trace;
}

bool SameInk(std::uint32_t a, std::uint32_t b, int distance,
             const std::vector<std::uint32_t>& papers) {
  return DistanceSquared(a, b) <= distance * distance || BlendOf(a, b, papers) ||
         BlendOf(b, a, papers);
}

// Whether two traces of one ink agree where both have heights.
bool Agree(const std::map<int, int>& a, const std::map<int, int>& b) {
  int common = 0;
  int agree = 0;
  for (const auto& [col, height] : a) {
    const auto other = b.find(col);
    if (other != b.end()) {
      ++common;
      agree += std::abs(other->second - height) <= kAgreeRows ? 1 : 0;
    }
  }
  return common >= kLeastCommon && agree >= kAgreeShare * common;
}

// Whether the heights lie on a straight level line: a rule of the chart (a
// grid line, the frame, an axis), where a tick or the legend's frame touching
// it may pull a few heights off. The line is fitted to the heights, then again
// to those near it.
bool StraightAndLevel(const std::map<int, int>& heights) {
  std::vector<std::pair<double, double>> points;
  for (const auto& [col, height] : heights) {
    points.emplace_back(double(ColumnX(col)), double(height));
  }
  double slope = 0;
  double at = 0;
  for (int round = 0; round < 3; ++round) {
    double n = 0;
    double sx = 0;
    double sy = 0;
    double sxx = 0;
    double sxy = 0;
    for (const auto& [x, y] : points) {
      if (round > 0 && std::abs(at + slope * x - y) > kStraightRows) {
        continue;
      }
      n += 1;
      sx += x;
      sy += y;
      sxx += x * x;
      sxy += x * y;
    }
    const double denominator = n * sxx - sx * sx;
    if (n < 2 || denominator <= 0) {
      return false;
    }
    slope = (n * sxy - sx * sy) / denominator;
    at = (sy - slope * sx) / n;
  }
  if (std::abs(slope) > kLevelSlope) {
    return false;
  }
  const auto near = std::count_if(points.begin(), points.end(), [&](const auto& point) {
    return std::abs(at + slope * point.first - point.second) <= kStraightRows;
  });
  return double(near) >= kRuleShare * double(points.size());
}

// Whether the heights are level pieces joined by jumps, as where a trace runs
// along a frame and then the legend's box: a curve is seldom level for long.
// A gentle slope steps a row a guide too, but always the same way.
bool LevelPieces(const std::map<int, int>& heights) {
  int level = 0;
  int pairs = 0;
  int drift = 0;
  for (auto it = heights.begin(); std::next(it) != heights.end(); ++it) {
    const auto next = std::next(it);
    if (next->first == it->first + 1) {
      ++pairs;
      const int step = next->second - it->second;
      if (std::abs(step) <= 1) {
        ++level;
        drift += step;
      }
    }
  }
  return pairs > 0 && double(level) >= kRuleShare * double(pairs) &&
         std::abs(drift) <= kLevelDrift * level;
}

// The straight line through the heights of `count` columns at one end of the
// piece: the height at that end's column and the slope a column.
std::pair<double, double> EndLine(const std::map<int, int>& heights, bool right, int count) {
  std::vector<std::pair<double, double>> points;
  if (right) {
    for (auto it = heights.rbegin(); it != heights.rend() && int(points.size()) < count; ++it) {
      points.emplace_back(it->first, it->second);
    }
  } else {
    for (auto it = heights.begin(); it != heights.end() && int(points.size()) < count; ++it) {
      points.emplace_back(it->first, it->second);
    }
  }
  const double x0 = points.front().first;
  const double y0 = points.front().second;
  if (points.size() < 2) {
    return {y0, 0};
  }
  double sxx = 0;
  double sxy = 0;
  for (const auto& [x, y] : points) {
    sxx += (x - x0) * (x - x0);
    sxy += (x - x0) * (y - y0);
  }
  return {y0, sxx > 0 ? sxy / sxx : 0};
}

// Whether piece `b` goes on from piece `a` to its right: one colour, the two
// overlapping by a column or two at most (and agreeing there), and the lines
// at their facing ends meeting in the gap.
bool Continues(const FoundCurve& a, const FoundCurve& b, int pictureWidth,
               double rowsPerColumn = kJoinRowsPerColumn) {
  if (a.heights.empty() || b.heights.empty() ||
      DistanceSquared(a.color, b.color) > kJoinColorDistance * kJoinColorDistance) {
    return false;
  }
  const int aLast = a.heights.rbegin()->first;
  const int bFirst = b.heights.begin()->first;
  const int gap = bFirst - aLast;
  if (gap < -kJoinOverlap || gap * kColumnStep > kJoinGapShare * pictureWidth ||
      b.heights.rbegin()->first <= aLast || a.heights.begin()->first >= bFirst) {
    return false;
  }
  int shared = 0;
  for (const auto& [col, height] : b.heights) {
    const auto other = a.heights.find(col);
    if (other != a.heights.end()) {
      if (std::abs(other->second - height) > kAgreeRows) {
        return false;
      }
      ++shared;
    }
  }
  if (shared > 0) {
    // They meet on a height of both.
    return true;
  }
  const auto [aHeight, aSlope] = EndLine(a.heights, true, kEndColumns);
  const auto [bHeight, bSlope] = EndLine(b.heights, false, kEndColumns);
  const double middle = (aLast + bFirst) / 2.0;
  const double fromA = aHeight + aSlope * (middle - aLast);
  const double fromB = bHeight + bSlope * (middle - bFirst);
  return std::abs(fromA - fromB) <= kJoinRows + rowsPerColumn * std::max(gap, 0);
}

// Whether piece `b` goes on from piece `a` to its right round a turn the
// tracer stopped at (a peak or a valley of a line drawn through its points):
// one colour, the two at most kJoinOverlap columns apart or over each other,
// their facing ends rising and falling at least kTurnSlope rows a column the
// opposite ways, and the lines through those ends meeting between them.
bool TurnsInto(const FoundCurve& a, const FoundCurve& b, int pictureWidth) {
  if (a.heights.size() < 2 || b.heights.size() < 2 ||
      DistanceSquared(a.color, b.color) > kJoinColorDistance * kJoinColorDistance) {
    return false;
  }
  const int aLast = a.heights.rbegin()->first;
  const int bFirst = b.heights.begin()->first;
  if (std::abs(bFirst - aLast) > kJoinOverlap || b.heights.rbegin()->first <= aLast ||
      a.heights.begin()->first >= bFirst ||
      std::abs(bFirst - aLast) * kColumnStep > kJoinGapShare * pictureWidth) {
    return false;
  }
  const auto [aHeight, aSlope] = EndLine(a.heights, true, kEndColumns);
  const auto [bHeight, bSlope] = EndLine(b.heights, false, kEndColumns);
  if (std::abs(aSlope) < kTurnSlope || std::abs(bSlope) < kTurnSlope ||
      (aSlope > 0) == (bSlope > 0)) {
    return false;
  }
  // aHeight + aSlope (c - aLast) = bHeight + bSlope (c - bFirst)
  const double meet = (bHeight - aHeight + aSlope * aLast - bSlope * bFirst) / (aSlope - bSlope);
  return meet >= std::min(aLast, bFirst) - 0.5 && meet <= std::max(aLast, bFirst) + 0.5;
}

// The height of the piece at `col` between its nearest heights; none outside
// it or in a wider gap, where the curve may have turned.
std::optional<double> HeightBetween(const std::map<int, int>& heights, int col, int dx = 0) {
  // The guides on either side of x = ColumnX(col) + dx.
  const auto after = heights.lower_bound(dx > 0 ? col + 1 : col);
  if (after == heights.end()) {
    return std::nullopt;
  }
  if (after->first == col && dx == 0) {
    return after->second;
  }
  if (after == heights.begin()) {
    return std::nullopt;
  }
  const auto before = std::prev(after);
  if (after->first - before->first > kBetweenColumns) {
    return std::nullopt;
  }
  const double at = double(ColumnX(col)) + dx;
  const double share = (at - double(ColumnX(before->first))) /
                       double(ColumnX(after->first) - ColumnX(before->first));
  return before->second + share * (after->second - before->second);
}

// Whether two pieces lie one over the other somewhere: a height of one off
// the other's line where both have one.
bool Overlap(const FoundCurve& a, const FoundCurve& b) {
  for (const auto* one : {&a, &b}) {
    const FoundCurve& other = one == &a ? b : a;
    for (const auto& [col, height] : one->heights) {
      const std::optional<double> there = HeightBetween(other.heights, col);
      const bool own = other.heights.count(col) > 0;
      if (there && std::abs(*there - height) > (own ? kOverRows : kOverBetweenRows)) {
        return true;
      }
    }
  }
  return false;
}

// Whether two pieces are no further apart along the picture than the pieces
// of one curve may be.
bool Near(const FoundCurve& a, const FoundCurve& b, int pictureWidth) {
  const int gap = std::max(b.heights.begin()->first - a.heights.rbegin()->first,
                           a.heights.begin()->first - b.heights.rbegin()->first);
  return gap * kColumnStep <= kJoinGapShare * pictureWidth;
}

// Whether two pieces far apart are sure enough to be of one curve: each of
// the heights a curve needs, more than a stray mark's, and of one colour
// (a pale piece may be another curve's edge or a marker read as the ink).
bool LongPiecesOfOneColor(const FoundCurve& a, const FoundCurve& b) {
  return int(a.heights.size()) >= kLeastHeights && int(b.heights.size()) >= kLeastHeights &&
         DistanceSquared(a.color, b.color) <= kJoinColorDistance * kJoinColorDistance;
}

int Find(std::vector<int>& parent, int i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// Whether a piece is a rule of the chart or a short level stroke (a legend's
// sample line, an error bar's cap): never part of a curve.
bool NoCurve(const FoundCurve& piece) {
  if (int(piece.heights.size()) >= kLeastHeights &&
      (StraightAndLevel(piece.heights) || LevelPieces(piece.heights))) {
    return true;
  }
  const auto [low, high] =
      std::minmax_element(piece.heights.begin(), piece.heights.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; });
  return piece.heights.rbegin()->first - piece.heights.begin()->first < kShortColumns &&
         high->second - low->second <= kLevelRows;
}

// Joins the pieces of one curve: those that agree where both have heights,
// those of one ink side by side, those of about one colour whose lines meet
// across a gap, and those that meet round a turn. Each piece's weight is the
// heights of its clearest trace; the heavier piece of two joined keeps its
// starts first. With `anyGap`, pieces of one ink side by side join however
// far apart they are (lines each long enough to be a curve: one ink draws
// one curve, and a dashed or dotted one may lose its middle to the tracer);
// else only within kJoinGapShare, so that no stray mark of the ink is taken,
// unless both are long pieces of one colour (LongPiecesOfOneColor).
std::vector<FoundCurve> JoinPieces(std::vector<FoundCurve> pieces, std::vector<int> weights,
                                   const std::vector<std::uint32_t>& papers, int width,
                                   bool anyGap) {
  std::vector<int> owner(pieces.size());
  std::iota(owner.begin(), owner.end(), 0);
  auto join = [&](std::size_t i, std::size_t j) {
    const std::size_t keep = weights[i] >= weights[j] ? i : j;
    const std::size_t gone = keep == i ? j : i;
    FoundCurve& kept = pieces[keep];
    kept.starts.insert(kept.starts.end(), pieces[gone].starts.begin(), pieces[gone].starts.end());
    kept.heights.insert(pieces[gone].heights.begin(), pieces[gone].heights.end());
    kept.line.reset();
    weights[keep] = std::max(weights[keep], weights[gone]);
    owner[gone] = int(keep);
    return keep;
  };
  auto live = [&](std::size_t i) { return owner[i] == int(i); };

  for (std::size_t i = 0; i < pieces.size(); ++i) {
    for (std::size_t j = i + 1; j < pieces.size() && live(i); ++j) {
      if (live(j) && SameInk(pieces[i].color, pieces[j].color, kSameColorDistance, papers) &&
          Agree(pieces[i].heights, pieces[j].heights)) {
        join(i, j);
      }
    }
  }

  // Where the pieces of one ink lie side by side, the ink draws one curve: a
  // chart gives each curve its own colour. The longest pieces first: each
  // piece joins the first chain of its ink it lies beside, never over, and
  // near enough; what lies over every chain starts one (a second curve of the
  // ink, or a stray mark of it).
  std::vector<int> ink(pieces.size());
  std::iota(ink.begin(), ink.end(), 0);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
      if (live(i) && live(j) &&
          SameInk(pieces[i].color, pieces[j].color, kOneInkDistance, papers)) {
        ink[std::size_t(Find(ink, int(j)))] = Find(ink, int(i));
      }
    }
  }
  std::map<int, std::vector<std::size_t>> inks;  // by root
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (live(i)) {
      inks[Find(ink, int(i))].push_back(i);
    }
  }
  for (auto& [root, members] : inks) {
    std::stable_sort(members.begin(), members.end(),
                     [&](std::size_t a, std::size_t b) { return weights[a] > weights[b]; });
    std::vector<std::size_t> chains;
    for (const std::size_t piece : members) {
      bool placed = false;
      for (std::size_t& chain : chains) {
        if (!Overlap(pieces[chain], pieces[piece]) &&
            (anyGap || Near(pieces[chain], pieces[piece], width) ||
             LongPiecesOfOneColor(pieces[chain], pieces[piece]))) {
          chain = join(chain, piece);
          placed = true;
          break;
        }
      }
      if (!placed) {
        chains.push_back(piece);
      }
    }
  }

  // Joins piece after piece to the one it goes on from while `goesOn` finds
  // a pair.
  auto joinEach = [&](auto goesOn) {
    for (bool joined = true; joined;) {
      joined = false;
      for (std::size_t i = 0; i < pieces.size() && !joined; ++i) {
        for (std::size_t j = 0; j < pieces.size() && !joined; ++j) {
          if (i != j && live(i) && live(j) && goesOn(pieces[i], pieces[j])) {
            join(i, j);
            joined = true;
          }
        }
      }
    }
  };
  joinEach([&](const FoundCurve& a, const FoundCurve& b) { return Continues(a, b, width); });
  // Round a turn only once no piece goes straight on: where two curves of
  // one ink cross, each goes straight on through the crossing.
  joinEach([&](const FoundCurve& a, const FoundCurve& b) { return TurnsInto(a, b, width); });
  std::vector<FoundCurve> joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (live(i)) {
      joined.push_back(std::move(pieces[i]));
    }
  }
  std::stable_sort(joined.begin(), joined.end(), [](const FoundCurve& a, const FoundCurve& b) {
    return a.heights.size() > b.heights.size();
  });
  return joined;
}

// Whether the shorter line `b` lies on `a`: most of its heights shared, and
// those agreeing.
bool OneLine(const FoundCurve& a, const FoundCurve& b) {
  int common = 0;
  int agree = 0;
  for (const auto& [col, height] : b.heights) {
    const auto other = a.heights.find(col);
    if (other != a.heights.end()) {
      ++common;
      agree += std::abs(other->second - height) <= kAgreeRows ? 1 : 0;
    }
  }
  return common >= kLeastCommon && common >= kSharedShare * double(b.heights.size()) &&
         agree >= kAgreeShare * common;
}

// A long line across the picture, and no rule. Whether it is a rule is told
// by its heights inside the plot area's sides where it has enough of them: a
// trace along a grid line may run on past the frame into the tick labels.
bool LongLine(const FoundCurve& curve, int width, const PlotArea& area) {
  if (int(curve.heights.size()) < kLeastHeights) {
    return false;
  }
  const double span =
      double(ColumnX(curve.heights.rbegin()->first) - ColumnX(curve.heights.begin()->first));
  std::map<int, int> inside;
  for (const auto& [col, height] : curve.heights) {
    if (ColumnX(col) >= area.left && ColumnX(col) <= area.right) {
      inside.emplace(col, height);
    }
  }
  const std::map<int, int>& judged = int(inside.size()) >= kLeastHeights ? inside : curve.heights;
  return span >= kLeastSpanShare * width && !StraightAndLevel(judged) && !LevelPieces(judged);
}

// The heights of each curve's line traced from all its starts.
void TraceAgain(const TBitmap& picture, std::vector<FoundCurve>& curves,
                const TraceOptions& options) {
  GridCells scratch(ColumnCountForWidth(picture.Width()), 1 + int(curves.size()));
  const std::vector<TraceReport> reports = TraceFoundCurves(picture, curves, scratch, 1, options);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    curves[i].heights.clear();
    for (int col = 1; col < scratch.ColCount(); ++col) {
      if (const auto height = TryStrToInt(scratch.Cell(col, int(i) + 1))) {
        curves[i].heights.emplace(col, *height);
      }
    }
    curves[i].line = reports[i];
  }
}

// The curves the traces show: their pieces joined, the rules and short lines
// left out, each traced again from all its starts and joined again where
// their lines show one curve. What lies in `legend` is no piece of a curve.
std::vector<FoundCurve> CurvesOf(const TBitmap& picture, const TraceOptions& options,
                                 const std::vector<SeedTrace>& traces,
                                 const std::vector<std::uint32_t>& papers, const PixelBox& legend,
                                 const PlotArea& area, bool traceLines) {
  const int w = picture.Width();
  const int h = picture.Height();
  std::vector<FoundCurve> pieces;
  std::vector<int> weights;
  for (const SeedTrace& trace : traces) {
    if (legend.Contains(trace.seed.x, trace.seed.y)) {
      continue;
    }
    FoundCurve piece;
    piece.color = trace.color;
    piece.starts.push_back(trace.seed);
    for (const auto& [col, height] : trace.heights) {
      if (!legend.Contains(int(ColumnX(col)), h - height)) {
        piece.heights.emplace(col, height);
      }
    }
    if (int(piece.heights.size()) >= kLeastCommon && !NoCurve(piece)) {
      weights.push_back(int(piece.heights.size()));
      pieces.push_back(std::move(piece));
    }
  }
  std::vector<FoundCurve> curves =
      JoinPieces(std::move(pieces), std::move(weights), papers, w, false);
  std::erase_if(curves, [&](const FoundCurve& curve) { return !LongLine(curve, w, area); });
  if (!traceLines) {
    return curves;
  }
  // Traced from all their starts, the lines of two curves may show them one.
  TraceAgain(picture, curves, options);
  std::vector<int> traced;
  for (const FoundCurve& curve : curves) {
    traced.push_back(int(curve.heights.size()));
  }
  curves = JoinPieces(std::move(curves), std::move(traced), papers, w, true);
  // Those joined now, from their lines' starts together.
  std::vector<FoundCurve> joined;
  for (FoundCurve& curve : curves) {
    if (!curve.line) {
      joined.push_back(std::move(curve));
    }
  }
  if (!joined.empty()) {
    TraceAgain(picture, joined, options);
    std::erase_if(curves, [](const FoundCurve& curve) { return !curve.line; });
    for (FoundCurve& curve : joined) {
      curves.push_back(std::move(curve));
    }
  }
  std::erase_if(curves, [&](const FoundCurve& curve) { return !LongLine(curve, w, area); });
  // A line whose ink changes along it ran from one curve onto another.
  std::erase_if(curves, [&](const FoundCurve& curve) {
    return OffColorShare(picture, curve.heights, curve.color, papers) > kMostOffColor;
  });
  // Two lines on one curve, whatever colours their starts gave them: the
  // shorter goes.
  std::stable_sort(curves.begin(), curves.end(), [](const FoundCurve& a, const FoundCurve& b) {
    return a.heights.size() > b.heights.size();
  });
  std::vector<FoundCurve> kept;
  for (FoundCurve& curve : curves) {
    if (std::none_of(kept.begin(), kept.end(),
                     [&](const FoundCurve& longer) { return OneLine(longer, curve); })) {
      kept.push_back(std::move(curve));
    }
  }
  return kept;
}

FoundLegend LegendOf(const TBitmap& picture, const std::vector<FoundCurve>& curves,
                     const std::vector<std::uint32_t>& papers) {
  std::vector<LegendCurve> named;
  for (const FoundCurve& curve : curves) {
    named.push_back({curve.color, &curve.heights});
  }
  return FindLegend(picture, named, papers);
}

}  // namespace

std::vector<FoundCurve> FindCurves(const TBitmap& picture, const TraceOptions& options) {
  const int w = picture.Width();
  const int h = picture.Height();
  if (w < 2 || h < 2) {
    return {};
  }
  const std::vector<std::uint32_t> papers = PaperColors(picture);
  std::vector<SeedTrace> traces;
  const PlotArea area = FindPlotArea(picture, papers);
  for (const CurvePoint& seed : SeedPoints(picture, papers, area)) {
    SeedTrace trace = TraceFrom(picture, seed, options, papers);
    // The tracer may take a stain of the paper for its curve's colour.
    if (int(trace.heights.size()) >= kLeastCommon &&
        InkStrength(trace.color, papers) >= kInkDistance * kInkDistance) {
      traces.push_back(std::move(trace));
    }
  }
  // The clearest traces first: those that went furthest.
  std::stable_sort(traces.begin(), traces.end(), [](const SeedTrace& a, const SeedTrace& b) {
    if (a.heights.size() != b.heights.size()) {
      return a.heights.size() > b.heights.size();
    }
    return a.unsure < b.unsure;
  });
  // The legend first from the curves the traces show, then the curves
  // without the legend's samples and text, which the traces may have run into
  // from a curve, each traced from all its starts.
  FoundLegend legend =
      LegendOf(picture, CurvesOf(picture, options, traces, papers, {}, area, false), papers);
  std::vector<FoundCurve> curves =
      CurvesOf(picture, options, traces, papers, legend.box, area, true);
  legend = LegendOf(picture, curves, papers);
  // Legend order, then top to bottom at their left ends.
  std::vector<std::size_t> order(curves.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<int> rank(curves.size(), int(curves.size()));
  for (std::size_t k = 0; k < legend.entries.size(); ++k) {
    rank[legend.entries[k].curve] = int(k);
    curves[legend.entries[k].curve].legend = legend.entries[k].entry;
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (rank[a] != rank[b]) {
      return rank[a] < rank[b];
    }
    return curves[a].LeftHeight() > curves[b].LeftHeight();
  });
  std::vector<FoundCurve> ordered;
  for (const std::size_t i : order) {
    ordered.push_back(std::move(curves[i]));
  }
  return ordered;
}

std::vector<TraceReport> TraceFoundCurves(const TBitmap& picture,
                                          const std::vector<FoundCurve>& curves, GridCells& cells,
                                          int firstLine, const TraceOptions& options) {
  std::vector<TraceReport> reports;
  if (curves.empty()) {
    return reports;
  }
  GrowToHoldRow(cells, firstLine + int(curves.size()) - 1);
  const bool pictureColumns = cells.ColCount() == ColumnCountForWidth(picture.Width());
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const int line = firstLine + int(i);
    if (curves[i].line && pictureColumns) {
      for (const auto& [col, height] : curves[i].heights) {
        cells.SetCell(col, line, IntToStr(height));
      }
      reports.push_back(*curves[i].line);
      continue;
    }
    // What any trace into the line left unsure, by column.
    std::map<int, bool> unsure;
    for (const CurvePoint& start : curves[i].starts) {
      const int col = SnapColumn(start.x);
      const bool reached = !cells.Cell(col, line).empty();
      if (reached) {
        continue;
      }
      const TraceReport report = TraceCurve(picture, cells, line, start.x, start.y, options);
      for (const TracedColumn& column : report.columns) {
        if (column.outcome == TraceOutcome::Unsure) {
          unsure[column.col] = true;
        }
      }
    }
    TraceReport whole;
    int first = 0;
    int last = -1;
    for (int col = 1; col < cells.ColCount(); ++col) {
      if (!cells.Cell(col, line).empty()) {
        first = first == 0 ? col : first;
        last = col;
      }
    }
    for (int col = first; first > 0 && col <= last; ++col) {
      TracedColumn column;
      column.col = col;
      if (const std::optional<std::int32_t> height = TryStrToInt(cells.Cell(col, line))) {
        column.outcome = TraceOutcome::Filled;
        column.height = *height;
        ++whole.filled;
      } else {
        column.outcome = unsure.count(col) ? TraceOutcome::Unsure : TraceOutcome::Skipped;
        ++(column.outcome == TraceOutcome::Unsure ? whole.unsure : whole.skipped);
      }
      whole.columns.push_back(column);
    }
    // A mark's height lies between the traced neighbours.
    for (std::size_t k = 0; k < whole.columns.size(); ++k) {
      if (whole.columns[k].outcome == TraceOutcome::Filled) {
        continue;
      }
      std::size_t left = k;
      while (whole.columns[left].outcome != TraceOutcome::Filled) {
        --left;
      }
      std::size_t right = k;
      while (whole.columns[right].outcome != TraceOutcome::Filled) {
        ++right;
      }
      const double share = double(k - left) / double(right - left);
      whole.columns[k].height =
          int(std::lround(whole.columns[left].height +
                          share * (whole.columns[right].height - whole.columns[left].height)));
    }
    reports.push_back(std::move(whole));
  }
  return reports;
}

}  // namespace vantrel
