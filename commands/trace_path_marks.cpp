// SPDX-License-Identifier: GPL-3.0-or-later
// What the global path's heights are judged by beside its joins: a dotted
// stretch's dots, the pieces either side of a dash or a dot, and a marker on
// the line (a polyline's point under it, a piece's end against it).
#include <algorithm>
#include <array>
#include <cmath>

#include "commands/trace_inks.h"
#include "commands/trace_path_builder.h"
#include "commands/trace_walk_rules.h"

namespace vantrel::tracing::path {

using namespace rules;

namespace {

// A piece at most this many columns longer than the curve is thick, its
// runs no longer, is a dot.
constexpr int kDotMargin = 2;
// Dots whose course turns by more than this, in radians, lie about a peak.
constexpr double kDotTurn = 0.6;  // 35 degrees
// A polyline's point under a marker: both sides' lines, turned apart by at
// least this slope, cross within a column of the gap, at most this many
// pixels along each from its side's end, where a run of the curve's ink at
// least this much taller than the curve is thick (the marker) holds the
// crossing.
constexpr double kVertexSlopes = 0.2;
constexpr double kVertexReach = 12;
constexpr double kVertexMark = 2;
// The marker holds the crossing's row in at least this many of the three
// columns about it.
constexpr int kVertexColumns = 2;
// A piece's last columns against a mark, judged on the line of up to this
// many before them, are unsure this far off it.
constexpr int kMarkedEndColumns = 2;
constexpr int kMarkedEndLeast = 7;  // columns of the piece
constexpr int kMarkedEndFit = 6;
constexpr double kMarkedEndOff = 0.75;
// A height on a short piece stands where the path's columns of other pieces
// within this many columns, at least this many on each side, lie on one
// smooth line (within this much, at the root of the mean square) that
// passes the height within this many rows.
constexpr int kNeighbourReach = 20;
constexpr int kNeighbourLeast = 3;
constexpr double kNeighbourSpread = 0.6;
constexpr double kNeighbourOff = 0.7;
// A level stretch is a grid line's dots where the curve's ink lies along its
// row, a row either side, in at least this share of the picture's columns.
constexpr double kLevelSlope = 0.02;
constexpr double kGridShare = 0.25;

}  // namespace

// Whether x is one of the last columns of a piece against a mark (a
// marker's arm, another line) whose run leaves the line of the piece's
// columns before them: the mark's ink may have joined it.
bool PathBuilder::MarkedEnd(const Piece& piece, int x) const {
  const bool atStart = x - piece.x0 < kMarkedEndColumns && piece.blobBefore;
  const bool atEnd = piece.x1 - x < kMarkedEndColumns && piece.blobAfter;
  if ((!atStart && !atEnd) || piece.Length() < kMarkedEndLeast) {
    return false;
  }
  const int dir = atEnd ? -1 : 1;  // from the mark inwards
  const int from = atEnd ? piece.x1 - kMarkedEndColumns : piece.x0 + kMarkedEndColumns;
  Cloud inner;
  for (int k = 0; k < kMarkedEndFit; ++k) {
    const int column = from + dir * k;
    if (column < piece.x0 || column > piece.x1) {
      break;
    }
    inner.Add(column, piece.At(column).Centre());
  }
  const std::optional<CourseLine> line = inner.Line(from);
  return line && std::abs(piece.At(x).Centre() - line->At(x)) > kMarkedEndOff;
}

// Whether the lines from both sides of a gap cross under a marker in it: a
// polyline's point, where it may turn by any angle.
bool PathBuilder::VertexUnderMark(int lastX, int x, const CourseLine& course,
                                  const CourseLine& farLine) const {
  const double turned = course.slope - farLine.slope;
  if (std::abs(turned) < kVertexSlopes) {
    return false;  // nearly straight on: the course judges
  }
  const double vx =
      (farLine.row - farLine.slope * farLine.x - course.row + course.slope * course.x) / turned;
  if (vx < std::min(lastX, x) - 1 || vx > std::max(lastX, x) + 1) {
    return false;
  }
  const double vr = course.At(vx);
  if (std::hypot(vx - lastX, vr - course.At(lastX)) > kVertexReach ||
      std::hypot(vx - x, vr - farLine.At(x)) > kVertexReach) {
    return false;
  }
  // A marker is about as wide as it is tall: a steep line of the curve's
  // colour crossing there (another curve, on a scan) holds the row in one
  // column only.
  const int column = static_cast<int>(std::lround(vx));
  if (column < 1 || column + 1 >= runs_.Width()) {
    return false;
  }
  int marked = 0;
  for (int c = column - 1; c <= column + 1; ++c) {
    const auto& runs = columns_[std::size_t(c)];
    marked += std::any_of(runs.begin(), runs.end(),
                          [&](const Run& run) {
                            return run.top <= vr + 0.5 && run.bottom >= vr - 0.5 &&
                                   run.Length() >= thickness_ + kVertexMark;
                          })
                  ? 1
                  : 0;
  }
  return marked >= kVertexColumns;
}

// A dot's runs all lie about its middle, whatever the course: on a dotted
// stretch, the curve passes each dot's middle along the line between its
// neighbours' middles. Where the dots turn sharply, or a dot is the path's
// only one, its guides are unsure.
void PathBuilder::AlongDots(const std::set<int>& taken, std::map<int, PathPoint>& points,
                            std::set<int>& unsure) const {
  struct Dot {
    int piece = -1;
    double x = 0;
    double row = 0;
  };
  std::vector<Dot> dots;
  const int longest = static_cast<int>(std::ceil(thickness_)) + kDotMargin;
  for (const int piece : taken) {
    const Piece& p = pieces_[std::size_t(piece)];
    if (p.kept || p.blobBefore || p.blobAfter || p.Length() > longest) {
      dots.push_back({-1, double(p.x0), 0});  // not a dot: it parts the dots around it
      continue;
    }
    double area = 0;
    double sumX = 0;
    double sumRow = 0;
    int tallest = 0;
    for (int x = p.x0; x <= p.x1; ++x) {
      const Run& run = p.At(x);
      tallest = std::max(tallest, run.Length());
      area += run.Length();
      sumX += double(x) * run.Length();
      sumRow += run.Centre() * run.Length();
    }
    // About as tall as it is long: a dot, not a stub of a dash or a ring's arc.
    const bool round = tallest <= longest && std::abs(tallest - p.Length()) <= 1;
    dots.push_back(round ? Dot{piece, sumX / area, sumRow / area} : Dot{-1, double(p.x0), 0});
  }
  std::sort(dots.begin(), dots.end(), [](const Dot& a, const Dot& b) { return a.x < b.x; });
  // A dot among pieces that are not: a dotted stretch has two dots in a row.
  int count = 0;
  for (const Dot& dot : dots) {
    count += dot.piece >= 0 ? 1 : 0;
  }
  const bool dotted = count >= 2;
  for (std::size_t i = 0; i < dots.size(); ++i) {
    const Dot& dot = dots[i];
    if (dot.piece < 0) {
      continue;
    }
    double slope = 0;
    if (i > 0 && i + 1 < dots.size() && dots[i - 1].piece >= 0 && dots[i + 1].piece >= 0 &&
        dots[i + 1].x - dots[i - 1].x <= 2 * (longest + kShortGap)) {
      slope = (dots[i + 1].row - dots[i - 1].row) / (dots[i + 1].x - dots[i - 1].x);
      // Where the dots turn sharply (a narrow peak), the curve's point lies
      // between them, off every dot: the guides there are unsure.
      const double in = std::atan((dot.row - dots[i - 1].row) / (dot.x - dots[i - 1].x));
      const double out = std::atan((dots[i + 1].row - dot.row) / (dots[i + 1].x - dot.x));
      if (std::abs(in - out) > kDotTurn) {
        for (int x = int(std::ceil(dots[i - 1].x)); x <= int(std::floor(dots[i + 1].x)); ++x) {
          if (guides_.isGuide(x)) {
            unsure.insert(x);
          }
        }
      }
    } else if (!dotted) {
      // A dot with no dot beside it on one side tells neither its course nor
      // that it is the curve's: the user looks.
      const Piece& p = pieces_[std::size_t(dot.piece)];
      for (int x = p.x0; x <= p.x1; ++x) {
        if (guides_.isGuide(x)) {
          unsure.insert(x);
        }
      }
      continue;
    } else {
      continue;
    }
    const Piece& p = pieces_[std::size_t(dot.piece)];
    for (int x = p.x0; x <= p.x1; ++x) {
      if (const auto found = points.find(x); found != points.end()) {
        found->second.row = dot.row + slope * (x - dot.x);
      }
    }
  }
}

// Whether the path's columns of other pieces either side of `x`, its own
// piece `piece`'s, lie on one smooth line through its row: the curve goes on
// as the height says on both sides of it, past the gaps around a dash or a
// dot.
bool PathBuilder::NeighboursAgree(const std::map<int, PathPoint>& points,
                                  const std::map<int, int>& pieceAt, int x) const {
  const int own = pieceAt.at(x);
  const Piece& piece = pieces_[std::size_t(own)];
  const double unlike = std::max(kOtherThickness, kOtherShare * thickness_);
  const auto likeCurve = [&](const Piece& p) {
    return p.Length() < kSlopeColumns || std::abs(p.width - thickness_) < unlike;
  };
  // A piece cut off by a mark (a marker's arm, a merge) or of another
  // thickness (a letter's stroke, a grid line) is not the curve's for sure.
  if (piece.blobBefore || piece.blobAfter || !likeCurve(piece)) {
    return false;
  }
  Cloud near;  // offset from x, row
  int before = 0;
  int after = 0;
  std::set<int> piecesBefore;
  std::set<int> piecesAfter;
  const int reach = kNeighbourReach + piece.Length() - 1;
  for (auto it = points.lower_bound(x - reach); it != points.end() && it->first <= x + reach;
       ++it) {
    const auto at = pieceAt.find(it->first);
    if (at == pieceAt.end() || at->second == own || !likeCurve(pieces_[std::size_t(at->second)])) {
      continue;
    }
    near.points.emplace_back(it->first - x, it->second.row);
    (it->first < x ? before : after) += 1;
    (it->first < x ? piecesBefore : piecesAfter).insert(at->second);
  }
  // Two pieces each side: one dash beside a letter's stroke or a tick is
  // no pattern of the curve's.
  if (before < kNeighbourLeast || after < kNeighbourLeast || piecesBefore.size() < 2 ||
      piecesAfter.size() < 2) {
    return false;
  }
  const std::optional<std::array<double, 3>> fit = near.Parabola(0);
  if (!fit) {
    return false;
  }
  const auto [c0, c1, c2] = *fit;
  double squares = 0;
  for (const auto& [u, row] : near.points) {
    const double off = row - (c0 + c1 * u + c2 * u * u);
    squares += off * off;
  }
  if (std::sqrt(squares / double(near.points.size())) > kNeighbourSpread ||
      std::abs(points.at(x).row - c0) > kNeighbourOff) {
    return false;
  }
  if (std::abs(c1) + std::abs(c2) * reach > kLevelSlope * reach) {
    return true;
  }
  // Level: a dotted grid line of the curve's colour agrees with itself too.
  const int row = static_cast<int>(std::lround(c0));
  if (const auto known = gridRows_.find(row); known != gridRows_.end()) {
    return !known->second;
  }
  int inked = 0;
  for (int column = 0; column < runs_.Width(); ++column) {
    for (int r = std::max(0, row - 1); r <= std::min(runs_.Height() - 1, row + 1); ++r) {
      if (IsCurveInk(runs_.At(column, r))) {
        ++inked;
        break;
      }
    }
  }
  const bool grid = inked >= kGridShare * runs_.Width();
  gridRows_[row] = grid;
  return !grid;
}

}  // namespace vantrel::tracing::path
