// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of the curve's ink the path is made of: the runs of each pixel
// column, chained where each touches only the next, cut where a run is too
// long to be the curve's alone, and each piece's course at its ends.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "commands/trace_path_builder.h"
#include "commands/trace_walk_rules.h"

namespace vantrel::tracing::path {

using namespace rules;

namespace {

// The course at a piece's end is fitted to the path's runs this many columns
// back from it, at least this many of them.
constexpr int kFitReach = 12;
constexpr std::size_t kFitLeast = 3;
// A run within this many columns of a piece's end that is shorter than this
// share of the longest beside it gives no height.
constexpr int kEndColumns = 2;
constexpr double kCutShare = 0.75;
// Pieces of at most this many columns between marks are the marks' own.
constexpr std::size_t kSpeck = 2;

}  // namespace

void PathBuilder::ReadColumns() {
  columns_.resize(std::size_t(runs_.Width()));
  for (int x = 0; x < runs_.Width(); ++x) {
    runs_.Find(x, 0, runs_.Height() - 1, columns_[std::size_t(x)]);
  }
}

// Chains of runs, each touching only the next and the next only it; a chain
// is cut into pieces at the runs too long for the curve at its slope there.
void PathBuilder::BuildPieces() {
  const int width = runs_.Width();
  // For each run, the run it is chained to in the next column, or -1.
  std::vector<std::vector<int>> next{std::size_t(width)};
  std::vector<std::vector<int>> chained{std::size_t(width)};
  for (int x = 0; x < width; ++x) {
    const auto& here = columns_[std::size_t(x)];
    next[std::size_t(x)].assign(here.size(), -1);
    chained[std::size_t(x)].assign(here.size(), 0);
  }
  for (int x = 0; x + 1 < width; ++x) {
    const auto& a = columns_[std::size_t(x)];
    const auto& b = columns_[std::size_t(x + 1)];
    std::vector<int> rightCount(a.size(), 0);
    std::vector<int> rightIndex(a.size(), -1);
    std::vector<int> leftCount(b.size(), 0);
    std::size_t from = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      while (from < b.size() && b[from].bottom < a[i].top - 1) {
        ++from;
      }
      for (std::size_t j = from; j < b.size() && b[j].top <= a[i].bottom + 1; ++j) {
        ++rightCount[i];
        rightIndex[i] = int(j);
        ++leftCount[j];
      }
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (rightCount[i] == 1 && leftCount[std::size_t(rightIndex[i])] == 1) {
        next[std::size_t(x)][i] = rightIndex[i];
        chained[std::size_t(x + 1)][std::size_t(rightIndex[i])] = 1;
      }
    }
  }
  std::vector<std::pair<int, Run>> chain;
  for (int x = 0; x < width; ++x) {
    const auto& here = columns_[std::size_t(x)];
    for (std::size_t i = 0; i < here.size(); ++i) {
      if (chained[std::size_t(x)][i]) {
        continue;
      }
      chain.clear();
      int cx = x;
      int ci = int(i);
      while (ci >= 0) {
        chain.emplace_back(cx, columns_[std::size_t(cx)][std::size_t(ci)]);
        ci = cx + 1 < width ? next[std::size_t(cx)][std::size_t(ci)] : -1;
        ++cx;
      }
      AddChain(chain);
    }
  }
}

void PathBuilder::AddChain(const std::vector<std::pair<int, Run>>& chain) {
  const std::size_t n = chain.size();
  const int chainId = chains_++;
  int part = 0;
  std::vector<bool> clean(n);
  for (std::size_t k = 0; k < n; ++k) {
    // The steeper of the slopes one and two columns either side: a vertical
    // step's one long run lies between two flat ones.
    double slope = 0;
    for (const std::size_t reach : {std::size_t{1}, std::size_t{2}}) {
      const std::size_t lo = k >= reach ? k - reach : 0;
      const std::size_t hi = std::min(n - 1, k + reach);
      if (hi > lo) {
        const double s = (chain[hi].second.Centre() - chain[lo].second.Centre()) / double(hi - lo);
        slope = std::abs(s) > std::abs(slope) ? s : slope;
      }
    }
    clean[k] = IsClean(chain[k].second, slope);
  }
  for (std::size_t k = 0; k < n;) {
    if (!clean[k]) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end + 1 < n && clean[end + 1]) {
      ++end;
    }
    // A column or two between runs too long on both sides is a part of a
    // marker or a merge, not the curve alone.
    if (k > 0 && end + 1 < n && end - k + 1 <= kSpeck) {
      k = end + 1;
      continue;
    }
    Piece piece;
    piece.x0 = chain[k].first;
    piece.x1 = chain[end].first;
    piece.blobBefore = k > 0;
    piece.blobAfter = end + 1 < n;
    piece.chain = chainId;
    piece.part = part++;
    std::vector<double> widths;
    for (std::size_t m = k; m <= end; ++m) {
      piece.runs.push_back(chain[m].second);
      const std::size_t lo = m >= k + 2 ? m - 2 : k;
      const std::size_t hi = std::min(end, m + 2);
      const double slope =
          hi > lo ? (chain[hi].second.Centre() - chain[lo].second.Centre()) / double(hi - lo) : 0;
      widths.push_back(chain[m].second.Length() / std::sqrt(1 + slope * slope));
    }
    std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2),
                     widths.end());
    piece.width = widths[widths.size() / 2];
    pieces_.push_back(std::move(piece));
    k = end + 1;
  }
}

// Every piece that crosses a column with the user's height is cut there, and
// the height becomes a piece of its own that the path must pass.
void PathBuilder::SplitAtKept() {
  for (int x = 0; x < runs_.Width(); ++x) {
    if (!guides_.isGuide(x)) {
      continue;
    }
    if (const std::optional<double> row = guides_.keptRow(x)) {
      kept_[x] = *row;
    }
  }
  if (kept_.empty()) {
    return;
  }
  std::vector<Piece> cut;
  for (Piece& piece : pieces_) {
    int from = piece.x0;
    for (auto it = kept_.lower_bound(piece.x0); it != kept_.end() && it->first <= piece.x1; ++it) {
      if (it->first > from) {
        Piece part = piece;
        part.x0 = from;
        part.x1 = it->first - 1;
        part.runs.assign(piece.runs.begin() + (from - piece.x0),
                         piece.runs.begin() + (it->first - piece.x0));
        part.blobAfter = false;
        if (from != piece.x0) {
          part.blobBefore = false;
        }
        cut.push_back(std::move(part));
      }
      from = it->first + 1;
    }
    if (from == piece.x0) {
      cut.push_back(std::move(piece));
    } else if (from <= piece.x1) {
      Piece part = piece;
      part.x0 = from;
      part.runs.assign(piece.runs.begin() + (from - piece.x0), piece.runs.end());
      part.blobBefore = false;
      cut.push_back(std::move(part));
    }
  }
  pieces_ = std::move(cut);
  for (const auto& kept : kept_) {
    // Named, not bound: clang 14, which builds the fuzz targets, cannot
    // capture a structured binding.
    const int x = kept.first;
    const double row = kept.second;
    Piece anchor;
    anchor.x0 = anchor.x1 = x;
    anchor.kept = true;
    Run run;
    run.top = run.bottom = static_cast<int>(std::lround(row));
    const auto& column = columns_[std::size_t(x)];
    const auto nearest = std::min_element(column.begin(), column.end(), [row](auto& a, auto& b) {
      return std::abs(a.Centre() - row) < std::abs(b.Centre() - row);
    });
    if (nearest != column.end() && std::abs(nearest->Centre() - row) <= kKeptReach) {
      run = *nearest;
    }
    anchor.runs = {run};
    anchor.width = thickness_;
    pieces_.push_back(anchor);
  }
}

int PathBuilder::StartPiece() {
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& p = pieces_[i];
    if (!p.kept && p.x0 <= start_.x && start_.x <= p.x1 && p.At(start_.x) == start_.run) {
      return int(i);
    }
  }
  // The start lies on a run too long to be the curve's alone (a marker, a
  // merge): a piece of its own, whose middle steers but gives no height.
  Piece piece;
  piece.x0 = piece.x1 = start_.x;
  piece.runs = {start_.run};
  piece.width = thickness_;
  piece.blobBefore = piece.blobAfter = true;
  pieces_.push_back(piece);
  return int(pieces_.size()) - 1;
}

void Cloud::Add(int x, double centre) {
  points.emplace_back(x, centre);
}

std::optional<CourseLine> Cloud::Line(double at) const {
  // Sums in powers of the offset from `at`.
  double s[3] = {0, 0, 0};
  double t[2] = {0, 0};
  for (const auto& [x, row] : points) {
    const double u = x - at;
    s[0] += 1;
    s[1] += u;
    s[2] += u * u;
    t[0] += row;
    t[1] += u * row;
  }
  const double d = s[0] * s[2] - s[1] * s[1];
  if (points.size() < 2 || d <= 0) {
    return std::nullopt;
  }
  const CourseLine line{at, (t[0] * s[2] - s[1] * t[1]) / d, (s[0] * t[1] - s[1] * t[0]) / d};
  return line;
}

std::optional<std::array<double, 3>> Cloud::Parabola(double at) const {
  // The normal equations in powers of the offset from `at`, by Cramer's rule.
  double s[5] = {0, 0, 0, 0, 0};
  double t[3] = {0, 0, 0};
  for (const auto& [x, row] : points) {
    double power = 1;
    for (int k = 0; k < 5; ++k) {
      s[k] += power;
      if (k < 3) {
        t[k] += power * row;
      }
      power *= x - at;
    }
  }
  const auto det3 = [](double a, double b, double c, double d, double e, double f, double g,
                       double h, double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  };
  const double d = det3(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
  if (points.size() < 3 || std::abs(d) < 1e-9) {
    return std::nullopt;
  }
  return std::array<double, 3>{det3(t[0], s[1], s[2], t[1], s[2], s[3], t[2], s[3], s[4]) / d,
                               det3(s[0], t[0], s[2], s[1], t[1], s[3], s[2], t[2], s[4]) / d,
                               det3(s[0], s[1], t[0], s[1], s[2], t[1], s[2], s[3], t[2]) / d};
}

// Whether a piece is clearly thicker than the curve: two lines merged.
bool PathBuilder::Merged(const Piece& piece) const {
  return !piece.kept && piece.Length() >= kSlopeColumns &&
         piece.width - thickness_ >= std::max(kOtherThickness, kOtherShare * thickness_);
}

// A dash's or a line's end is cut across a steep stroke: the last columns
// hold only a part of it, off its centre line.
bool PathBuilder::CutEnd(const Piece& piece, int x) const {
  if (std::min(x - piece.x0, piece.x1 - x) >= kEndColumns || piece.Length() < 3) {
    return false;
  }
  int longest = 0;
  for (int k = std::max(piece.x0, x - kEndColumns); k <= std::min(piece.x1, x + kEndColumns); ++k) {
    longest = std::max(longest, piece.At(k).Length());
  }
  const int length = piece.At(x).Length();
  return length < kCutShare * longest && length + 1 < longest;
}

Cloud PathBuilder::CloudOf(const Piece& piece, int from, int to, double slope) const {
  Cloud cloud;
  const int lo = std::max(std::min(from, to), piece.x0);
  const int hi = std::min(std::max(from, to), piece.x1);
  // Runs another ink touches are left out where enough others show: where a
  // line crosses over the curve, its edge cuts them.
  int clear = 0;
  for (int x = lo; x <= hi; ++x) {
    const Run& run = piece.At(x);
    clear += run.topHidden || run.bottomHidden || run.covered ? 0 : 1;
  }
  const bool skipTouched = clear >= int(kFitLeast) + 2;
  for (int x = lo; x <= hi; ++x) {
    const Run& run = piece.At(x);
    if (skipTouched && (run.topHidden || run.bottomHidden || run.covered)) {
      continue;
    }
    // A run another ink covers at one end stands for the whole curve there.
    if (CutEnd(piece, x)) {
      continue;
    }
    cloud.Add(x, CentreOf(run, slope));
  }
  return cloud;
}

CourseLine PathBuilder::CourseAtEnd(int piece, int dir, const std::vector<Node>& nodes) const {
  const int end = Last(pieces_[std::size_t(piece)], dir);
  const int before = nodes[std::size_t(piece)].from;
  // Two lines merged into one run are neither's course: the course from
  // before the merge goes on across it.
  if (Merged(pieces_[std::size_t(piece)]) && before >= 0) {
    CourseLine carried = nodes[std::size_t(before)].course;
    carried.row = carried.At(end);
    carried.x = end;
    return carried;
  }
  CourseLine course{double(end), pieces_[std::size_t(piece)].At(end).Centre(),
                    before >= 0 ? nodes[std::size_t(before)].course.slope : start_.slope};
  // The path's runs back from the piece's end, through the pieces before it;
  // a height the user gave starts the course anew.
  Cloud cloud;
  for (int p = piece; p >= 0; p = nodes[std::size_t(p)].from) {
    const Piece& here = pieces_[std::size_t(p)];
    if (std::abs(Last(here, dir) - end) > kFitReach) {
      break;
    }
    if (here.kept) {
      if (cloud.points.empty()) {
        // The curve's run the user's height lies on, where there is one.
        course.row = here.At(here.x0).Centre();
        return course;
      }
      cloud.Add(here.x0, here.At(here.x0).Centre());
      break;
    }
    if (Merged(here)) {
      continue;
    }
    const Cloud part = CloudOf(here, Last(here, dir), end - dir * kFitReach, course.slope);
    cloud.points.insert(cloud.points.end(), part.points.begin(), part.points.end());
    if (nodes[std::size_t(p)].kink) {
      break;  // the line before a polyline's point went another way
    }
  }
  if (cloud.points.size() < kFitLeast) {
    return course;
  }
  if (const std::optional<CourseLine> line = cloud.Line(end)) {
    return *line;
  }
  return course;
}

// The line of a piece's first columns in the walk's direction.
std::optional<CourseLine> PathBuilder::StartLine(const Piece& piece, int dir, double slope) const {
  const int first = First(piece, dir);
  if (piece.kept || piece.Length() < 3) {
    return std::nullopt;
  }
  return CloudOf(piece, first, first + dir * (kConfirmColumns - 1), slope).Line(first);
}

}  // namespace vantrel::tracing::path
