#include "commands/trace_path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <utility>

#include "commands/trace_walk_rules.h"
#include "model/conventions.h"

namespace vantrel::tracing {

using namespace rules;

namespace {

// The course at a piece's end is fitted to the path's runs this many columns
// back from it, at least this many of them.
constexpr int kFitReach = 12;
constexpr std::size_t kFitLeast = 3;
// Across open paper or under other inks, a gap is looked across at most this
// many columns.
constexpr int kLongestGap = 250;
// What a join costs: the share of its tolerance it lies off the course,
// squared, a little for each column of the gap, and a little for itself; a
// column of the curve's ink taken earns one.
constexpr double kJoinCost = 0.25;
constexpr double kGapColumnCost = 0.02;
// A piece clearly thinner or thicker than the curve (a grid line of its
// colour, an axis, a letter's stroke) costs this much more to join.
constexpr double kOtherThicknessCost = 3;
// A piece's own slope is fitted to its first columns, at least this many.
constexpr int kSlopeColumns = 4;
// How far the course may turn across a short gap, in radians: at least, for
// each column of the gap, and at most.
constexpr double kTurn = 0.44;            // 25 degrees
constexpr double kTurnPerColumn = 0.026;  // 1.5 degrees
constexpr double kTurnLimit = 0.79;       // 45 degrees
constexpr double kMarkerTurn = 1.4;       // 80 degrees
// Another way is as good as the one taken when its join costs at most this
// much more.
constexpr double kOtherWayCost = 0.25;
// Another way that lies off its course by at most this many pixels more than
// the way taken, and parts from it by more than this, leaves the guides on
// it unsure.
constexpr double kOtherWayMargin = 1.0;
constexpr double kOtherWayApart = 1.5;
// A run within this many columns of a piece's end that is shorter than this
// share of the longest beside it gives no height.
constexpr int kEndColumns = 2;
// Pieces of at most this many columns between marks are the marks' own.
constexpr std::size_t kSpeck = 2;
// A run on a piece at least this long gives a height on its own.
constexpr int kFirmPiece = 15;
// A start piece of at most this many columns takes the start's slope.
constexpr int kShortPiece = 5;
constexpr double kCutShare = 0.75;

struct Piece {
  int x0 = 0;
  int x1 = 0;
  std::vector<Run> runs;  // one for each column x0..x1
  // The chain ran on into runs too long to be the curve's alone (a marker, a
  // merge, a frame) before or after the piece.
  bool blobBefore = false;
  bool blobAfter = false;
  // A height the user gave: the path passes here, on the curve's run within
  // a few rows of it, or on the height itself.
  bool kept = false;
  double width = 1;  // the median thickness across its course
  // The chain the piece was cut from, and its place in it: pieces of one
  // chain are joined by the curve's ink through what lies between them.
  int chain = -1;
  int part = 0;

  int Length() const { return x1 - x0 + 1; }
  const Run& At(int x) const { return runs[std::size_t(x - x0)]; }
};

struct CourseLine {
  double x = 0;
  double row = 0;
  double slope = 0;
  double At(double at) const { return row + slope * (at - x); }
};

// The least-squares line through the middles of runs.
struct Cloud {
  std::vector<std::pair<double, double>> points;
  void Add(int x, double centre);
  std::optional<CourseLine> Line(double at) const;
};

struct Node {
  bool reached = false;
  double cost = std::numeric_limits<double>::infinity();
  int from = -1;
  CourseLine course;
  // The curve's columns taken since the last join across a long gap or out
  // of a merge, and how many that join asks for.
  int tail = 0;
  int need = 0;
};

class PathBuilder {
 public:
  PathBuilder(ColumnRuns& runs, const WalkGuides& guides, const WalkStart& start)
      : runs_(runs), guides_(guides), start_(start), thickness_(start.thickness) {}

  TracedPath Build();

 private:
  void ReadColumns();
  void BuildPieces();
  void AddChain(const std::vector<std::pair<int, Run>>& chain);
  void SplitAtKept();
  double Expected(double slope) const {
    return thickness_ * std::sqrt(1 + slope * slope) + std::abs(slope);
  }
  double CentreOf(const Run& run, double slope) const;
  bool IsClean(const Run& run, double slope) const;
  int StartPiece();
  CourseLine CourseAtEnd(int piece, int dir, const std::vector<Node>& nodes) const;
  int First(const Piece& p, int dir) const { return dir > 0 ? p.x0 : p.x1; }
  int Last(const Piece& p, int dir) const { return dir > 0 ? p.x1 : p.x0; }
  std::vector<int> Walk(int startPiece, int dir, std::set<int>& unsure, int& reached);
  struct Join {
    int to = -1;
    double off = 0;  // distance from the course at the piece's first column
    double cost = 0;
    int gap = 0;
    bool longGap = false;
    int need = 0;
  };
  void Joins(int from, const Node& node, int dir, std::vector<Join>& joins);
  Cloud CloudOf(const Piece& piece, int from, int to, double slope) const;
  bool CutEnd(const Piece& piece, int x) const;
  bool Merged(const Piece& piece) const;
  std::optional<CourseLine> StartLine(const Piece& piece, int dir, double slope) const;
  void NoteOtherWays(const std::vector<int>& path, int dir, const std::vector<Node>& nodes,
                     std::set<int>& unsure);
  void ProbePastEnd(const CourseLine& course, int fromX, int dir, std::set<int>& unsure,
                    int& reached);
  bool Ambiguous(int x, double predicted, int guidesAway);
  bool InkInGap(int lastX, int x, const CourseLine& course, double farRow);

  ColumnRuns& runs_;
  const WalkGuides& guides_;
  const WalkStart& start_;
  double thickness_;
  std::vector<std::vector<Run>> columns_;
  std::vector<Piece> pieces_;
  std::vector<std::vector<int>> byFirst_[2];  // [dir > 0] pieces by their first column
  std::map<int, double> kept_;
  int chains_ = 0;
};

double PathBuilder::CentreOf(const Run& run, double slope) const {
  const double half = (Expected(slope) - std::abs(slope) - 1) / 2;
  if (run.topHidden != run.bottomHidden && run.Length() < Expected(slope) - std::abs(slope) - 0.5) {
    return run.topHidden ? run.bottom - half : run.top + half;
  }
  return run.Centre();
}

bool PathBuilder::IsClean(const Run& run, double slope) const {
  const double tall = thickness_ * std::sqrt(1 + slope * slope);
  if (tall >= kPartialFrom && run.Length() < tall * kPartialShare &&
      run.topHidden == run.bottomHidden) {
    return false;
  }
  return run.Length() <= Expected(slope) + std::max(kCleanMargin, kCleanShare * thickness_);
}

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
  for (const auto& [x, row] : kept_) {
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

// Sums of the pixels of runs, for the line along their main axis: a dash's
// or a dot's ends, cut square across a steep stroke, leave its column
// middles off its centre line, but not the axis of its pixels.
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

void PathBuilder::Joins(int from, const Node& node, int dir, std::vector<Join>& joins) {
  joins.clear();
  const Piece& piece = pieces_[std::size_t(from)];
  const CourseLine& course = node.course;
  const double across = std::sqrt(1 + course.slope * course.slope);
  const int last = Last(piece, dir);
  int misses = 0;
  int guidesHidden = 0;
  for (int gap = 0; gap <= kLongestGap; ++gap) {
    const int x = last + dir * (gap + 1);
    if (x < 0 || x >= runs_.Width()) {
      return;
    }
    const double predicted = course.At(x);
    const double reach =
        gap <= kShortGap ? (kCourseTolerance + kShortGrowth * gap) * across
                         : std::min(kCourseTolerance + kCourseGrowth * gap, kCourseLimit) * across;
    if (predicted < -reach || predicted > runs_.Height() - 1 + reach) {
      return;
    }
    for (const int to : byFirst_[dir > 0][std::size_t(x)]) {
      const Piece& far = pieces_[std::size_t(to)];
      Join join;
      join.to = to;
      join.gap = gap;
      // The next piece of the same chain: the curve's own ink joins them
      // through a marker, a step, a merge.
      const bool joined =
          !piece.kept && !far.kept && far.chain == piece.chain && far.part == piece.part + dir;
      double share = 0;  // of the tolerance, how far off
      bool meets = true;
      if (!far.kept) {
        const Run& run = far.At(x);
        const std::optional<CourseLine> farLine = StartLine(far, dir, course.slope);
        // Where the far piece starts, by its own line: a dash's first column
        // is cut across.
        const double there = farLine ? farLine->row : CentreOf(run, course.slope);
        join.off = std::abs(there - predicted);
        const Run& end = piece.At(last);
        // Runs that touch across no gap at all are one line, whatever their
        // middles.
        const double allowed =
            gap == 0 && run.Touches(end) ? reach + (run.Length() + end.Length()) / 4.0 : reach;
        join.off = std::max(0.0, join.off - (allowed - reach));
        share = join.off / reach;
        if (gap > kShortGap && !piece.kept && !farLine && !joined) {
          // A speck past a longer gap tells no course: a letter's stroke, a
          // tick, a grain of a scan.
          continue;
        }
        if (gap > kShortGap && !piece.kept && farLine) {
          // Past a longer gap the two sides' lines meet in its middle: a
          // kink under a marker is where they meet, not on either's course.
          const double middle = (x + last) / 2.0;
          const double meet = std::abs(course.At(middle) - farLine->At(middle));
          const double tolerance =
              std::min(kMeetTolerance + kMeetGrowth * gap, kMeetLimit) * across;
          meets = meet <= tolerance;
          share = meet / tolerance;
          if (!joined && (!meets || join.off > 2 * reach)) {
            continue;
          }
        } else if (!joined && join.off > reach) {
          continue;
        }
        if (!joined && farLine && far.Length() >= kSlopeColumns && !piece.kept) {
          // The curve keeps its course: a line of its colour that leaves at
          // another slope (a grid line, an axis, the other line of a
          // crossing) is not it. Under a marker in the gap a polyline may
          // turn at its point.
          const double turn =
              gap > kShortGap && InkInGap(last, x, course, farLine->At((x + last) / 2.0))
                  ? kMarkerTurn
                  : std::min(kTurn + kTurnPerColumn * gap, kTurnLimit);
          const double turned =
              std::abs(std::atan(farLine->slope) - std::atan(course.slope)) / turn;
          if (turned > 1) {
            continue;
          }
          share = std::sqrt(share * share + turned * turned);
        }
      }
      const bool merged = piece.blobAfter && far.blobBefore;
      join.longGap = gap > kShortGap || merged || piece.kept;
      join.need = !join.longGap                          ? 0
                  : guidesHidden >= guides_.missesToStop ? kLongConfirmColumns
                                                         : kConfirmColumns;
      if (piece.kept || far.kept || (joined && meets && share <= 1)) {
        join.need = 0;
      }
      const double unlike = std::max(kOtherThickness, kOtherShare * thickness_);
      join.cost = kJoinCost + std::min(share * share, 4.0) + kGapColumnCost * gap +
                  (far.Length() >= kSlopeColumns && std::abs(far.width - thickness_) >= unlike
                       ? kOtherThicknessCost
                       : 0);
      joins.push_back(join);
    }
    if (kept_.count(x)) {
      return;  // no way passes the user's height but through it
    }
    if (guides_.isGuide(x)) {
      ++guidesHidden;
      const int row = std::clamp(static_cast<int>(std::lround(predicted)), 0, runs_.Height() - 1);
      if (runs_.At(x, row) == Ink::Background && ++misses >= guides_.missesToStop) {
        return;
      }
    }
  }
}

// Whether the curve's ink lies in the middle of a gap, where both sides'
// lines meet: a marker on the curve's point.
bool PathBuilder::InkInGap(int lastX, int x, const CourseLine& course, double farRow) {
  const int middle = (lastX + x) / 2;
  const double row = (course.At(middle) + farRow) / 2;
  const double reach = thickness_ + 3;
  for (int column = middle - 1; column <= middle + 1; ++column) {
    for (const Run& run : columns_[std::size_t(column)]) {
      if (run.top <= row + reach && run.bottom >= row - reach) {
        return true;
      }
    }
  }
  return false;
}

bool PathBuilder::Ambiguous(int x, double predicted, int guidesAway) {
  const int reach = kAmbiguityReach * (guidesAway + 1);
  std::vector<double> distances;
  for (const Run& run : columns_[std::size_t(x)]) {
    const double off = std::abs(run.Centre() - predicted);
    if (off <= reach + 1) {
      distances.push_back(off);
    }
  }
  std::sort(distances.begin(), distances.end());
  return distances.size() > 1 && distances[0] <= reach &&
         distances[1] - distances[0] <= kAmbiguityMargin;
}

void PathBuilder::ProbePastEnd(const CourseLine& course, int fromX, int dir, std::set<int>& unsure,
                               int& reached) {
  int misses = 0;
  int guides = 0;
  for (int x = fromX + dir; x >= 0 && x < runs_.Width(); x += dir) {
    if (!guides_.isGuide(x) || kept_.count(x)) {
      continue;
    }
    const double predicted = course.At(x);
    if (predicted < 0 || predicted > runs_.Height() - 1) {
      return;
    }
    if (Ambiguous(x, predicted, guides)) {
      unsure.insert(x);
      reached = x;
    }
    ++guides;
    const int row = static_cast<int>(std::lround(predicted));
    if (runs_.At(x, row) != Ink::Background) {
      continue;
    }
    if (++misses >= guides_.missesToStop) {
      return;
    }
  }
}

void PathBuilder::NoteOtherWays(const std::vector<int>& path, int dir,
                                const std::vector<Node>& nodes, std::set<int>& unsure) {
  std::vector<Join> joins;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const int from = path[i - 1];
    const int to = path[i];
    const Piece& taken = pieces_[std::size_t(to)];
    if (taken.kept) {
      continue;
    }
    Joins(from, nodes[std::size_t(from)], dir, joins);
    const auto chosen =
        std::find_if(joins.begin(), joins.end(), [to](const Join& j) { return j.to == to; });
    if (chosen == joins.end()) {
      continue;
    }
    for (const Join& other : joins) {
      const Piece& way = pieces_[std::size_t(other.to)];
      if (other.to == to || way.kept || other.off > chosen->off + kOtherWayMargin ||
          other.cost > chosen->cost + kOtherWayCost) {
        continue;
      }
      // The guides where both ways show and lie apart.
      const int lo = std::max(way.x0, taken.x0);
      const int hi = std::min(way.x1, taken.x1);
      for (int x = lo; x <= hi; ++x) {
        if (guides_.isGuide(x) &&
            std::abs(way.At(x).Centre() - taken.At(x).Centre()) > kOtherWayApart) {
          unsure.insert(x);
        }
      }
    }
  }
}

std::vector<int> PathBuilder::Walk(int startPiece, int dir, std::set<int>& unsure, int& reached) {
  std::vector<Node> nodes(pieces_.size());
  Node& first = nodes[std::size_t(startPiece)];
  first.reached = true;
  first.cost = -pieces_[std::size_t(startPiece)].Length();
  first.course = CourseAtEnd(startPiece, dir, nodes);
  // A dot or a short dash does not tell its own course: the ink around the
  // start does.
  if (pieces_[std::size_t(startPiece)].Length() <= kShortPiece) {
    first.course.slope = start_.slope;
  }
  first.tail = pieces_[std::size_t(startPiece)].Length();

  // The pieces beyond the start's end, in the order the walk meets them.
  std::vector<int> order;
  const int startLast = Last(pieces_[std::size_t(startPiece)], dir);
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    if (int(i) != startPiece && (First(pieces_[i], dir) - startLast) * dir > 0) {
      order.push_back(int(i));
    }
  }
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return First(pieces_[std::size_t(a)], dir) * dir < First(pieces_[std::size_t(b)], dir) * dir;
  });
  std::vector<Join> joins;
  auto relax = [&](int from) {
    const Node& node = nodes[std::size_t(from)];
    Joins(from, node, dir, joins);
    for (const Join& join : joins) {
      const Piece& far = pieces_[std::size_t(join.to)];
      const double cost = node.cost + join.cost - (far.kept ? 0 : far.Length());
      Node& target = nodes[std::size_t(join.to)];
      if (cost < target.cost) {
        target.reached = true;
        target.cost = cost;
        target.from = from;
        target.need = join.longGap ? join.need : node.need;
        target.tail = (join.longGap ? 0 : node.tail) + (far.kept ? 0 : far.Length());
      }
    }
  };
  relax(startPiece);
  for (const int piece : order) {
    Node& node = nodes[std::size_t(piece)];
    if (!node.reached) {
      continue;
    }
    node.course = CourseAtEnd(piece, dir, nodes);
    relax(piece);
  }

  // The end: the best path whose last stretch the curve bears out, or one
  // that runs to the picture's edge.
  int best = startPiece;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    if (!node.reached || int(i) == startPiece) {
      continue;
    }
    const int last = Last(pieces_[i], dir);
    const bool atEdge = last <= 1 || last >= runs_.Width() - 2;
    if ((node.tail >= node.need || atEdge) && node.cost < nodes[std::size_t(best)].cost) {
      best = int(i);
    }
  }
  std::vector<int> path;
  for (int p = best; p >= 0; p = nodes[std::size_t(p)].from) {
    path.push_back(p);
  }
  std::reverse(path.begin(), path.end());
  NoteOtherWays(path, dir, nodes, unsure);
  reached = Last(pieces_[std::size_t(best)], dir);
  ProbePastEnd(nodes[std::size_t(best)].course, reached, dir, unsure, reached);
  return path;
}

TracedPath PathBuilder::Build() {
  ReadColumns();
  BuildPieces();
  SplitAtKept();
  const int startPiece = StartPiece();
  for (const int dir : {1, -1}) {
    auto& index = byFirst_[dir > 0];
    index.assign(std::size_t(runs_.Width()), {});
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      index[std::size_t(First(pieces_[i], dir))].push_back(int(i));
    }
  }
  TracedPath traced;
  std::map<int, PathPoint> points;
  std::set<int> firm;
  auto take = [&](int piece) {
    const Piece& p = pieces_[std::size_t(piece)];
    if (p.kept || (piece == startPiece && p.blobBefore && p.blobAfter && p.Length() == 1)) {
      return;
    }
    for (int x = p.x0; x <= p.x1; ++x) {
      const Run& run = p.At(x);
      if (CutEnd(p, x)) {
        continue;
      }
      points[x] = {x, CentreOf(run, 0), run.Length()};
      if (p.Length() >= kFirmPiece) {
        firm.insert(x);
      }
    }
  };
  for (const int dir : {1, -1}) {
    int reached = start_.x;
    const std::vector<int> path = Walk(startPiece, dir, traced.unsure, reached);
    for (const int piece : path) {
      take(piece);
    }
    (dir > 0 ? traced.right : traced.left) = reached;
  }
  for (const auto& [x, point] : points) {
    traced.points.push_back(point);
  }
  traced.firm = std::move(firm);
  // A guide the path crosses in a gap is unsure where two runs lie about
  // equally near the line across the gap.
  for (std::size_t i = 1; i < traced.points.size(); ++i) {
    const PathPoint& a = traced.points[i - 1];
    const PathPoint& b = traced.points[i];
    for (int x = a.x + 1; x < b.x; ++x) {
      if (!guides_.isGuide(x) || kept_.count(x)) {
        continue;
      }
      const double t = double(x - a.x) / double(b.x - a.x);
      const int away = std::min(x - a.x, b.x - x) / kColumnStep;
      if (Ambiguous(x, a.row + t * (b.row - a.row), away)) {
        traced.unsure.insert(x);
      }
    }
  }
  return traced;
}

}  // namespace

TracedPath FindPath(ColumnRuns& runs, const WalkGuides& guides, const WalkStart& start) {
  return PathBuilder(runs, guides, start).Build();
}

}  // namespace vantrel::tracing
