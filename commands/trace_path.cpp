// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/trace_path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "commands/trace_path_builder.h"
#include "commands/trace_walk_rules.h"
#include "model/conventions.h"

namespace vantrel::tracing {

namespace path {

using namespace rules;

namespace {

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
// How far the course may turn across a short gap, in radians: at least, for
// each column of the gap, and at most; and under a marker in a longer gap.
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
// A run on a piece at least this long gives a height on its own.
constexpr int kFirmPiece = 15;
// A piece of at most this many columns cut off by a mark is a stub.
constexpr int kStubPiece = 4;
// A start piece of at most this many columns takes the start's slope.
constexpr int kShortPiece = 5;
// A polyline's point under a marker is looked for past at most this many
// columns.
constexpr int kVertexGap = 20;
// What such a join costs, as a share of a tolerance.
constexpr double kVertexShare = 0.7;

}  // namespace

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
        // Where the course refuses it, the line may turn at its point under
        // a marker, however sharply.
        const auto vertex = [&] {
          if (!joined && !piece.kept && farLine && far.Length() >= kSlopeColumns &&
              gap <= kVertexGap && VertexUnderMark(last, x, course, *farLine)) {
            join.kink = true;
            join.off = 0;
            join.longGap = true;
            join.need = kConfirmColumns;
            join.cost = kJoinCost + kVertexShare * kVertexShare + kGapColumnCost * gap;
            joins.push_back(join);
          }
        };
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
          vertex();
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
            vertex();
            continue;
          }
        } else if (!joined && join.off > reach) {
          vertex();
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
            vertex();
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
        // A join across a long gap asks the curve to go on for a while; a
        // second one before that is borne out (a dotted or dashed stretch,
        // dash by dash) adds to the same count rather than starting anew.
        const bool borneOut = node.tail >= node.need;
        const bool fresh = join.longGap && (borneOut || join.need == 0);
        target.need = fresh ? join.need : join.longGap ? std::max(node.need, join.need) : node.need;
        target.tail = (fresh ? 0 : node.tail) + (far.kept ? 0 : far.Length());
        target.kink = join.kink;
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
  // Under a marker where the line turns sharply, the two sides' lines carried
  // to a guide miss the point's height by a pixel or two: the user looks.
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (!nodes[std::size_t(path[i])].kink) {
      continue;
    }
    const int from = Last(pieces_[std::size_t(path[i - 1])], dir);
    const int to = First(pieces_[std::size_t(path[i])], dir);
    for (int x = std::min(from, to) + 1; x < std::max(from, to); ++x) {
      if (guides_.isGuide(x)) {
        unsure.insert(x);
      }
    }
  }
  // A short piece past a mark at the path's end is the marker's arm beyond
  // the curve's last point, not more of the curve.
  if (const Piece& end = pieces_[std::size_t(best)];
      path.size() > 1 && !end.kept && end.Length() <= kStubPiece &&
      (dir > 0 ? end.blobBefore && !end.blobAfter : end.blobAfter && !end.blobBefore)) {
    for (int x = end.x0; x <= end.x1; ++x) {
      if (guides_.isGuide(x)) {
        unsure.insert(x);
      }
    }
  }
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
  std::map<int, int> pieceAt;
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
      if (guides_.isGuide(x) && MarkedEnd(p, x)) {
        traced.unsure.insert(x);
      }
      points[x] = {x, CentreOf(run, 0), run.Length()};
      pieceAt[x] = piece;
      if (p.Length() >= kFirmPiece) {
        firm.insert(x);
      }
      if (p.Length() <= kStubPiece && (p.blobBefore || p.blobAfter)) {
        traced.stubs.insert(x);
      }
    }
  };
  std::set<int> taken;
  for (const int dir : {1, -1}) {
    int reached = start_.x;
    const std::vector<int> path = Walk(startPiece, dir, traced.unsure, reached);
    for (const int piece : path) {
      take(piece);
      taken.insert(piece);
    }
    (dir > 0 ? traced.right : traced.left) = reached;
  }
  AlongDots(taken, points, traced.unsure);
  for (const auto& [x, point] : points) {
    if (!firm.count(x) && NeighboursAgree(points, pieceAt, x)) {
      firm.insert(x);
    }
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

}  // namespace path

TracedPath FindPath(ColumnRuns& runs, const WalkGuides& guides, const WalkStart& start) {
  return path::PathBuilder(runs, guides, start).Build();
}

}  // namespace vantrel::tracing
