#include "commands/curve_finder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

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
// A colour this far from every paper colour is ink (0 to 255 a channel).
constexpr int kInkDistance = 40;
// A paper colour covers at least this share of the picture.
constexpr double kPaperShare = 0.04;
// A run down a column longer than this share of the picture is a line along
// it (a frame's side, a grid line), not a point to trace from.
constexpr double kLongRunShare = 0.25;
// Two traces are of one curve when this share of the guides both filled
// agree to within kAgreeRows.
constexpr double kAgreeShare = 0.75;
constexpr int kAgreeRows = 2;
constexpr int kLeastCommon = 3;
// Traces of one curve have about the same colour (a scan's noise, an edge).
constexpr int kSameColorDistance = 90;
// Or one is the other's blend with a paper: at least this far from the paper
// towards it, and this near the line between them.
constexpr double kLeastBlend = 0.15;
constexpr double kBlendOff = 30;
// Pieces of one curve: about one colour, overlapping by two columns at most,
// a gap of at most this share of the picture, the lines at their ends
// meeting to within kJoinRows and kJoinRowsPerColumn for each column of the
// gap, each line through kEndColumns heights.
constexpr int kJoinColorDistance = 60;
// The pieces of one ink, whose colours the tracer took this close.
constexpr int kOneInkDistance = 40;
// A piece this far from the line of another where both have heights lies
// over it.
constexpr double kOverRows = 6;
constexpr int kBetweenColumns = 2;
constexpr double kOverBetweenRows = 12;
constexpr int kJoinOverlap = 2;
constexpr double kJoinGapShare = 0.2;
constexpr double kJoinRows = 4;
constexpr double kJoinRowsPerColumn = 2;
constexpr int kEndColumns = 4;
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

int Channel(std::uint32_t color, int shift) {
  return static_cast<int>((color >> shift) & 0xFF);
}

int DistanceSquared(std::uint32_t a, std::uint32_t b) {
  const int dr = Channel(a, 16) - Channel(b, 16);
  const int dg = Channel(a, 8) - Channel(b, 8);
  const int db = Channel(a, 0) - Channel(b, 0);
  return dr * dr + dg * dg + db * db;
}

// The paper colours of a chart: the picture's commonest colours (a figure's
// margin, a plot area's fill), each as the mean of the colours near it, so
// that a scan's noisy paper is one colour.
std::vector<std::uint32_t> PaperColors(const TBitmap& picture) {
  constexpr int kCells = 1 << 15;
  std::vector<std::uint32_t> counts(kCells, 0);
  std::vector<std::array<std::uint64_t, 3>> sums(kCells, {0, 0, 0});
  const int w = picture.Width();
  const int h = picture.Height();
  const std::uint32_t* pixels = picture.Pixels();
  const std::size_t total = std::size_t(w) * std::size_t(h);
  for (std::size_t i = 0; i < total; ++i) {
    const std::uint32_t c = pixels[i];
    const int cell = int(((c >> 9) & 0x7C00) | ((c >> 6) & 0x3E0) | ((c >> 3) & 0x1F));
    ++counts[cell];
    sums[cell][0] += Channel(c, 16);
    sums[cell][1] += Channel(c, 8);
    sums[cell][2] += Channel(c, 0);
  }
  // Each cell's count with its neighbours'.
  auto block = [&](int cell, std::array<std::uint64_t, 3>* sum) {
    const int r = cell >> 10;
    const int g = (cell >> 5) & 31;
    const int b = cell & 31;
    std::uint64_t n = 0;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dg = -1; dg <= 1; ++dg) {
        for (int db = -1; db <= 1; ++db) {
          const int rr = r + dr;
          const int gg = g + dg;
          const int bb = b + db;
          if (rr < 0 || rr > 31 || gg < 0 || gg > 31 || bb < 0 || bb > 31) {
            continue;
          }
          const int other = (rr << 10) | (gg << 5) | bb;
          n += counts[other];
          if (sum != nullptr) {
            for (int k = 0; k < 3; ++k) {
              (*sum)[k] += sums[other][k];
            }
          }
        }
      }
    }
    return n;
  };
  std::vector<std::pair<std::uint64_t, int>> candidates;
  for (int cell = 0; cell < kCells; ++cell) {
    if (counts[cell] > 0) {
      const std::uint64_t n = block(cell, nullptr);
      if (double(n) >= kPaperShare * double(total)) {
        candidates.emplace_back(n, cell);
      }
    }
  }
  std::sort(candidates.rbegin(), candidates.rend());
  std::vector<std::uint32_t> papers;
  for (const auto& [n, cell] : candidates) {
    std::array<std::uint64_t, 3> sum = {0, 0, 0};
    block(cell, &sum);
    const auto mean = [&](int k) { return std::uint32_t(sum[k] / std::max<std::uint64_t>(n, 1)); };
    const std::uint32_t color = (mean(0) << 16) | (mean(1) << 8) | mean(2);
    const bool known = std::any_of(papers.begin(), papers.end(), [&](std::uint32_t paper) {
      return DistanceSquared(paper, color) < kInkDistance * kInkDistance;
    });
    if (!known) {
      papers.push_back(color);
    }
  }
  return papers;
}

// How far a colour is from the nearest paper (squared).
int InkStrength(std::uint32_t color, const std::vector<std::uint32_t>& papers) {
  int nearest = 3 * 255 * 255;
  for (const std::uint32_t paper : papers) {
    nearest = std::min(nearest, DistanceSquared(color & 0xFFFFFF, paper));
  }
  return nearest;
}

// The points to trace from: in each seed column, the strongest pixel of each
// run of ink down it.
std::vector<CurvePoint> SeedPoints(const TBitmap& picture,
                                   const std::vector<std::uint32_t>& papers) {
  const int w = picture.Width();
  const int h = picture.Height();
  const int inkSquared = kInkDistance * kInkDistance;
  const int longRun = std::max(8, int(kLongRunShare * h));
  std::vector<CurvePoint> seeds;
  for (int k = 0; k < kSeedColumns; ++k) {
    const int x = int(std::lround((0.03 + 0.94 * (k + 0.5) / kSeedColumns) * (w - 1)));
    int y = 0;
    int inColumn = 0;
    while (y < h && inColumn < kSeedsPerColumn) {
      if (InkStrength(picture.Pixel(x, y), papers) < inkSquared) {
        ++y;
        continue;
      }
      // A run, bridging one pixel of paper (an anti-aliased line's thin middle).
      const int top = y;
      int bottom = y;
      int best = y;
      int bestStrength = 0;
      while (y < h) {
        const int strength = InkStrength(picture.Pixel(x, y), papers);
        if (strength >= inkSquared) {
          bottom = y;
          if (strength > bestStrength) {
            bestStrength = strength;
            best = y;
          }
        } else if (y - bottom > 1) {
          break;
        }
        ++y;
      }
      if (bottom - top + 1 <= longRun) {
        seeds.push_back({x, best});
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

SeedTrace TraceFrom(const TBitmap& picture, CurvePoint seed) {
  ReportStoppable(Work::kTrace, 0, 0);
  GridCells scratch(ColumnCountForWidth(picture.Width()), 2);
  const TraceReport report = TraceCurve(picture, scratch, 1, seed.x, seed.y);
  SeedTrace trace;
  trace.seed = seed;
  trace.color = CurveColorAt(picture, seed.x, seed.y) & 0xFFFFFF;
  trace.unsure = report.unsure;
  for (const TracedColumn& column : report.columns) {
    if (column.outcome == TraceOutcome::Filled) {
      trace.heights.emplace(column.col, column.height);
    }
  }
  return trace;
}

// Whether `pale` lies between a paper and `strong`: the colour of a thin
// line's edge, or of a curve too thin ever to show its own.
bool BlendOf(std::uint32_t pale, std::uint32_t strong, const std::vector<std::uint32_t>& papers) {
  for (const std::uint32_t paper : papers) {
    double along = 0;
    double length = 0;
    for (const int shift : {16, 8, 0}) {
      const double toStrong = Channel(strong, shift) - Channel(paper, shift);
      along += (Channel(pale, shift) - Channel(paper, shift)) * toStrong;
      length += toStrong * toStrong;
    }
    if (length <= 0) {
      continue;
    }
    const double t = along / length;
    double off = 0;
    for (const int shift : {16, 8, 0}) {
      const double on =
          Channel(paper, shift) + t * (Channel(strong, shift) - Channel(paper, shift));
      off += (Channel(pale, shift) - on) * (Channel(pale, shift) - on);
    }
    if (t >= kLeastBlend && t <= 1.1 && off <= kBlendOff * kBlendOff) {
      return true;
    }
  }
  return false;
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
bool LevelPieces(const std::map<int, int>& heights) {
  int level = 0;
  int pairs = 0;
  for (auto it = heights.begin(); std::next(it) != heights.end(); ++it) {
    const auto next = std::next(it);
    if (next->first == it->first + 1) {
      ++pairs;
      level += std::abs(next->second - it->second) <= 1 ? 1 : 0;
    }
  }
  return pairs > 0 && double(level) >= kRuleShare * double(pairs);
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

// The height of the piece at `col` between its nearest heights; none outside
// it or in a wider gap, where the curve may have turned.
std::optional<double> HeightBetween(const std::map<int, int>& heights, int col) {
  const auto after = heights.lower_bound(col);
  if (after == heights.end()) {
    return std::nullopt;
  }
  if (after->first == col) {
    return after->second;
  }
  if (after == heights.begin()) {
    return std::nullopt;
  }
  const auto before = std::prev(after);
  if (after->first - before->first > kBetweenColumns) {
    return std::nullopt;
  }
  const double share = double(col - before->first) / double(after->first - before->first);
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
// those of one ink side by side, and those of about one colour whose lines
// meet across a gap. Each piece's weight is the heights of its clearest
// trace; the heavier piece of two joined keeps its starts first.
std::vector<FoundCurve> JoinPieces(std::vector<FoundCurve> pieces, std::vector<int> weights,
                                   const std::vector<std::uint32_t>& papers, int width) {
  std::vector<int> owner(pieces.size());
  std::iota(owner.begin(), owner.end(), 0);
  auto join = [&](std::size_t i, std::size_t j) {
    const std::size_t keep = weights[i] >= weights[j] ? i : j;
    const std::size_t gone = keep == i ? j : i;
    FoundCurve& kept = pieces[keep];
    kept.starts.insert(kept.starts.end(), pieces[gone].starts.begin(), pieces[gone].starts.end());
    kept.heights.insert(pieces[gone].heights.begin(), pieces[gone].heights.end());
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
        if (!Overlap(pieces[chain], pieces[piece]) && Near(pieces[chain], pieces[piece], width)) {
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

  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < pieces.size() && !joined; ++i) {
      for (std::size_t j = 0; j < pieces.size() && !joined; ++j) {
        if (i != j && live(i) && live(j) && Continues(pieces[i], pieces[j], width)) {
          join(i, j);
          joined = true;
        }
      }
    }
  }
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

// A long line across the picture, and no rule.
bool LongLine(const FoundCurve& curve, int width) {
  if (int(curve.heights.size()) < kLeastHeights) {
    return false;
  }
  const double span =
      double(ColumnX(curve.heights.rbegin()->first) - ColumnX(curve.heights.begin()->first));
  return span >= kLeastSpanShare * width && !StraightAndLevel(curve.heights) &&
         !LevelPieces(curve.heights);
}

// The heights of each curve's line traced from all its starts.
void TraceAgain(const TBitmap& picture, std::vector<FoundCurve>& curves) {
  GridCells scratch(ColumnCountForWidth(picture.Width()), 1 + int(curves.size()));
  TraceFoundCurves(picture, curves, scratch, 1);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    curves[i].heights.clear();
    for (int col = 1; col < scratch.ColCount(); ++col) {
      if (const auto height = TryStrToInt(scratch.Cell(col, int(i) + 1))) {
        curves[i].heights.emplace(col, *height);
      }
    }
  }
}

}  // namespace

std::vector<FoundCurve> FindCurves(const TBitmap& picture) {
  const int w = picture.Width();
  const int h = picture.Height();
  if (w < 2 || h < 2) {
    return {};
  }
  const std::vector<std::uint32_t> papers = PaperColors(picture);
  std::vector<SeedTrace> traces;
  for (const CurvePoint& seed : SeedPoints(picture, papers)) {
    // A point on a curve traced already gives that curve again.
    const int col = SnapColumn(seed.x);
    const bool known = std::any_of(traces.begin(), traces.end(), [&](const SeedTrace& trace) {
      const auto at = trace.heights.find(col);
      return at != trace.heights.end() && seed.x == int(ColumnX(col)) &&
             std::abs(at->second - (h - seed.y)) <= 1;
    });
    if (known) {
      continue;
    }
    SeedTrace trace = TraceFrom(picture, seed);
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
  std::vector<FoundCurve> pieces;
  std::vector<int> weights;
  for (const SeedTrace& trace : traces) {
    FoundCurve piece;
    piece.color = trace.color;
    piece.starts.push_back(trace.seed);
    piece.heights = trace.heights;
    if (!NoCurve(piece)) {
      weights.push_back(int(piece.heights.size()));
      pieces.push_back(std::move(piece));
    }
  }
  std::vector<FoundCurve> curves = JoinPieces(std::move(pieces), std::move(weights), papers, w);
  std::erase_if(curves, [&](const FoundCurve& curve) { return !LongLine(curve, w); });
  // Traced from all their starts, the lines of two curves may show them one.
  TraceAgain(picture, curves);
  std::vector<int> traced;
  for (const FoundCurve& curve : curves) {
    traced.push_back(int(curve.heights.size()));
  }
  curves = JoinPieces(std::move(curves), std::move(traced), papers, w);
  std::erase_if(curves, [&](const FoundCurve& curve) { return !LongLine(curve, w); });
  // Top to bottom at their left ends.
  std::stable_sort(curves.begin(), curves.end(), [](const FoundCurve& a, const FoundCurve& b) {
    return a.LeftHeight() > b.LeftHeight();
  });
  return curves;
}

std::vector<TraceReport> TraceFoundCurves(const TBitmap& picture,
                                          const std::vector<FoundCurve>& curves, GridCells& cells,
                                          int firstLine) {
  std::vector<TraceReport> reports;
  if (curves.empty()) {
    return reports;
  }
  GrowToHoldRow(cells, firstLine + int(curves.size()) - 1);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const int line = firstLine + int(i);
    // What any trace into the line left unsure, by column.
    std::map<int, bool> unsure;
    for (const CurvePoint& start : curves[i].starts) {
      const int col = SnapColumn(start.x);
      const bool reached = !cells.Cell(col, line).empty();
      if (reached) {
        continue;
      }
      const TraceReport report = TraceCurve(picture, cells, line, start.x, start.y);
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
      whole.columns[k].height = int(std::lround(whole.columns[left].height +
                                                share * (whole.columns[right].height -
                                                         whole.columns[left].height)));
    }
    reports.push_back(std::move(whole));
  }
  return reports;
}

}  // namespace vantrel
